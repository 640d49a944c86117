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
