/*
 * Checks the XML reader from loading bytes to converted values. CarregarArquivo or an assignment
 * fills Arquivo, rExtrai cuts a group out of the level above and leaves it in Nivel and Grupo, and
 * rCampo, rValor and rAtributo then read from Grupo. The reads therefore depend on the last
 * extraction, and levels must be extracted from the outside in. Absent elements read as empty or
 * zero, while malformed numbers, dates and XML raise exceptions whose texts are partly fixed here.
 */
#include "fiscal/xml/Leitor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/xml/support/Arquivos.h"

namespace balcao {
namespace {

using TC = TTipoCampo;

// Puts the text straight into Grupo, bypassing rExtrai and the rewriting it does. Field tests thus
// see how rCampo treats the raw text, which need not even have a single root.
TLeitor LeitorDe(const std::string& texto) {
  TLeitor l;
  l.Grupo = texto;
  return l;
}

TEST(Leitor, ExtractsGroupsLevelByLevelAndByItem) {
  TLeitor l;
  // Two elements stand side by side at the top so that the test can tell a search in the whole
  // text from one inside lote.
  l.Arquivo =
      "<?xml version=\"1.0\"?><lote><item n=\"1\"><v>a</v></item><item n=\"2\"><v>b</v></item>"
      "<item><v>c</v></item></lote><fora><v>z</v></fora>";
  EXPECT_EQ(l.rExtrai(1, "lote").substr(0, 6), "<lote>");
  // Reads from level 1, which the line above has just set to lote; without that call there would
  // be no level to cut from.
  EXPECT_EQ(l.rExtrai(2, "item"), "<item n=\"1\"><v>a</v></item>");
  EXPECT_EQ(l.Grupo, l.Nivel[2]);
  EXPECT_EQ(l.rCampo(TC::tcStr, "v").AsString(), "a");
  // With attributes preferred only when no bare start tag is in the cut.
  EXPECT_EQ(l.rExtrai(2, "item", "", 2), "<item n=\"2\"><v>b</v></item>");
  EXPECT_EQ(l.rExtrai(2, "item", "", 3), "<item><v>c</v></item>");
  // There is no fourth item. The result is empty and Grupo is emptied too, so later reads cannot
  // pick up values of the third item by mistake. This is what lets callers loop until an empty
  // result.
  EXPECT_EQ(l.rExtrai(2, "item", "", 4), "");
  EXPECT_EQ(l.Grupo, "");
  // Level 2 is searched inside level 1 only.
  EXPECT_EQ(l.rExtrai(2, "fora"), "");
  // Level 1 goes back to the whole text, so the earlier cut to lote does not limit it.
  EXPECT_EQ(l.rExtrai(1, "fora"), "<fora><v>z</v></fora>");
  EXPECT_EQ(l.Nivel[0], l.Arquivo);
}

TEST(Leitor, ExtractionMatchesTagCaseAndWholeNames) {
  TLeitor l;
  l.Arquivo = "<retEvento><infEvento Id=\"ID1\"><x>1</x></infEvento></retEvento>";
  // "evento" is neither found inside retEvento or infEvento nor matched in another case, unlike
  // rCampo, which ignores the case of tags.
  EXPECT_EQ(l.rExtrai(1, "evento"), "");
  EXPECT_EQ(l.rExtrai(1, "RetEvento"), "");
  EXPECT_EQ(l.rExtrai(1, "retEvento"), l.Arquivo);
}

// Elements are found by their local name whatever prefix they carry; the
// group comes back in its canonical form, without prefixes.
TEST(Leitor, ExtractsGroupWrittenWithNamespacePrefix) {
  TLeitor l;
  l.Arquivo = "<ns2:raiz xmlns:ns2=\"urn:x\"><ns2:dado><v>1</v></ns2:dado></ns2:raiz>";
  // The group is found although it is not the outermost element, and both its tags lose the
  // prefix.
  EXPECT_EQ(l.rExtrai(1, "dado"), "<dado><v>1</v></dado>");
  EXPECT_EQ(l.rCampo(TC::tcInt, "v").AsInteger(), 1);
}

// The kind of esperado picks the comparison in the test: a number is compared with a tolerance,
// text must be equal.
struct CasoCampo {
  const char* nome;
  TTipoCampo tipo;
  std::string grupo;
  ValorCampo esperado;
};

class CampoTest : public testing::TestWithParam<CasoCampo> {};

TEST_P(CampoTest, ConvertsByType) {
  const auto& c = GetParam();
  TLeitor l = LeitorDe(c.grupo);
  const ValorCampo v = l.rCampo(c.tipo, "campo");
  if (c.esperado.EhNumero()) {
    // Stops the test if text came back, so that a wrong kind is reported as such before the value
    // is compared.
    ASSERT_TRUE(v.EhNumero());
    // Dates and times are fractions of a day held in doubles, so sums may differ in the last bits.
    // The tolerance of 1e-9 of a day is below a tenth of a millisecond.
    EXPECT_NEAR(v.AsDouble(), c.esperado.AsDouble(), 1e-9);
  } else {
    EXPECT_EQ(v, c.esperado);
  }
}

// A whole number of days; kHora is the fraction of a day, 50709 of 86400 seconds or about 0.5869.
// Their sum is the expected date-time.
const double kDia = EncodeDate(2018, 10, 30);
const double kHora = EncodeTime(14, 5, 9, 0);

// A start tag with attributes counts as absent for rCampo. tcEsp trims blanks but leaves &amp; as
// written, while tcStr unescapes it. Decimals take a comma or a point. A date-time ignores its
// offset, so 14:05:09-03:00 stays 14:05:09. An absent number or an empty date gives the integer 0,
// not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Tipos, CampoTest,
    testing::Values(
        CasoCampo{"StrUnescaped", TC::tcStr,
                  "<campo> A &amp; B &lt;C&gt; &quot;x&quot; &#39;y&#39; </campo>",
                  std::string("A & B <C> \"x\" 'y'")},
        CasoCampo{"StrCaseInsensitiveTag", TC::tcStr, "<CAMPO>v</CAMPO>", std::string("v")},
        CasoCampo{"StrAbsent", TC::tcStr, "<outro>v</outro>", std::string()},
        CasoCampo{"StrWithAttributesIsAbsent", TC::tcStr, "<campo a=\"1\">v</campo>",
                  std::string()},
        CasoCampo{"EspAsItStands", TC::tcEsp, "<campo> 0012&amp; </campo>",
                  std::string("0012&amp;")},
        CasoCampo{"IntAbsent", TC::tcInt, "", 0},
        CasoCampo{"DecimalComma", TC::tcDe2, "<campo>10,50</campo>", 10.5},
        CasoCampo{"DecimalPoint", TC::tcDe4, "<campo>10.5</campo>", 10.5},
        CasoCampo{"DecimalAbsentIsIntegerZero", TC::tcDe2, "<x/>", 0},
        CasoCampo{"DateAbsentIsIntegerZero", TC::tcDat, "<campo></campo>", 0},
        CasoCampo{"Dat", TC::tcDat, "<campo>2018-10-30</campo>", kDia},
        CasoCampo{"DatHorIgnoresOffset", TC::tcDatHor, "<campo>2018-10-30T14:05:09-03:00</campo>",
                  kDia + kHora},
        CasoCampo{"Hor", TC::tcHor, "<campo>14:05:09</campo>", kHora},
        CasoCampo{"DatCFe", TC::tcDatCFe, "<campo>20181030</campo>", kDia},
        CasoCampo{"HorCFe", TC::tcHorCFe, "<campo>140509</campo>", kHora},
        CasoCampo{"DatVcto", TC::tcDatVcto, "<campo>30/10/2018</campo>", kDia},
        CasoCampo{"DatHorCFe", TC::tcDatHorCFe, "<campo>20181030140509</campo>", kDia + kHora}),
    [](const testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

TEST(Leitor, RefusedTypesRaiseWithTheirText) {
  // The writer can render these three types, but the reader refuses them as soon as the element
  // has content.
  for (TTipoCampo tipo : {TC::tcBoolStr, TC::tcStrOrig, TC::tcNumStr}) {
    TLeitor l = LeitorDe("<ok> true </ok>");
    try {
      l.rCampo(tipo, "ok");
      ADD_FAILURE() << "no exception for type " << static_cast<int>(tipo);
    } catch (const EDFeException& e) {
      // The content is quoted trimmed: " true " in the text appears as "true".
      EXPECT_STREQ(e.what(), "Tag <ok> com conteúdo inválido. true");
    }
  }
  // Absent, they read as 0 like every other type.
  TLeitor vazio = LeitorDe("");
  EXPECT_EQ(vazio.rCampo(TC::tcBoolStr, "ok"), ValorCampo(0));
}

TEST(Leitor, MalformedDatesRaiseConversionErrors) {
  // The three texts fail for different reasons: month 13 does not exist, "1x" is not a number, and
  // the last is a valid date that is wrong just for the type it is read as.
  for (const char* texto : {"<d>2018-13-01</d>", "<d>2018-1x-01</d>", "<d>2018-10-30</d>"}) {
    TLeitor l = LeitorDe(texto);
    // A date read as date-time lacks its time.
    const TTipoCampo tipo = std::string(texto) == "<d>2018-10-30</d>" ? TC::tcDatHor : TC::tcDat;
    EXPECT_THROW(l.rCampo(tipo, "d"), EConvertError) << texto;
  }
}

struct CasoParada {
  const char* nome;
  std::string grupo;
  std::string esperado;
};

class ParadaTest : public testing::TestWithParam<CasoParada> {};

TEST_P(ParadaTest, StopTagHidesLaterElements) {
  TLeitor l = LeitorDe(GetParam().grupo);
  // The third argument is the tag at which the search stops, so the CNPJ of a nested address is
  // not taken for that of the issuer.
  EXPECT_EQ(l.rCampo(TC::tcStr, "CNPJ", "enderEmit").AsString(), GetParam().esperado);
}

// In the second row the CNPJ stands after enderEmit has closed and is still not found: the search
// ends where the stop tag opens and does not resume. The stop tag is recognised with attributes
// too, and when it is missing the whole group is searched.
INSTANTIATE_TEST_SUITE_P(
    Casos, ParadaTest,
    testing::Values(
        CasoParada{"CampoAntesDaParada",
                   "<emit><CNPJ>1</CNPJ><enderEmit><CNPJ>2</CNPJ></enderEmit></emit>", "1"},
        CasoParada{"CampoSoDepoisDaParada",
                   "<emit><xNome>A</xNome><enderEmit><x>1</x></enderEmit><CNPJ>2</CNPJ></emit>",
                   ""},
        CasoParada{"ParadaComAtributo",
                   "<emit><enderEmit a=\"1\"><CNPJ>2</CNPJ></enderEmit></emit>", ""},
        CasoParada{"SemParada", "<emit><CNPJ>3</CNPJ></emit>", "3"}),
    [](const testing::TestParamInfo<CasoParada>& i) { return std::string(i.param.nome); });

TEST(Leitor, DocumentNumberFallsBackToCPF) {
  // The CNPJ wins when both are present; an empty one counts as absent and lets the CPF through.
  EXPECT_EQ(LeitorDe("<CNPJ>11222333000181</CNPJ><CPF>1</CPF>").rCampoCNPJCPF(), "11222333000181");
  EXPECT_EQ(LeitorDe("<CNPJ></CNPJ><CPF>52998224725</CPF>").rCampoCNPJCPF(), "52998224725");
  EXPECT_EQ(LeitorDe("<CPF>52998224725</CPF>").rCampoCNPJCPF(), "52998224725");
  // The argument is a stop tag, not the group to read. All of the text lies after the opening of
  // dest, so nothing is found.
  EXPECT_EQ(LeitorDe("<dest><CPF>1</CPF></dest>").rCampoCNPJCPF("dest"), "");
}

TEST(Leitor, ReadsAttributesOfTheNamedTag) {
  // The text is full of traps: an Id on the outer tag, an xId that ends in the wanted name, single
  // quotes, an escaped character and blanks around an equals sign.
  TLeitor l = LeitorDe(
      "<retEvento versao=\"1.00\" Id=\"fora\"><infEvento xId=\"nao\" Id='ID1&amp;2'>"
      "<det nItem = \"3\"/></infEvento></retEvento>");
  EXPECT_EQ(l.rAtributo("Id=", "infEvento").AsString(), "ID1&2");
  EXPECT_EQ(l.rAtributo("versao=", "retEvento").AsString(), "1.00");
  // The name may be given with or without its equals sign.
  EXPECT_EQ(l.rAtributo("nItem", "det").AsString(), "3");
  // The outer tag does have a versao, but a named tag is searched alone and lends nothing from its
  // parents.
  EXPECT_EQ(l.rAtributo("versao=", "infEvento").AsString(), "");
  EXPECT_EQ(l.rAtributo("Id=", "ausente").AsString(), "");
  // Without a tag name the first match in the group is taken, here the one on retEvento.
  EXPECT_EQ(l.rAtributo("Id=").AsString(), "fora");
  // Positions count from 1, hence the added one, and 0 is left free to mean not found.
  EXPECT_EQ(l.PosLast("Evento", l.Grupo), static_cast<int>(l.Grupo.rfind("Evento")) + 1);
  EXPECT_EQ(l.PosLast("zz", l.Grupo), 0);
}

struct CasoCarga {
  const char* nome;
  std::string bytes;
  std::string texto;
};

class CargaTest : public testing::TestWithParam<CasoCarga> {};

// Loading decodes without parsing, so the UTF-16 rows can use the unfinished text "<a>á" and still
// succeed.
TEST_P(CargaTest, DecodesByByteOrderMark) {
  std::istringstream s(GetParam().bytes);
  TLeitor l;
  ASSERT_TRUE(l.CarregarArquivo(s));
  EXPECT_EQ(l.Arquivo, GetParam().texto);
}

// The UTF-16 rows contain zero bytes, so their length is given explicitly: two bytes of mark and
// four characters of two bytes make 10. Without it the string would end at the first zero. In the
// Windows-1252 row there is no mark, and the byte E1 before "<" is not valid UTF-8, so the text
// must be read in the single-byte encoding.
INSTANTIATE_TEST_SUITE_P(
    Codificacoes, CargaTest,
    testing::Values(CasoCarga{"Utf8ComBOM", "\xEF\xBB\xBF<a>Olá</a>", "<a>Olá</a>"},
                    CasoCarga{"Utf8SemBOM", "<a>Olá</a>", "<a>Olá</a>"},
                    CasoCarga{"Windows1252", "<a>Ol\xE1</a>", "<a>Olá</a>"},
                    CasoCarga{"Utf16LE", std::string("\xFF\xFE<\0a\0>\0\xE1\0", 10), "<a>á"},
                    CasoCarga{"Utf16BE", std::string("\xFE\xFF\0<\0a\0>\0\xE1", 10), "<a>á"}),
    [](const testing::TestParamInfo<CasoCarga>& i) { return std::string(i.param.nome); });

TEST(Leitor, MissingFileLeavesEmptyText) {
  TLeitor l;
  // Old content is put in first to prove that a failed load clears it; otherwise the caller would
  // go on reading the previous document.
  l.Arquivo = "x";
  EXPECT_FALSE(l.CarregarArquivo("/nonexistent/arquivo.xml"));
  EXPECT_EQ(l.Arquivo, "");
}

struct CasoProtocolo {
  const char* arquivo;
  const char* raiz;
  const char* nProt;
  double dhRecbto;
};

class ProtocoloFixtureTest : public testing::TestWithParam<CasoProtocolo> {};

// Answers written by other programs, read as the services read them.
TEST_P(ProtocoloFixtureTest, ReadsProtocolOfRealAnswer) {
  const auto& c = GetParam();
  TLeitor l;
  ASSERT_TRUE(l.CarregarArquivo(teste::CaminhoFixture(c.arquivo)));
  ASSERT_NE(l.rExtrai(1, c.raiz), "");
  // This cStat is the one of the whole answer, 104. After the two deeper extractions the same read
  // gives 100, the result of the single document, because Grupo has been narrowed to infProt.
  EXPECT_EQ(l.rCampo(TC::tcInt, "cStat").AsInteger(), 104);
  ASSERT_NE(l.rExtrai(2, "protNFe"), "");
  EXPECT_EQ(l.rAtributo("versao=", "protNFe").AsString(), "4.00");
  ASSERT_NE(l.rExtrai(3, "infProt"), "");
  EXPECT_EQ(l.rCampo(TC::tcStr, "chNFe").AsString(),
            "43211105730928000145650010000002401717268120");
  EXPECT_EQ(l.rCampo(TC::tcStr, "nProt").AsString(), c.nProt);
  EXPECT_EQ(l.rCampo(TC::tcInt, "cStat").AsInteger(), 100);
  EXPECT_EQ(l.rCampo(TC::tcStr, "xMotivo").AsString(), "Autorizado o uso da NF-e");
  // The tolerance of 1e-7 of a day is about 9 milliseconds, well below the whole seconds of the
  // expected times.
  EXPECT_NEAR(l.rCampo(TC::tcDatHor, "dhRecbto").AsDouble(), c.dhRecbto, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, ProtocoloFixtureTest,
    testing::Values(CasoProtocolo{"retEnviNFe.xml", "retEnviNFe", "143220000009921",
                                  EncodeDateTime(2022, 1, 6, 17, 7, 34, 0)},
                    CasoProtocolo{"exemplo_retorno_sucesso_envia_lote.xml", "retEnviNFe",
                                  "143210000624926", EncodeDateTime(2021, 11, 11, 19, 2, 28, 0)}));

TEST(Leitor, ReadsAccentedTextOfRealAnswer) {
  TLeitor l;
  ASSERT_TRUE(l.CarregarArquivo(teste::CaminhoFixture("retConsStatServ.xml")));
  ASSERT_NE(l.rExtrai(1, "retConsStatServ"), "");
  // The expected text is UTF-8, so this checks the decoding on load together with the read.
  EXPECT_EQ(l.rCampo(TC::tcStr, "xMotivo").AsString(), "Serviço em Operação");
  EXPECT_EQ(l.rCampo(TC::tcInt, "tMed").AsInteger(), 1);
}

// Valid XML written in any of its equivalent forms reads the same values.
struct CasoFormaXml {
  const char* nome;
  std::string texto;
  const char* tag;
  std::string esperado;
};

// Unlike the field table above, these rows go through Arquivo and rExtrai, since it is the
// extraction that rewrites the XML into the plain form rCampo understands.
class FormaXmlTest : public testing::TestWithParam<CasoFormaXml> {};

TEST_P(FormaXmlTest, ReadsTheValueAParserReads) {
  const auto& c = GetParam();
  TLeitor l;
  l.Arquivo = c.texto;
  ASSERT_NE(l.rExtrai(1, "emit"), "") << c.texto;
  EXPECT_EQ(l.rCampo(TC::tcStr, c.tag).AsString(), c.esperado);
}

// The last row guards against decoding twice: &amp;lt; must become the text "&lt;" and not "<". In
// the CDATA row the reverse matters, since its bare "&" and "<" have to survive the rewriting of
// the group.
INSTANTIATE_TEST_SUITE_P(
    Formas, FormaXmlTest,
    testing::Values(
        CasoFormaXml{"CDATA", "<emit><xNome><![CDATA[A & B <C>]]></xNome></emit>", "xNome",
                     "A & B <C>"},
        CasoFormaXml{"Comentario", "<emit><xNome>LOJA<!-- nota -->CENTRO</xNome></emit>", "xNome",
                     "LOJACENTRO"},
        CasoFormaXml{"ReferenciaDecimal", "<emit><xNome>S&#195;O &#x50;AULO</xNome></emit>",
                     "xNome", "SÃO PAULO"},
        CasoFormaXml{"Apos", "<emit><xNome>D&apos;AVILA</xNome></emit>", "xNome", "D'AVILA"},
        CasoFormaXml{"BrancoNaTag", "<emit><xNome >LOJA</xNome ></emit>", "xNome", "LOJA"},
        CasoFormaXml{"Prefixo",
                     "<?xml version=\"1.0\"?><n:NFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\">"
                     "<n:emit><n:xNome>LOJA</n:xNome></n:emit></n:NFe>",
                     "xNome", "LOJA"},
        CasoFormaXml{"EntidadeDupla", "<emit><xNome>A &amp;lt; B</xNome></emit>", "xNome",
                     "A &lt; B"}),
    [](const testing::TestParamInfo<CasoFormaXml>& i) { return std::string(i.param.nome); });

TEST(Leitor, AttributesWithBlanksAndEitherQuote) {
  TLeitor l;
  l.Arquivo = "<NFe><infNFe versao = '4.00'  Id\n=\"NFe123\"><x/></infNFe></NFe>";
  ASSERT_NE(l.rExtrai(1, "infNFe"), "");
  // The group is rewritten with double quotes, one blank between attributes and none around the
  // equals sign; the order of the attributes is kept.
  EXPECT_EQ(l.Grupo, "<infNFe versao=\"4.00\" Id=\"NFe123\"><x/></infNFe>");
  EXPECT_EQ(l.rAtributo("versao=", "infNFe").AsString(), "4.00");
  EXPECT_EQ(l.rAtributo("Id=", "infNFe").AsString(), "NFe123");
}

// A malformed number is an error that names its tag, never a number.
struct CasoNumero {
  const char* nome;
  TTipoCampo tipo;
  std::string conteudo;
};

class NumeroMalFormadoTest : public testing::TestWithParam<CasoNumero> {};

TEST_P(NumeroMalFormadoTest, IsAnErrorNamingTheTag) {
  const auto& c = GetParam();
  // The number sits one level down so that the error has to name vNF, the tag that was read, and
  // not the group.
  TLeitor l = LeitorDe("<grupo><vNF>" + c.conteudo + "</vNF></grupo>");
  try {
    l.rCampo(c.tipo, "vNF");
    ADD_FAILURE() << "no error for " << c.conteudo;
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "Tag <vNF> com número inválido: " + c.conteudo);
  }
}

// A text with both separators is refused rather than guessed at. An integer may not carry a minus
// sign, and the value of twenty digits is larger than a signed 64-bit integer can hold.
INSTANTIATE_TEST_SUITE_P(
    Numeros, NumeroMalFormadoTest,
    testing::Values(CasoNumero{"Letras", TC::tcDe2, "abc"},
                    CasoNumero{"LetraNoMeio", TC::tcDe2, "12x3"},
                    CasoNumero{"Expoente", TC::tcDe2, "1e400"},
                    CasoNumero{"DoisSeparadores", TC::tcDe2, "1.234,5"},
                    CasoNumero{"InteiroComLetra", TC::tcInt, "12x3"},
                    CasoNumero{"InteiroNegativo", TC::tcInt, "-12"},
                    CasoNumero{"InteiroLetras", TC::tcInt, "abc"},
                    CasoNumero{"VinteDigitos", TC::tcInt, "12345678901234567890"}),
    [](const testing::TestParamInfo<CasoNumero>& i) { return std::string(i.param.nome); });

TEST(Leitor, MoneyIsReadExactlyAndRangeChecked) {
  TLeitor l = LeitorDe("<t><a>5.21499</a><b>0,00015</b><c>-3</c><d>99999999999999999999</d></t>");
  // Four decimals are kept and the rest is rounded: 5.21499 becomes 5.2150, raw 52150, and 0,00015
  // becomes 0.0002, raw 2.
  EXPECT_EQ(l.rValor("a"), Currency::FromRaw(52150));
  EXPECT_EQ(l.rValor("b"), Currency::FromRaw(2));
  EXPECT_EQ(l.rValor("c"), Currency(-3));
  EXPECT_EQ(l.rValor("ausente"), Currency());
  try {
    l.rValor("d");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // A well-formed number that is too large has its own text, different from the one for
    // malformed numbers.
    EXPECT_STREQ(e.what(), "Tag <d> com valor fora da faixa: 99999999999999999999");
  }
}

TEST(Leitor, MalformedOrUnsafeXmlIsRefused) {
  // Each mensagem is the start of the expected text. Two rows give just the fixed beginning,
  // because the detail after it depends on the error found. In the last row &nbsp; is an HTML name
  // that XML does not define.
  struct {
    std::string texto;
    const char* mensagem;
  } casos[] = {
      {"<emit><xNome>A</emit>", "XML mal formado: "},
      {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><emit><xNome>&e;</xNome></emit>",
       "XML mal formado: declarações de tipo de documento (DTD) não são aceitas"},
      {"<emit><xNome>&nbsp;</xNome></emit>", "XML mal formado: "},
  };
  for (const auto& c : casos) {
    TLeitor l;
    l.Arquivo = c.texto;
    try {
      // Assigning Arquivo raises nothing; the text is parsed at the first extraction, so the error
      // appears here.
      l.rExtrai(1, "emit");
      ADD_FAILURE() << c.texto;
    } catch (const EDFeException& e) {
      // rfind with position 0 can match at the very beginning alone, so this tests that the
      // message starts with mensagem.
      EXPECT_EQ(std::string(e.what()).rfind(c.mensagem, 0), 0u) << e.what();
    }
  }
}

// Reading the items 1, 2, 3, ... of a group in turn walks the text once.
TEST(Leitor, SuccessiveItemsContinueWhereTheLastEnded) {
  std::string texto = "<lote>";
  // The contents run from 0 to 2999 while items are counted from 1, so item i holds i - 1.
  for (int i = 0; i < 3000; ++i) texto += "<autXML><CPF>" + std::to_string(i) + "</CPF></autXML>";
  texto += "</lote>";
  TLeitor l;
  l.Arquivo = texto;
  int n = 0;
  // Each pass extracts at level 1, which searches Arquivo, so the Grupo left by the previous item
  // does not narrow the search. The loop ends at the empty result after the last item.
  for (int i = 1; !l.rExtrai(1, "autXML", "", i).empty(); ++i) {
    EXPECT_EQ(l.rCampo(TC::tcStr, "CPF").AsString(), std::to_string(i - 1));
    ++n;
  }
  // Without this count an early empty result would end the loop unnoticed.
  EXPECT_EQ(n, 3000);
  // Going back still finds the right item.
  EXPECT_EQ(l.rExtrai(1, "autXML", "", 2), "<autXML><CPF>1</CPF></autXML>");
}

}  // namespace
}  // namespace balcao
