/*
 * Feeds XML texts to TRetEventoNFe and checks where their values land, for a batch answer, a lone
 * retEvento, an event without answer and an event joined with its answer. Text goes in through
 * Leitor.Arquivo and LerXml; the event itself ends in InfEvento and signature, the answers in the
 * retEvento list, and the batch values on the object. The texts are built by RetEvento, written in
 * place or taken from a stored fixture, whose key must agree with kChave. The last test parses
 * nothing and checks what TInfEvento and TDetEvento derive or default.
 */
#include "fiscal/webservices/RetEventoNFe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fiscal/model/DateTime.h"

namespace balcao {
namespace {

// The environment variable wins over the folder compiled in under the same name. A file that
// cannot be opened raises nothing here: the result is an empty string, and the failure shows up
// later in the caller.
std::string Fixture(const std::string& nome) {
  const char* pasta = std::getenv("BALCAO_SHARED_DIR");
  std::ifstream f(std::string(pasta ? pasta : BALCAO_SHARED_DIR) + "/fixtures/xml/" + nome,
                  std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Also the key inside the stored fixture, so the two can only change together. Its first two
// digits, 35, are what cOrgao() falls back to in DerivedValues.
const std::string kChave = "35150300822602000124550010009923461099234656";

// Values are pasted in without XML escaping, so callers must pass text that is already valid. The
// extra elements go inside infEvento, after nSeqEvento. The event type is fixed at 110111, which
// is why the answers read back as teCancelamento.
std::string RetEvento(const std::string& id, int cStat, const std::string& motivo,
                      const std::string& extra) {
  return "<retEvento versao=\"1.00\"><infEvento Id=\"" + id +
         "\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" + kChave +
         "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
         "<nSeqEvento>1</nSeqEvento>" +
         extra + "</infEvento></retEvento>";
}

bool Ler(TRetEventoNFe& r, const std::string& texto) {
  r.Leitor.Arquivo = texto;
  return r.LerXml();
}

TEST(RetEventoNFe, BatchWithSeveralEventsInDocumentOrder) {
  // The two answers stay in variables of their own because the expected XML of the first is cut
  // out of r1 below.
  const std::string r1 = RetEvento(
      "ID1", 135, "Evento registrado e vinculado a NF-e",
      "<CNPJDest>11222333000181</CNPJDest><emailDest>a@b.com</emailDest>"
      "<dhRegEvento>2024-02-01T14:07:06-03:00</dhRegEvento><nProt>135240000000001</nProt>");
  // Differs from the first answer on purpose: a CPF instead of a CNPJ, and neither e-mail nor
  // protocol.
  const std::string r2 = RetEvento(
      "ID2", 573, "Rejeicao: Duplicidade de evento",
      "<CPFDest>52998224725</CPFDest><dhRegEvento>2024-02-01T14:07:07-03:00</dhRegEvento>");
  const std::string texto =
      "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
      "<idLote>123456789012345</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
      "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>" +
      r1 + r2 + "</retEnvEvento>";
  TRetEventoNFe r;
  ASSERT_TRUE(Ler(r, texto));
  EXPECT_EQ(r.versao, "1.00");
  // Fifteen digits do not fit in 32 bits, so this also guards the width of the field.
  EXPECT_EQ(r.idLote, 123456789012345);
  EXPECT_EQ(r.tpAmb, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.cOrgao, 35);
  // The batch and its events use the same tag names. 128 here against 135 and 573 below shows that
  // the batch level is not filled from a nested event.
  EXPECT_EQ(r.cStat, 128);
  EXPECT_EQ(r.xMotivo, "Lote de evento processado");
  // An assertion that stops the test, since the item accesses below need both entries.
  ASSERT_EQ(r.retEvento.Count(), 2);

  const TRetInfEvento& a = r.retEvento.Items(0).RetInfEvento;
  EXPECT_EQ(a.Id, "ID1");
  EXPECT_EQ(a.cStat, 135);
  EXPECT_EQ(a.tpEvento, TTpEvento::teCancelamento);
  EXPECT_EQ(a.xEvento, "Cancelamento registrado");
  EXPECT_EQ(a.nSeqEvento, 1);
  EXPECT_EQ(a.CNPJDest, "11222333000181");
  EXPECT_EQ(a.emailDest, "a@b.com");
  EXPECT_EQ(a.nProt, "135240000000001");
  // The expected time is the wall clock of the text, 14:07:06; the -03:00 offset is not applied.
  // The tolerance absorbs floating-point rounding.
  EXPECT_NEAR(a.dhRegEvento, EncodeDateTime(2024, 2, 1, 14, 7, 6, 0), 1e-7);
  // The kept XML runs from the opening infEvento tag through its closing tag, without the
  // retEvento wrapper, and must match the input character for character.
  EXPECT_EQ(a.XML,
            r1.substr(r1.find("<infEvento"), r1.find("</retEvento>") - r1.find("<infEvento")));

  const TRetInfEvento& b = r.retEvento.Items(1).RetInfEvento;
  EXPECT_EQ(b.Id, "ID2");
  EXPECT_EQ(b.cStat, 573);
  EXPECT_EQ(b.xMotivo, "Rejeicao: Duplicidade de evento");
  // The CPF of the recipient shares the field used for a CNPJ.
  EXPECT_EQ(b.CNPJDest, "52998224725");
  // A missing element reads as empty and does not inherit the protocol of the previous item.
  EXPECT_EQ(b.nProt, "");
  EXPECT_NE(b.XML.find("Id=\"ID2\""), std::string::npos);
  EXPECT_EQ(b.XML.find("ID1"), std::string::npos);
}

TEST(RetEventoNFe, SingleRefusedAnswerWithPendingKeys) {
  // Here retEvento is the root, with no batch around it. The short keys "2" and "3" show that
  // pending keys are taken as they come, without a length check.
  const std::string texto = RetEvento(
      "ID9", 596, "Rejeicao: Evento apresentado apos o prazo",
      "<chNFePend>" + kChave + "</chNFePend><chNFePend>2</chNFePend><chNFePend>3</chNFePend>");
  TRetEventoNFe r;
  ASSERT_TRUE(Ler(r, texto));
  EXPECT_EQ(r.versao, "1.00");
  // With no batch level, the code of the single answer appears on the object as well as in the one
  // list item.
  EXPECT_EQ(r.cStat, 596);
  ASSERT_EQ(r.retEvento.Count(), 1);
  const auto& pend = r.retEvento.Items(0).RetInfEvento.chNFePend;
  ASSERT_EQ(pend.Count(), 3);
  EXPECT_EQ(pend.Items(0).ChavePend, kChave);
  EXPECT_EQ(pend.Items(1).ChavePend, "2");
  EXPECT_EQ(pend.Items(2).ChavePend, "3");
}

TEST(RetEventoNFe, StoredCancellationEventOfAnotherProgram) {
  // The request of another program: an evento with its signature, no answer.
  TRetEventoNFe r;
  ASSERT_TRUE(Ler(r, Fixture("exemplo_xml_sefazCancela.xml")));
  // A request carries no answer, so a successful read may leave the list empty; callers must check
  // the count before taking an item.
  EXPECT_EQ(r.retEvento.Count(), 0);
  const TInfEvento& e = r.InfEvento;
  EXPECT_EQ(e.Id, "ID1101113515030082260200012455001000992346109923465601");
  EXPECT_EQ(e.cOrgao(), 35);
  EXPECT_EQ(e.tpAmb, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(e.CNPJ, "93623057000128");
  EXPECT_EQ(e.chNFe, kChave);
  EXPECT_NEAR(e.dhEvento, EncodeDateTime(2024, 2, 1, 14, 7, 5, 0), 1e-7);
  EXPECT_EQ(e.tpEvento, TTpEvento::teCancelamento);
  EXPECT_EQ(e.nSeqEvento, 1);
  EXPECT_EQ(e.versaoEvento, "1");
  EXPECT_EQ(e.detEvento.nProt, "123456789101234");
  EXPECT_EQ(e.detEvento.xJust, "Preenchimento incorreto dos dados");
  EXPECT_EQ(e.detEvento.xCondUso(), kCondicaoUsoCCe);
  // The signature points at the signed element: "#" followed by the Id checked above.
  EXPECT_EQ(r.signature.URI, "#ID1101113515030082260200012455001000992346109923465601");
  EXPECT_EQ(r.signature.DigestValue, "8505jqAtQHMa3p3MeE9817tVRGs=");
  // Only the first characters are compared, enough to show that the right element was read without
  // copying long base64 texts here.
  EXPECT_EQ(r.signature.SignatureValue.substr(0, 12), "m5ajl6oG+IdC");
  EXPECT_EQ(r.signature.X509Certificate.substr(0, 12), "MIIFkDCCA3gC");
}

TEST(RetEventoNFe, ProcessedEventFillsEventAndOneAnswer) {
  const std::string envio = Fixture("exemplo_xml_sefazCancela.xml");
  // The cut includes the closing tag: 9 is the length of "</evento>". The space after "<evento"
  // demands a tag with attributes.
  const std::string evento =
      envio.substr(envio.find("<evento "), envio.find("</evento>") + 9 - envio.find("<evento "));
  const std::string texto =
      "<procEventoNFe versao=\"1.00\">" + evento +
      RetEvento("ID135", 135, "Evento registrado", "<nProt>135240000000009</nProt>") +
      "</procEventoNFe>";
  TRetEventoNFe r;
  ASSERT_TRUE(Ler(r, texto));
  // Both halves must survive one read: the justification comes from the event, the protocol below
  // from the answer.
  EXPECT_EQ(r.InfEvento.detEvento.xJust, "Preenchimento incorreto dos dados");
  ASSERT_EQ(r.retEvento.Count(), 1);
  EXPECT_EQ(r.retEvento.Items(0).RetInfEvento.nProt, "135240000000009");
  EXPECT_EQ(r.retEvento.Items(0).RetInfEvento.Id, "ID135");
}

TEST(RetEventoNFe, EpecDetailWithRecipientAndTotals) {
  const std::string texto =
      "<evento versao=\"1.00\"><infEvento Id=\"ID1101403515\"><cOrgao>91</cOrgao><tpAmb>1</tpAmb>"
      "<CPF>52998224725</CPF><chNFe>" +
      kChave +
      "</chNFe><dhEvento>2024-02-01T10:00:00-03:00"
      "</dhEvento><tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.50"
      "</verEvento><detEvento versao=\"1.00\"><descEvento>EPEC</descEvento><cOrgaoAutor>35"
      "</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>X1</verAplic><dhEmi>2024-02-01T09:00:00-03:00"
      "</dhEmi><tpNF>1</tpNF><IE>111</IE><dest><UF>SP</UF><CNPJ>11222333000181</CNPJ><IE>222</IE>"
      "</dest><vNF>150.25</vNF><vICMS>27.05</vICMS><vST>0.00</vST></detEvento></infEvento>"
      "</evento>";
  TRetEventoNFe r;
  ASSERT_TRUE(Ler(r, texto));
  const TDetEvento& d = r.InfEvento.detEvento;
  // As with the recipient of an answer, a CPF is stored in the CNPJ field.
  EXPECT_EQ(r.InfEvento.CNPJ, "52998224725");
  // The version 1.50 loses its trailing zero, so comparisons must use the shortened form.
  EXPECT_EQ(r.InfEvento.versaoEvento, "1.5");
  EXPECT_EQ(r.InfEvento.tpEvento, TTpEvento::teEPECNFe);
  EXPECT_EQ(d.cOrgaoAutor, 35);
  EXPECT_EQ(d.tpAutor, TTipoAutor::taEmpresaEmitente);
  EXPECT_EQ(d.tpNF, TTipoNFe::tnSaida);
  // IE occurs twice in the text, directly in detEvento and inside dest. 111 here and 222 below
  // prove that the nested one does not overwrite the outer one.
  EXPECT_EQ(d.IE, "111");
  EXPECT_EQ(d.dest.UF, "SP");
  EXPECT_EQ(d.dest.CNPJCPF, "11222333000181");
  EXPECT_EQ(d.dest.IE, "222");
  // Raw currency counts ten-thousandths: 150.25 * 10000 = 1502500, and 27.05 gives 270500.
  EXPECT_EQ(d.vNF, Currency::FromRaw(1502500));
  EXPECT_EQ(d.vICMS, Currency::FromRaw(270500));
  // The text has no xCondUso, yet the getter returns the default, even for an event that is not a
  // correction letter.
  EXPECT_EQ(d.xCondUso(), kCondicaoUsoCCe);
}

struct CasoTexto {
  const char* nome;
  std::string texto;
  bool resultado;
  // Compared also when reading fails, because items added before the failure stay in the list.
  int itens = 0;
};

class ResultadoTest : public testing::TestWithParam<CasoTexto> {};

TEST_P(ResultadoTest, ResultDependsOnWhatTheTextHolds) {
  TRetEventoNFe r;
  EXPECT_EQ(Ler(r, GetParam().texto), GetParam().resultado);
  EXPECT_EQ(r.retEvento.Count(), GetParam().itens);
}

// The name of each case becomes part of the test name, so it must be unique and free of spaces. An
// event alone or a batch answer without events counts as success with zero items. In DataInvalida,
// month 13 makes the read fail after its item was added, hence false with one item.
INSTANTIATE_TEST_SUITE_P(
    Casos, ResultadoTest,
    testing::Values(
        CasoTexto{"NadaDeEvento", "<retConsStatServ><cStat>107</cStat></retConsStatServ>", false},
        CasoTexto{"SoEvento",
                  "<evento><infEvento Id=\"ID1\"><cOrgao>35</cOrgao></infEvento></evento>", true},
        CasoTexto{"RespostaSemEventos", "<retEnvEvento><cStat>215</cStat></retEnvEvento>", true},
        // A malformed date inside the answer is a failure, not a success.
        CasoTexto{"DataInvalida",
                  "<retEnvEvento><cStat>128</cStat><retEvento><infEvento>"
                  "<dhRegEvento>2024-13-01T00:00:00</dhRegEvento></infEvento></retEvento>"
                  "</retEnvEvento>",
                  false, 1}),
    [](const testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

TEST(InfEvento, DerivedValues) {
  TInfEvento e;
  e.chNFe = kChave;
  // Nothing was set, so the value comes from the start of the key; a value set explicitly takes
  // precedence below.
  EXPECT_EQ(e.cOrgao(), 35);
  e.SetcOrgao(91);
  EXPECT_EQ(e.cOrgao(), 91);
  // Zero means "not set" and brings the key back into play; a key that does not start with digits
  // then yields 0.
  e.SetcOrgao(0);
  e.chNFe = "xx";
  EXPECT_EQ(e.cOrgao(), 0);

  struct Caso {
    TTpEvento tipo;
    const char* codigo;
    const char* desc;
    const char* titulo;
  };
  // The last row has a code but no description, and its title falls back to a fixed text.
  for (const Caso& c :
       {Caso{TTpEvento::teCCe, "110110", "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
        Caso{TTpEvento::teCancelamento, "110111", "Cancelamento", "CANCELAMENTO DE NF-e"},
        Caso{TTpEvento::teEPECNFe, "110140", "EPEC", "EPEC"},
        Caso{TTpEvento::teRegistroPassagemNFe, "610500", "Registro de Passagem NF-e",
             "REGISTRO DE PASSAGEM NF-e"},
        Caso{TTpEvento::teGTV, "110170", "", "Não Definido"}}) {
    e.tpEvento = c.tipo;
    EXPECT_EQ(e.TipoEvento(), c.codigo);
    EXPECT_EQ(e.DescEvento(), c.desc);
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), c.titulo);
  }

  TDetEvento d;
  d.SetxCondUso("outro texto");
  EXPECT_EQ(d.xCondUso(), "outro texto");
  // An empty text restores the default clause instead of storing an empty one.
  d.SetxCondUso("");
  EXPECT_EQ(d.xCondUso(), kCondicaoUsoCCe);
  d.itemPedido.Add().numItem = 7;
  TDetEvento copia;
  copia.Assign(d);
  // Changing the source after Assign must not reach the copy: it still holds 7, so the list items
  // are duplicated rather than shared.
  d.itemPedido.Items(0).numItem = 8;
  ASSERT_EQ(copia.itemPedido.Count(), 1);
  EXPECT_EQ(copia.itemPedido.Items(0).numItem, 7);
}

}  // namespace
}  // namespace balcao
