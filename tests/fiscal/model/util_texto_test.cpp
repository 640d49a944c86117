/*
 * Tests the text helpers: emptiness, character classes, padding, accent removal, searching, tag
 * reading and splitting of delimited text. Similar helpers differ in details that callers depend
 * on, such as one-based or zero-based positions, which end is cut off, and whether a list is
 * extended or replaced. The tables and paired checks put those differences side by side.
 */
#include <gtest/gtest.h>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {
namespace {

// EstaVazio does not trim, so one space is not empty. In IfEmptyThen the last argument turns
// trimming on, but only for the test.
TEST(Vazio, EmptinessAndDefaults) {
  EXPECT_TRUE(EstaVazio(""));
  EXPECT_FALSE(EstaVazio(" "));
  EXPECT_TRUE(NaoEstaVazio(" "));
  EXPECT_EQ(IfEmptyThen(" ", "x", true), "x");
  EXPECT_EQ(IfEmptyThen(" ", "x", false), " ");
  EXPECT_EQ(IfEmptyThen(" a ", "x", true), " a ");  // returned untrimmed
  EXPECT_TRUE(EstaZerado(0.0));
  // The comparison with zero is exact, with no tolerance for tiny values.
  EXPECT_FALSE(EstaZerado(1e-300));
  EXPECT_TRUE(EstaZerado(std::int64_t{0}));
}

TEST(Caracteres, Classes) {
  EXPECT_TRUE(StrIsNumber("0123"));
  EXPECT_FALSE(StrIsNumber(""));
  EXPECT_FALSE(StrIsNumber("1 2"));
  // Empty text passes as hexadecimal but not as a number, so callers that need at least one hex
  // digit must check for it themselves.
  EXPECT_TRUE(StrIsHexa(""));
  EXPECT_TRUE(StrIsHexa("09afAF"));
  EXPECT_FALSE(StrIsHexa("0g"));
  EXPECT_FALSE(CharIsAlpha('\xC3'));  // first byte of an accented letter
  EXPECT_EQ(OnlyNumber("11.222.333/0001-81"), "11222333000181");
  // Neither the underscore nor the two UTF-8 bytes of the accented letter count as alphanumeric.
  EXPECT_EQ(OnlyAlphaNum("a-b_1 Ç"), "ab1");
}

// Padding also cuts: text longer than the width keeps its leftmost characters, for PadLeft as well
// as PadRight.
TEST(Preenchimento, PadAndZeros) {
  EXPECT_EQ(PadLeft("12345", 3, '0'), "123");
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadRight("ab", 4, '*'), "ab**");
  EXPECT_EQ(PadRight("abcdef", 4, '*'), "abcd");
  EXPECT_EQ(Poem_Zeros(" 42 ", 5), "00042");
  EXPECT_EQ(Poem_Zeros("123456", 3), "123");
  // The sign is ordinary text here: "-5" is padded to three characters, which puts the zero before
  // the minus.
  EXPECT_EQ(IntToStrZero(-5, 3), "0-5");
  EXPECT_EQ(IntToStrZero(12345, 3), "123");
  EXPECT_EQ(Poem_Zeros(std::int64_t{9}, 2), "09");
  // The fiscal variant keeps the rightmost digits.
  EXPECT_EQ(DFeUtil::IntToStrZero(12345, 3), "345");
  EXPECT_EQ(DFeUtil::IntToStrZero(1, 6), "000001");
  EXPECT_EQ(RemoveZerosEsquerda("0012"), "12");
  // The last zero is kept, so a number made of zeros does not become empty.
  EXPECT_EQ(RemoveZerosEsquerda("000"), "0");
  EXPECT_EQ(RemoveZerosEsquerda(""), "");
}

TEST(TiraAcentos, Cases) {
  EXPECT_EQ(TiraAcentos("Ação"), "Acao");
  EXPECT_EQ(TiraAcentos("a\tb"), "a b");
  EXPECT_EQ(TiraAcentos("a\bb"), "a\bb");
  // Each ordinal or degree sign becomes one space, although it takes two bytes in UTF-8.
  EXPECT_EQ(TiraAcentos("nº 5ª 10°"), "n  5  10 ");
  EXPECT_EQ(TiraAcentos("ÀÉÎÕÜÇÑÝ àéîõüçñýÿ"), "AEIOUCNY aeioucnyy");
  EXPECT_EQ(TiraAcentos("×÷Øß"), "x/0B");
  EXPECT_EQ(TiraAcentos("Łódź"), "Lodz");  // outside Windows-1252: closest letter
  EXPECT_EQ(TiraAcentos("a\r\nb"), "a\r\nb");
}

