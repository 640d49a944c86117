#include <gtest/gtest.h>

#include "fiscal/model/CodePage.h"

namespace balcao {
namespace {

TEST(CodePage, Windows1252RoundTrip) {
  const std::string texto = "Ação é çã ÀÿÑ € „ ‰ Œ œ Ÿ ™ ©";
  const std::string bytes = UTF8ToCP1252(texto);
  EXPECT_EQ(bytes.substr(0, 4), "A\xE7\xE3o");
  EXPECT_EQ(bytes.size(), 29u);  // one byte per character
  EXPECT_EQ(CP1252ToUTF8(bytes), texto);
  EXPECT_EQ(TextoToAnsi(texto), texto);

  // Every byte comes back, including the five the code page leaves unset.
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  EXPECT_EQ(UTF8ToCP1252(AnsiToNativeString(todos)), todos);
  EXPECT_EQ(AnsiToNativeString("\x81"), "\xC2\x81");
}

TEST(CodePage, MissingCharactersAreReplaced) {
  EXPECT_EQ(TextoToAnsi("Łódź ✓ 中"), "Lódz ? ?");
  EXPECT_EQ(TextoToAnsi("e\xCC\x81"), "e");  // a lone combining accent is dropped
  EXPECT_EQ(UTF8ToCP1252("a\xFF"
                         "b"),
            "a?b");  // broken UTF-8
}

TEST(CodePage, Utf8Decoding) {
  EXPECT_EQ(UTF8ToNativeString("ok é"), "ok é");
  EXPECT_EQ(UTF8ToNativeString("a\xC3"), "a\xEF\xBF\xBD");
  EXPECT_EQ(UTF8ToNativeString("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong form
  EXPECT_EQ(DecodeToString("\xE9", false), "é");
  EXPECT_EQ(DecodeToString("\xC3\xA9", true), "é");
}

TEST(CodePage, Utf8Validity) {
  struct Caso {
    std::string bytes;
    bool valido;
  } casos[] = {
      {"", true},
      {"Olá \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xE9", false},              // a Windows-1252 letter
      {"\xC0\xAF", false},          // overlong form
      {"\xED\xA0\x80", false},      // an encoded surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x82", false},          // cut short
  };
  for (const auto& c : casos) EXPECT_EQ(EhUTF8Valido(c.bytes), c.valido) << AsciiToHex(c.bytes);
  EXPECT_EQ(ContarCaracteresUTF8("Ação €"), 6u);
}

TEST(CodePage, Utf16Decoding) {
  // "é" and U+1F600 as a surrogate pair, little- and big-endian.
  EXPECT_EQ(UTF16ParaUTF8(std::string("\xE9\0\x3D\xD8\x00\xDE", 6), false), "é\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF16ParaUTF8(std::string("\0\xE9\xD8\x3D\xDE\x00", 6), true), "é\xF0\x9F\x98\x80");
  // An unpaired surrogate becomes U+FFFD; an odd last byte is dropped.
  EXPECT_EQ(UTF16ParaUTF8(std::string("\x00\xDC"
                                      "a\0b",
                                      5),
                          false),
            "\xEF\xBF\xBD"
            "a");
}

TEST(Bytes, HexAndScrambling) {
  EXPECT_EQ(AsciiToHex(std::string("\x00\x1F\xAB"
                                   "A",
                                   4)),
            "001FAB41");
  EXPECT_EQ(AsciiToHex(""), "");
  const std::string senha = "minhasenha";
  const std::string chave = "chave-Ab";
  const std::string embaralhada = StrCrypt(senha, chave);
  EXPECT_NE(embaralhada, senha);
  EXPECT_EQ(embaralhada.find('\0'), std::string::npos);
  EXPECT_EQ(StrCrypt(embaralhada, chave), senha);
  // A byte equal to its key byte stays as it is.
  EXPECT_EQ(StrCrypt("a", "a"), "a");
  EXPECT_EQ(StrCrypt("ab", "b"), std::string("\x03"
                                             "b"));
  EXPECT_EQ(StrCrypt("", "k"), "");
  EXPECT_EQ(StrCrypt("x", ""), "x");
}

}  // namespace
}  // namespace balcao
