/*
 * Checks the XML writer by comparing its complete output text and its complete list of alerts with
 * expected values. Tables of cases cover single fields and document numbers, while separate tests
 * cover groups, alert templates, indentation and saving. A generator gathers state: fields and
 * groups append to ArquivoFormatoXML, problems append to ListaDeAlertas, and open groups change
 * TagNivel and the indentation depth, so tests with independent cases create a new one for each.
 * Options must be set before the calls they affect. Invalid content does not stop the writing; it
 * is written and reported.
 */
#include "fiscal/xml/Gerador.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "fiscal/model/Currency.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DateTime.h"

namespace balcao {
namespace {

using TC = TTipoCampo;

// Builds the alert line that the default template gives when no group is open, which is why
// nothing stands between "TAG:" and " ID:". Inside groups the path appears there, as in
// "TAG:<emit> ID:C03/...", so this helper does not fit such alerts. The final period is added here
// and must not be part of msg.
std::string Linha(const std::string& id, const std::string& tag, const std::string& desc,
                  const std::string& msg) {
  return "TAG: ID:" + id + "/" + tag + "(" + desc + ") - " + msg + ".";
}

// One row is one wCampo call with the exact XML and alerts it must produce. The members are filled
// by position, so a new one belongs at the end with a default value, or the existing rows shift.
struct CasoCampo {
  const char* nome;
  TTipoCampo tipo;
  // With ocorrencias 0 an empty value writes nothing; with 1 the element is written even when
  // empty, and a min above 0 adds an alert. In decimals the point is not counted: 2.5 with min 5
  // becomes 002.50, and 123.45 fits a max of 5.
  int min, max, ocorrencias;
  // The C++ type of the literal matters as much as its value. Text, integer, double, bool and
  // Currency reach the generator as different kinds: "1,5" and 2.5 given as integers both write 0,
  // while "7,1" given as a decimal writes 7.10.
  ValorCampo valor;
  std::string xml;
  // These are bare texts; the test wraps them with Linha. An empty list demands that no alert is
  // raised, not that alerts go unchecked.
  std::vector<std::string> mensagens;  // alert texts, in order
  // Changes options on the new generator before the field is written. Rows that need a later
  // member but no change pass nullptr.
  std::function<void(TGerador&)> ajuste = nullptr;
  // Goes into the start tag as it stands, so the row supplies the name, the equals sign and the
  // quotes.
  std::string atributo = "";
  // When false the text is neither filtered nor escaped, which is how a CDATA section with a bare
  // "&" survives.
  bool parse = true;
};

class CampoTest : public testing::TestWithParam<CasoCampo> {};

// Both the XML and the alert list are compared in full, so an unexpected extra alert fails a row
// just as a missing one does.
TEST_P(CampoTest, RendersAndAlerts) {
  const CasoCampo& c = GetParam();
  TGerador g;
  // An empty std::function throws when called, hence the test first.
  if (c.ajuste) c.ajuste(g);
  g.wCampo(c.tipo, "X01", "campo", c.min, c.max, c.ocorrencias, c.valor, "Campo", c.parse,
           c.atributo);
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
  std::vector<std::string> esperados;
  for (const auto& m : c.mensagens) esperados.push_back(Linha("X01", "campo", "Campo", m));
  EXPECT_EQ(g.ListaDeAlertas, esperados);
}

// One character more than the maximum of 60 used by the text rows, the smallest length that must
// raise the alert.
const std::string k61(61, 'x');
const std::string kNenhum = "Nenhum valor informado";
// The bracketed value that follows is the one before padding of decimals: 12345678901234.5 in the
// alert, although the XML has 12345678901234.50.
const std::string kMaior = "Tamanho maior que o máximo permitido";
// A single character is exempt from the minimum: with min 3, "ab" raises this alert and "a" does
// not.
const std::string kMenor = "Tamanho menor que o mínimo permitido";
// For tcEsp this is raised by a letter among the digits and also by an empty optional value, even
// though that value writes no element.
const std::string kInvalido = "Conteúdo inválido";
// Midnight, so the time part is zero. A time field therefore takes this value as empty, while a
// date field writes it.
const TDateTime kData = EncodeDate(2018, 10, 30);
// Subtracting kData leaves a time with no date, which a date-time field takes as empty. An
// optional field then writes nothing.
const TDateTime kDataHora = EncodeDateTime(2018, 10, 30, 14, 5, 9, 0);

// Currency holds four decimals as an integer, so FromRaw(33450) is 3.3450. Halves round away from
// zero: 3.345 gives 3.35 and -3.345 gives -3.35. Raw -40 is -0.0040 and must give 0.00 without a
// minus sign. The smallest 64-bit value is included because its positive counterpart does not fit
// in the same type, so code that simply negates it would break. Zero counts as empty for optional
// numbers and dates, but false is still written. The last row shows that SomenteValidar keeps the
// alerts and drops the XML.
INSTANTIATE_TEST_SUITE_P(
    Tipos, CampoTest,
    testing::Values(
        CasoCampo{"StrObrigatorioVazio", TC::tcStr, 1, 60, 1, "", "<campo/>", {kNenhum}},
        CasoCampo{"StrObrigatorioSoBrancos", TC::tcStr, 1, 60, 1, "   ", "<campo/>", {kNenhum}},
        CasoCampo{"StrOpcionalVazio", TC::tcStr, 1, 60, 0, "", "", {}},
        CasoCampo{"StrObrigatorioMinZero", TC::tcStr, 0, 60, 1, "", "<campo/>", {}},
        CasoCampo{"StrVaziaFormaLonga",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "",
                  "<campo></campo>",
                  {kNenhum},
                  [](TGerador& g) { g.Opcoes.TagVaziaNoFormatoResumido = false; }},
        CasoCampo{"StrVaziaComAtributo",
                  TC::tcStr,
                  0,
                  60,
                  1,
                  "",
                  "<campo a=\"1\"/>",
                  {},
                  nullptr,
                  "a=\"1\""},
        CasoCampo{"StrComAtributo",
                  TC::tcStr,
                  0,
                  60,
                  1,
                  "v",
                  "<campo a=\"1\">v</campo>",
                  {},
                  nullptr,
                  "a=\"1\""},
        CasoCampo{"StrAparaBrancos", TC::tcStr, 1, 60, 1, "  abc  ", "<campo>abc</campo>", {}},
        CasoCampo{"StrEscapaEColapsa",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "a &  b < c",
                  "<campo>a &amp; b &lt; c</campo>",
                  {}},
        CasoCampo{"StrAspasEApostrofo",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "\"x\" 'y' >",
                  "<campo>&quot;x&quot; &#39;y&#39; &gt;</campo>",
                  {}},
        CasoCampo{
            "StrQuebrasDeLinha", TC::tcStr, 1, 60, 1, "a\r\nb\rc\nd", "<campo>a;b;c;d</campo>", {}},
        CasoCampo{"StrTiraAcentos", TC::tcStr, 1, 60, 1, "Ação Çé", "<campo>Acao Ce</campo>", {}},
        CasoCampo{"StrMantemAcentos",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "Ação",
                  "<campo>Ação</campo>",
                  {},
                  [](TGerador& g) { g.Opcoes.RetirarAcentos = false; }},
        CasoCampo{"StrMantemBrancos",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "a  b",
                  "<campo>a  b</campo>",
                  {},
                  [](TGerador& g) { g.Opcoes.RetirarEspacos = false; }},
        CasoCampo{"StrAcimaDoMaximo",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  k61,
                  "<campo>" + k61 + "</campo>",
                  {kMaior + " [" + k61 + "]"}},
        CasoCampo{
            "StrMaximoContaCaracteres", TC::tcStr, 1, 4, 1, "ãçéí", "<campo>acei</campo>", {}},
        // The size is measured before escaping: "&" counts as one.
        CasoCampo{
            "StrMaximoAntesDoEscape", TC::tcStr, 1, 3, 1, "a&b", "<campo>a&amp;b</campo>", {}},
        CasoCampo{"StrAbaixoDoMinimo",
                  TC::tcStr,
                  3,
                  60,
                  1,
                  "ab",
                  "<campo>ab</campo>",
                  {kMenor + " [ab]"}},
        CasoCampo{"StrUmCaractereNaoMedeMinimo", TC::tcStr, 3, 60, 1, "a", "<campo>a</campo>", {}},
        CasoCampo{"StrSemFiltro",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "<![CDATA[a&b]]>",
                  "<campo><![CDATA[a&b]]></campo>",
                  {},
                  nullptr,
                  "",
                  false},
        CasoCampo{"StrOrigNaoApara", TC::tcStrOrig, 1, 60, 0, " ", "<campo></campo>", {}},
        CasoCampo{"NumStrCompletaZeros", TC::tcNumStr, 4, 10, 1, " 12 ", "<campo>0012</campo>", {}},
        CasoCampo{"EspSoDigitos", TC::tcEsp, 1, 14, 1, "0123", "<campo>0123</campo>", {}},
        CasoCampo{"EspComLetra", TC::tcEsp, 1, 14, 1, "12a", "<campo>12a</campo>", {kInvalido}},
        CasoCampo{"EspOpcionalVazioInvalido", TC::tcEsp, 1, 14, 0, "", "", {kInvalido}},
        CasoCampo{"IntZeroObrigatorio", TC::tcInt, 1, 9, 1, 0, "<campo>0</campo>", {}},
        CasoCampo{"IntZeroOpcional", TC::tcInt, 1, 9, 0, 0, "", {}},
        CasoCampo{"IntCompletaZeros", TC::tcInt, 8, 8, 1, 42, "<campo>00000042</campo>", {}},
        CasoCampo{"IntDeTexto", TC::tcInt, 1, 9, 1, "17", "<campo>17</campo>", {}},
        CasoCampo{"IntNaoInteiro", TC::tcInt, 1, 9, 1, "1,5", "<campo>0</campo>", {}},
        CasoCampo{"IntFracionario", TC::tcInt, 1, 9, 1, 2.5, "<campo>0</campo>", {}},
        CasoCampo{"De2Double", TC::tcDe2, 1, 13, 1, 2.5, "<campo>2.50</campo>", {}},
        CasoCampo{"De2CurrencyArredondaAbaixo",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(33340),
                  "<campo>3.33</campo>",
                  {}},
        CasoCampo{"De2CurrencyMeioLongeDoZero",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(33450),
                  "<campo>3.35</campo>",
                  {}},
        CasoCampo{"De2CurrencyNegativoMeio",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(-33450),
                  "<campo>-3.35</campo>",
                  {}},
        CasoCampo{"De3Currency",
                  TC::tcDe3,
                  1,
                  13,
                  1,
                  Currency::FromRaw(12345),
                  "<campo>1.235</campo>",
                  {}},
        CasoCampo{"De10CurrencyExato",
                  TC::tcDe10,
                  1,
                  11,
                  1,
                  Currency::FromRaw(12345),
                  "<campo>1.2345000000</campo>",
                  {}},
        CasoCampo{"De4SeparadorVirgula",
                  TC::tcDe4,
                  1,
                  11,
                  1,
                  1.5,
                  "<campo>1,5000</campo>",
                  {},
                  [](TGerador& g) { g.Opcoes.DecimalChar = ','; }},
        CasoCampo{"De2ZeroOpcional", TC::tcDe2, 1, 13, 0, 0.0, "", {}},
        CasoCampo{"De2ZeroObrigatorio", TC::tcDe2, 1, 13, 1, Currency(), "<campo>0.00</campo>", {}},
        CasoCampo{"De2TextoInvalido", TC::tcDe2, 1, 13, 1, "abc", "<campo>0.00</campo>", {}},
        CasoCampo{"De2TextoNumerico", TC::tcDe2, 1, 13, 1, "7,1", "<campo>7.10</campo>", {}},
        CasoCampo{
            "De2CompletaMinimoComPonto", TC::tcDe2, 5, 13, 1, 2.5, "<campo>002.50</campo>", {}},
        // 13 digits + point + 2 decimals: the point gets its own allowance
        // but the value is still too long.
        CasoCampo{"De2AcimaDoMaximo",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(123456789012345000),
                  "<campo>12345678901234.50</campo>",
                  {kMaior + " [12345678901234.5]"}},
        CasoCampo{"De2MaximoComPonto", TC::tcDe2, 1, 5, 1, 123.45, "<campo>123.45</campo>", {}},
        CasoCampo{"SuprimeDecimaisInteiro",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  5.0,
                  "<campo>5</campo>",
                  {},
                  [](TGerador& g) { g.Opcoes.SuprimirDecimais = true; }},
        CasoCampo{"SuprimeDecimaisSemFolga",
                  TC::tcDe2,
                  1,
                  4,
                  1,
                  123.45,
                  "<campo>123.45</campo>",
                  {kMaior + " [123.45]"},
                  [](TGerador& g) { g.Opcoes.SuprimirDecimais = true; }},
        CasoCampo{"DatVaziaObrigatoria", TC::tcDat, 10, 10, 1, 0.0, "<campo/>", {kNenhum}},
        CasoCampo{"DatVaziaOpcional", TC::tcDat, 10, 10, 0, 0.0, "", {}},
        CasoCampo{"Dat", TC::tcDat, 10, 10, 1, kDataHora, "<campo>2018-10-30</campo>", {}},
        CasoCampo{
            "DatHor", TC::tcDatHor, 19, 19, 1, kDataHora, "<campo>2018-10-30T14:05:09</campo>", {}},
        CasoCampo{"DatHorSoHoraEhVazio", TC::tcDatHor, 19, 19, 0, kDataHora - kData, "", {}},
        CasoCampo{"Hor", TC::tcHor, 8, 8, 1, kDataHora, "<campo>14:05:09</campo>", {}},
        CasoCampo{"HorMeiaNoiteEhVazio", TC::tcHor, 8, 8, 0, kData, "", {}},
        CasoCampo{"DatCFe", TC::tcDatCFe, 8, 8, 1, kData, "<campo>20181030</campo>", {}},
        CasoCampo{"HorCFe", TC::tcHorCFe, 6, 6, 1, kDataHora, "<campo>140509</campo>", {}},
        CasoCampo{"DatVcto", TC::tcDatVcto, 10, 10, 1, kData, "<campo>30/10/2018</campo>", {}},
        CasoCampo{"BoolVerdadeiro", TC::tcBoolStr, 1, 5, 1, true, "<campo>true</campo>", {}},
        CasoCampo{
            "BoolFalsoOpcionalEscrito", TC::tcBoolStr, 1, 5, 0, false, "<campo>false</campo>", {}},
        CasoCampo{"DatHorCFeNaoRenderiza", TC::tcDatHorCFe, 0, 14, 1, kData, "<campo></campo>", {}},
        // Money is written digit by digit from its four decimals.
        CasoCampo{"De2CurrencyNegativoArredondaAZero",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(-40),
                  "<campo>0.00</campo>",
                  {}},
        CasoCampo{"De6Currency",
                  TC::tcDe6,
                  1,
                  13,
                  1,
                  Currency::FromRaw(-12345),
                  "<campo>-1.234500</campo>",
                  {}},
        CasoCampo{"De10CurrencyMenorPossivel",
                  TC::tcDe10,
                  1,
                  30,
                  1,
                  Currency::FromRaw(std::numeric_limits<std::int64_t>::min()),
                  "<campo>-922337203685477.5808000000</campo>",
                  {}},
        CasoCampo{"De4CurrencyMaiorPossivel",
                  TC::tcDe4,
                  1,
                  30,
                  1,
                  Currency::FromRaw(std::numeric_limits<std::int64_t>::max()),
                  "<campo>922337203685477.5807</campo>",
                  {}},
        CasoCampo{"De2CurrencyComVirgula",
                  TC::tcDe2,
                  1,
                  13,
                  1,
                  Currency::FromRaw(120050),
                  "<campo>12,01</campo>",
                  {},
                  [](TGerador& g) { g.Opcoes.DecimalChar = ','; }},
        CasoCampo{"SomenteValidar",
                  TC::tcStr,
                  1,
                  60,
                  1,
                  "",
                  "",
                  {kNenhum},
                  [](TGerador& g) { g.Opcoes.SomenteValidar = true; }}),
    [](const testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

// Text that needs no filtering is written as it is; everything else goes
// through the filter. Either way the content is what the filter gives.
TEST(Gerador, ConteudoDeTextoEhOQueOFiltroDa) {
  // Apart from a few plain texts, these samples each hold something a shortcut could overlook:
  // doubled, leading or trailing blanks, markup characters, quotes, accents, a tab, a line break,
  // signs past the letter z, the 0x7f control character and blanks alone. Sixteen texts under four
  // option settings make 64 comparisons.
  const std::string textos[] = {"ABC 123",  "A  B",        " A",          "A ",
                                "A&B",      "a<b>c",       "diz \"oi\"",  "d'agua",
                                "Ação",     "tab\there",   "linha\nnova", "x~y{|}",
                                "sete\x7f", "R$ 10,00-5%", "   ",         "/:;=?@[\\]^_`"};
  for (const std::string& texto : textos) {
    for (const bool espacos : {true, false}) {
      for (const bool acentos : {true, false}) {
        // Needed inside the innermost loop, since ArquivoFormatoXML would otherwise still hold the
        // fields of earlier combinations.
        TGerador g;
        g.Opcoes.RetirarEspacos = espacos;
        g.Opcoes.RetirarAcentos = acentos;
        // tcStrOrig writes an opening and a closing tag even around empty content. With tcStr an
        // empty result would become <campo/>, and the expected text built below would not match.
        // Min 0 and max 99 leave lengths out of the question.
        g.wCampo(TC::tcStrOrig, "X01", "campo", 0, 99, 1, texto);
        // The filter itself supplies the expected content, with ";" for line breaks as in the
        // field table, so the two cannot drift apart unnoticed.
        EXPECT_EQ(g.ArquivoFormatoXML,
                  "<campo>" + FiltrarTextoXML(espacos, texto, acentos, ";", true) + "</campo>")
            << "[" << texto << "] espacos=" << espacos << " acentos=" << acentos;
      }
    }
  }
}

// The path in an alert is the one at the moment the field is written. The second field comes after
// enderEmit was closed, so it shows <emit> alone.
TEST(Gerador, AlertShowsOpenGroupsAndUsesTemplate) {
  TGerador g;
  g.wGrupo("emit");
  g.wGrupo("enderEmit");
  g.wCampo(TC::tcStr, "C11", "xMun", 2, 60, 1, "", "Nome do Município");
  g.wGrupo("/enderEmit");
  g.wCampo(TC::tcStr, "C03", "xNome", 2, 60, 1, "", "Razão Social");
  g.wGrupo("/emit");
  // Each group opened above was closed, so nothing may be left in the path; a leftover would
  // prefix the alerts of whatever is written next.
  EXPECT_EQ(g.TagNivel, "");
  EXPECT_EQ(g.ListaDeAlertas,
            (std::vector<std::string>{
                "TAG:<emit><enderEmit> ID:C11/xMun(Nome do Município) - Nenhum valor informado.",
                "TAG:<emit> ID:C03/xNome(Razão Social) - Nenhum valor informado."}));
}

TEST(Gerador, AlertTemplateIsReplacedOnceAndEmptyAlertIgnored) {
  TGerador g;
  // %TAG% stands twice to show that every occurrence in the template is filled.
  g.Opcoes.FormatoAlerta = "%TAG%|%TAG%|%ID%|%DESCRICAO%|%MSG%|%TAGNIVEL%";
  g.wGrupo("a");
  // The message itself contains %ID% and must keep it: inserted values are not scanned again for
  // placeholders. The description loses its outer blanks, so "  d  " appears as "d".
  g.wAlerta("I1", "t", "  d  ", "m %ID%");
  // A message of blanks alone adds no line, which is why one alert is expected after two calls.
  g.wAlerta("I2", "t", "d", "   ");
  EXPECT_EQ(g.ListaDeAlertas, (std::vector<std::string>{"t|t|I1|d|m %ID%|<a>"}));
}

TEST(Gerador, TagNivelFollowsItemsPaymentsAndIgnoredGroups) {
  TGerador g;
  // Names are listed between bars. The document's outer groups are listed so that they open
  // without entering the path, and the first group to show up in it is <ide>.
  g.IgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|";
  g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
  g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"");
  g.wGrupo("ide");
  EXPECT_EQ(g.TagNivel, "<ide>");
  g.wGrupo("/ide");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("detExport");
  // An item keeps its attribute in the path, so an alert tells which item it concerns.
  EXPECT_EQ(g.TagNivel, "<det nItem=\"1\"><prod><detExport>");
  g.wGrupo("/detExport");
  // "det" is also the beginning of "detExport". Closing the inner group must remove the whole
  // <detExport> and leave the <det nItem="1"> entry alone.
  EXPECT_EQ(g.TagNivel, "<det nItem=\"1\"><prod>");
  g.wGrupo("/prod");
  // The closing name carries no attribute, yet the entry <det nItem="1"> has to go completely.
  g.wGrupo("/det");
  EXPECT_EQ(g.TagNivel, "");
  g.wGrupo("pag");
  g.wGrupo("detPag");
  g.wGrupo("/detPag");
  // Here the names overlap the other way round: "detPag" contains "Pag", and closing it must leave
  // <pag> in place.
  EXPECT_EQ(g.TagNivel, "<pag>");
  g.wGrupo("/pag");
  g.wGrupo("obsCont xCampo=\"a\"");
  g.wGrupo("/obsCont");
  // These closings belong to groups that never entered the path, so they must not remove anything
  // or leave a trace.
  g.wGrupo("/infNFe");
  g.wGrupo("/NFe");
  EXPECT_EQ(g.TagNivel, "");
}

TEST(Gerador, PrettyPrintIndentsAndLeavesAttributeOutOfEmptyTag) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.wGrupo("NFe");
  g.wGrupo("ide");
  g.wCampo(TC::tcInt, "B02", "cUF", 2, 2, 1, 35);
  // With indentation on, the empty natOp comes out as <natOp/> and its attribute is lost. Without
  // indentation the table above keeps it, as <campo a="1"/>.
  g.wCampo(TC::tcStr, "B03", "natOp", 0, 60, 1, "", "", true, "a=\"1\"");
  g.wGrupo("/ide");
  g.wGrupo("/NFe");
  // Each level adds three blanks and each tag or field ends in CR LF: NFe stands at depth 0, ide
  // at 3 blanks and the fields at 6.
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<NFe>\r\n   <ide>\r\n      <cUF>35</cUF>\r\n      <natOp/>\r\n   </ide>\r\n"
            "</NFe>\r\n");
  // The depth is kept in the options and outlives the document, so an unbalanced group would shift
  // whatever is written afterwards.
  EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

// A self-closing tag written as a group takes its step back before it is
// written, so it lines up with its parent and leaves the depth unchanged.
TEST(Gerador, IgnoredIndentationKeepsSelfClosingGroupsFlat) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  // A self-closing group gets no "/Transform" call that would bring the depth back. Without this
  // entry each one would push the following lines further to the right.
  g.IgnorarTagIdentacao = "|Transform Algorithm|";
  g.wGrupo("Transforms");
  g.wGrupo("Transform Algorithm=\"x\"/");
  g.wGrupo("Transform Algorithm=\"y\"/");
  g.wGrupo("/Transforms");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<Transforms>\r\n<Transform Algorithm=\"x\"/>\r\n<Transform Algorithm=\"y\"/>"
            "\r\n</Transforms>\r\n");
  EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

TEST(Gerador, GroupsAreWrittenExactlyAndTextAppended) {
  TGerador g;
  g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe35\"");
  // The text goes in unescaped, so the caller must pass finished XML.
  g.wTexto("<x>1</x>");
  g.wGrupo("/infNFe");
  EXPECT_EQ(g.ArquivoFormatoXML, "<infNFe versao=\"4.00\" Id=\"NFe35\"><x>1</x></infNFe>");
}