TEST(RemoveStrings, LongestFirst) {
  // Removing "ab" first would leave "cc-", as no "abc" would remain to match.
  EXPECT_EQ(RemoveStrings("abcabc-ab", {"ab", "abc"}), "-");
  EXPECT_EQ(RemoveStrings("aaaa", {"aa"}), "");
}

// Positions count from 1 and 0 means not found, unlike std::string::find. RetornarConteudoEntre
// needs both markers; with one missing it gives empty text.
TEST(Busca, PositionsAndMarkers) {
  EXPECT_EQ(PosLast("a", "banana"), 6);
  EXPECT_EQ(PosLast("x", "banana"), 0);
  EXPECT_EQ(RetornarConteudoEntre("x[abc]y", "[", "]"), "abc");
  EXPECT_EQ(RetornarConteudoEntre("x[abc", "[", "]"), "");
  EXPECT_EQ(RetornarConteudoEntre("abc]", "[", "]"), "");
  EXPECT_EQ(RetornarPosEx("a", "banana", 3), 4);
  EXPECT_EQ(RetornarPosEx("x", "banana", 1), 0);
  // The second argument is a list split by "||", and one of its pieces found inside the first text
  // is enough. An empty list matches nothing.
  EXPECT_TRUE(SubStrEmSubStr("infNFe/det", "emit||infNFe"));
  EXPECT_FALSE(SubStrEmSubStr("det", "emit||infNFe"));
  EXPECT_FALSE(SubStrEmSubStr("det", ""));
}

// Attributes, a namespace prefix and a different letter case are accepted in the tag, but without
// a closing tag the result is empty.
TEST(SeparaDados, Cases) {
  EXPECT_EQ(SeparaDados("<r><b x=\"1\">um</b></r>", "b"), "um");
  EXPECT_EQ(SeparaDados("<ns2:b>dois</ns2:b>", "b"), "dois");
  EXPECT_EQ(SeparaDados("<B>Caso</B>", "b"), "Caso");
  EXPECT_EQ(SeparaDados("<r><b>sem fim", "b"), "");
  EXPECT_EQ(SeparaDados("<r></r>", "b"), "");
  // Tags are tried in the order given. The content of x is blank once trimmed, so the search goes
  // on to b.
  EXPECT_EQ(SeparaDadosArray({"x", "b"}, "<x> </x><b> v </b>"), "v");
}

// Positions here count from 0 and npos means not found. An empty search text matches at the start
// position, even at the very end of the text (3 in "abc"), but not beyond it (4).
TEST(PosSemCaixa, Cases) {
  struct Caso {
    std::string texto, busca;
    size_t desde, posicao;
  };
  const size_t nenhuma = std::string::npos;
  const Caso casos[] = {
      {"<NFe><Signature>", "<signature", 0, 5},
      {"<nfe><SIGNATURE>", "<Signature", 0, 5},
      {"<a><SiGnAtUrE/>", "<sIgNaTuRe", 0, 3},
      {"<x/><x/>", "<X", 1, 4},  // from a later position
      {"<x/>", "<X", 1, nenhuma},
      {"<x/>", "<x/>!", 0, nenhuma},
      {"AÉB", "aÉb", 0, 0},
      {"AÉB", "aéb", 0, nenhuma},  // letters beyond ASCII are not folded
      {"[@]", "[`]", 0, nenhuma},  // '@' and '`' are not letters
      {"abc", "", 2, 2},
      {"abc", "", 3, 3},
      {"abc", "a", 4, nenhuma},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto + " / " + c.busca);
    EXPECT_EQ(PosSemCaixa(c.texto, c.busca, c.desde), c.posicao);
    // The same answer as searching the upper-cased texts.
    if (c.desde <= c.texto.size()) {
      // This holds only while UpperCase also leaves letters beyond ASCII alone; otherwise the row
      // with the differing accented letter would be found at 0.
      EXPECT_EQ(PosSemCaixa(c.texto, c.busca, c.desde),
                UpperCase(c.texto).find(UpperCase(c.busca), c.desde));
    }
  }
}

// Stricter than SeparaDados: an opening tag with attributes is not found. Letter case is ignored
// unless the third argument is false.
TEST(LerTagXML, Cases) {
  EXPECT_EQ(LerTagXML("<a><cStat>100</cStat></a>", "cStat"), "100");
  EXPECT_EQ(LerTagXML("<a><CSTAT>100</CSTAT></a>", "cStat", true), "100");
  EXPECT_EQ(LerTagXML("<a><CSTAT>100</CSTAT></a>", "cStat", false), "");
  EXPECT_EQ(LerTagXML("<a><cStat x=\"1\">100</cStat></a>", "cStat"), "");
  EXPECT_EQ(LerTagXML("<a><cStat>100", "cStat"), "10");  // up to the next-to-last character
  EXPECT_EQ(LerTagXML("<a><CStat>1</cSTAT><cstat>2</cstat></a>", "cStat"), "1");
  // With case respected, "</CSTAT>" does not close the tag, so the text runs on and loses just the
  // final ">".
  EXPECT_EQ(LerTagXML("<a><cStat>1</CSTAT></a>", "cStat", false), "1</CSTAT></a");
}

TEST(Divisao, DelimitedText) {
  struct Caso {
    std::string texto;
    std::vector<std::string> campos;
  } casos[] = {
      {"a;b;c", {"a", "b", "c"}},  {"a; b", {"a", " b"}},           {"a;", {"a", ""}},
      {"\"x;y\";z", {"x;y", "z"}}, {"\"di\"\"z\";", {"di\"z", ""}}, {";", {"", ""}},
  };
  for (const auto& c : casos) {
    // The entry already in the list must survive, since fields are appended; the return value
    // counts only the new ones.
    std::vector<std::string> lista{"antes"};
    EXPECT_EQ(AddDelimitedTextToList(c.texto, ';', lista, '"'), static_cast<int>(c.campos.size()));
    std::vector<std::string> esperado{"antes"};
    esperado.insert(esperado.end(), c.campos.begin(), c.campos.end());
    EXPECT_EQ(lista, esperado) << c.texto;
  }
  std::vector<std::string> vazia;
  // Empty text has no fields at all, whereas a lone delimiter gives two empty ones.
  EXPECT_EQ(AddDelimitedTextToList("", ';', vazia, '"'), 0);
  EXPECT_TRUE(vazia.empty());
  EXPECT_EQ(Split(',', "1,\"2,3\""), (std::vector<std::string>{"1", "2,3"}));

  std::vector<std::string> linha{"velho"};
  // Unlike AddDelimitedTextToList, this replaces the list and drops blanks around the fields,
  // including the tab and the spaces before an opening quote.
  QuebrarLinha("01012100;  \"Ex\";\t4,20", linha, '"', ';');
  EXPECT_EQ(linha, (std::vector<std::string>{"01012100", "Ex", "4,20"}));
}

// With the flag on, a text of digits only is filled with zeros to three places and a longer one is
// not cut. Text with any other character is just trimmed, as is everything when the flag is off.
TEST(AjusteETexto, FiscalTextHelpers) {
  EXPECT_EQ(ExecutarAjusteTagNro(true, " 7 "), "007");
  EXPECT_EQ(ExecutarAjusteTagNro(true, "42"), "042");
  EXPECT_EQ(ExecutarAjusteTagNro(true, "1234"), "1234");
  EXPECT_EQ(ExecutarAjusteTagNro(true, " 7A "), "7A");
  EXPECT_EQ(ExecutarAjusteTagNro(true, "7/8"), "7/8");
  EXPECT_EQ(ExecutarAjusteTagNro(false, " 7 "), "7");
  EXPECT_EQ(IIf(true, std::string("s"), std::string("n")), "s");
  EXPECT_EQ(IIf(false, 1, 2), 2);
}

}  // namespace
}  // namespace balcao