// The number may come with or without punctuation. An empty one that is not obligatory must
// produce neither an element nor an alert.
struct CasoDocumento {
  const char* nome;
  std::string numero;
  bool obrigatorio;
  // Fills a short number with zeros on the left: "1234" becomes the 11 digits 00000001234.
  bool preencheZeros;
  std::string xml;
  std::vector<std::string> alertas;
};

class DocumentoTest : public testing::TestWithParam<CasoDocumento> {};

TEST_P(DocumentoTest, WritesCNPJOrCPF) {
  const auto& c = GetParam();
  TGerador g;
  // The first identifier is used in alerts about a CNPJ and the second in alerts about a CPF; a
  // problem with the number as a whole names both, as E02-E03.
  g.wCampoCNPJCPF("E02", "E03", c.numero, c.obrigatorio, c.preencheZeros);
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
  EXPECT_EQ(g.ListaDeAlertas, c.alertas);
}

// Punctuation is stripped first, and the digits left decide the element: 14 give a CNPJ, while 11
// or the short "1234" give a CPF. Fifteen digits are cut to the first 14. Wrong check digits are
// reported, but the number is still written. Without zero filling, "1234" raises two alerts, one
// from the CPF check and one for the pair, because its length fits neither kind.
INSTANTIATE_TEST_SUITE_P(
    Numeros, DocumentoTest,
    testing::Values(
        CasoDocumento{
            "CNPJFormatado", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        CasoDocumento{"CPFFormatado", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
        CasoDocumento{"CPFCurtoCompletado",
                      "1234",
                      true,
                      true,
                      "<CPF>00000001234</CPF>",
                      {Linha("E03", "CPF", "CPF", "Conteúdo inválido")}},
        CasoDocumento{"CPFCurtoSemZeros",
                      "1234",
                      true,
                      false,
                      "<CPF>1234</CPF>",
                      {Linha("E03", "CPF", "CPF", "Conteúdo inválido"),
                       Linha("E02-E03", "CNPJ-CPF", "CNPJ/CPF", "Conteúdo inválido")}},
        CasoDocumento{
            "CNPJLongoCortado", "112223330001819", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        CasoDocumento{"CNPJDigitoErrado",
                      "11222333000182",
                      true,
                      true,
                      "<CNPJ>11222333000182</CNPJ>",
                      {Linha("E02", "CNPJ", "CNPJ", "Conteúdo inválido")}},
        CasoDocumento{"OpcionalVazio", "", false, true, "", {}}),
    [](const testing::TestParamInfo<CasoDocumento>& i) { return std::string(i.param.nome); });

// The three calls share one generator, so the XML is their joined output and the single alert has
// to come from the CPF, whose last digit is wrong. With 249 as the country a valid CNPJ is left
// out and an empty element written, with no alert.
TEST(Gerador, CNPJAndCPFWritersByCountry) {
  TGerador g;
  g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
  g.wCampoCPF("C02a", "529.982.247-26", 1058, true);
  g.wCampoCNPJ("C02", "11222333000181", 249, true);
  EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CPF>52998224726</CPF><CNPJ/>");
  EXPECT_EQ(g.ListaDeAlertas,
            (std::vector<std::string>{Linha("C02a", "CPF", "CPF", "Conteúdo inválido")}));

  // A second generator keeps these alerts apart from those above. A short CNPJ is reported twice,
  // first for its size and then for its content, and the order is part of the check.
  TGerador curto;
  curto.wCampoCNPJ("C02", "123", 1058, true);
  EXPECT_EQ(curto.ListaDeAlertas,
            (std::vector<std::string>{
                Linha("C02", "CNPJ", "CNPJ(MF)", "Tamanho menor que o mínimo permitido [123]"),
                Linha("C02", "CNPJ", "CNPJ(MF)", "Conteúdo inválido")}));
}

TEST(Gerador, SavesTheXmlText) {
  const auto caminho = std::filesystem::temp_directory_path() / "balcao_gerador_salvar.xml";
  TGerador g;
  g.wGrupo("a");
  // Accents are removed by default, so the saved file has "Ola".
  g.wCampo(TC::tcStr, "", "b", 0, 9, 1, "Olá");
  g.wGrupo("/a");
  ASSERT_TRUE(g.SalvarArquivo(caminho.string()));
  // Binary mode avoids any translation of line ends, so the comparison sees the bytes as they were
  // saved.
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream lido;
  lido << f.rdbuf();
  EXPECT_EQ(lido.str(), "<a><b>Ola</b></a>");
  std::filesystem::remove(caminho);
  // A folder that does not exist must give false, not an exception.
  EXPECT_FALSE(g.SalvarArquivo("/nonexistent-folder/x.xml"));
}

}  // namespace
}  // namespace balcao
