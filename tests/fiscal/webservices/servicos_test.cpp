// Consultation, cancellation event and number-range voiding with the
// authority's answers given through the transport hook: requests judged by
// the authority's schemas, answers applied, processed files stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "support/AutoridadeTeste.h"

namespace balcao {
namespace {

using teste::EnvelopeResposta;
using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;
using teste::Pedido;
using teste::ProtNFe;
using teste::RetConsSitNFe;

// Drives consultation, cancellation and number voiding through a component whose transport hook
// records each request in a.pedidos and answers with whatever a.responder returns. A test
// therefore sets the responder before it executes a service, then judges the recorded request body
// with xmllint and checks what the answer left in the service, the document and the stored files.
// GoogleTest builds a new fixture for each test, so a.pedidos.at(0) is the first request of that
// test alone.
class ServicosTest : public ::testing::Test {
 protected:
  // Gives an empty string when the schema accepts the XML and xmllint's own output otherwise, so
  // comparing with "" shows the reason for a refusal in the test log.
  std::string RecusaDoXmllint(const std::string& xml, const std::string& esquema) {
    const std::string arquivo = a.pasta.Caminho() + "judgar.xml";
    GravarArquivo(arquivo, xml);
    std::string saida;
    const int r =
        Executar("xmllint --noout --schema " + teste::kSchemas + esquema + " " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }
  // The body child of a request envelope.
  static std::string Corpo(const std::string& envelope) {
    // The search for '>' starts at the opening tag, so its attributes are skipped. With
    // <nfeDadosMsg xmlns="w"><a/></nfeDadosMsg>, abre is 22 and fecha 27, and the 4 characters of
    // <a/> remain.
    const size_t abre = envelope.find('>', envelope.find("<nfeDadosMsg"));
    const size_t fecha = envelope.find("</nfeDadosMsg>");
    return envelope.substr(abre + 1, fecha - abre - 1);
  }

  // One cancellation event of the signed sale `chave` in batch `idLote`.
  TInfEvento& Cancelamento(const std::string& chave, int idLote, TDateTime dhEvento,
                           const std::string& nProt, const std::string& xJust) {
    TEventoNFe& eventos = a.ws.EventoNFe;
    eventos.idLote = idLote;
    // Adds without clearing, so a single call per test keeps the event at Items(0). The returned
    // reference points into the collection, which lets a test read what the sending fills in
    // later.
    TInfEvento& ev = eventos.Evento.Add().InfEvento;
    ev.chNFe = chave;
    ev.CNPJ = "06157250000116";
    ev.dhEvento = dhEvento;
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.nSeqEvento = 1;
    ev.tpAmb = TTipoAmbiente::taHomologacao;
    ev.detEvento.nProt = nProt;
    ev.detEvento.xJust = xJust;
    return ev;
  }

  teste::ComponenteComAutoridade a;
};

TEST_F(ServicosTest, ConsultaAnexaOProtocoloAoDocumentoDoConjunto) {
  NotaFiscal& nota = a.VendaAssinada();
  const std::string chave = nota.NumID();
  // Runs inside Executar, when the captured key and document are still alive. It leaves the HTTP
  // status alone, so the 200 set by the hook stands.
  a.responder = [&](const Pedido&, int&, int&) {
    return EnvelopeResposta("NFeConsultaProtocolo4",
                            RetConsSitNFe(100, "Autorizado o uso da NF-e", chave,
                                          ProtNFe(chave, 100, "Autorizado o uso da NF-e",
                                                  nota.NFe().signature.DigestValue)));
  };
  TNFeConsulta& c = a.ws.Consulta();
  c.SetNFeChave(chave);
  ASSERT_TRUE(c.Executar());
  EXPECT_EQ(c.Protocolo, "135240000000001");
  // The sale was never sent here: its confirmation comes only from the protocol inside the
  // consultation's answer.
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_EQ(RecusaDoXmllint(Corpo(a.pedidos.at(0).envelope), "consSitNFe_v4.00.xsd"), "");
  EXPECT_TRUE(
      std::filesystem::exists(a.pasta.Caminho() + "Transmitidas/202403/" + chave + "-nfe.xml"));

  // Changing the last character, the key's check digit, is enough to invalidate it: a final 7
  // becomes 0, and a final 0 becomes 1 so that the key always differs.
  std::string chaveErrada = chave;
  chaveErrada.back() = chaveErrada.back() == '0' ? '1' : '0';
  try {
    c.SetNFeChave(chaveErrada);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Chave \"" + chaveErrada + "\" inválida.");
  }
}

TEST_F(ServicosTest, CancelamentoAssinadoEProcEventoGravado) {
  NotaFiscal& nota = a.VendaAssinada();
  const std::string chave = nota.NumID();
  TEventoNFe& eventos = a.ws.EventoNFe;
  TInfEvento& ev = Cancelamento(chave, 55, EncodeDateTime(2024, 3, 15, 11, 0, 0, 0),
                                "135240000000001", "Cliente desistiu & pediu outra nota");

  // The answer carries two statuses: 128 for the batch, whose reason ends up in Msg, and 135 for
  // the event, which goes to RetInfEvento.
  a.responder = [&](const Pedido&, int&, int&) { return teste::RetEnvEvento(chave, 135, 55); };
  ASSERT_TRUE(a.ws.EnvEvento().Executar());
  // The Id joins the event type 110111, the key and the sequence number padded to two digits, 1
  // giving 01.
  EXPECT_EQ(ev.Id, "ID110111" + chave + "01");
  const std::string pedido = Corpo(a.pedidos.at(0).envelope);
  EXPECT_NE(pedido.find("<xJust>Cliente desistiu &amp; pediu outra nota</xJust>"),
            std::string::npos);
  EXPECT_EQ(RecusaDoXmllint(pedido, "envEventoCancNFe_v1.00.xsd"), "");
  EXPECT_EQ(a.ws.EnvEvento().Msg, "Lote de Evento Processado");

  const TRetInfEvento& ret = eventos.Evento.Items(0).RetInfEvento;
  EXPECT_EQ(ret.cStat, 135);
  // This is the event's own protocol, ending in 2, not the authorization's ending in 1 that the
  // request carried.
  EXPECT_EQ(ret.nProt, "135240000000002");
  ASSERT_FALSE(ret.NomeArquivo.empty());
  EXPECT_EQ(std::filesystem::path(ret.NomeArquivo).filename().string(),
            "110111" + chave + "01-procEventoNFe.xml");
  EXPECT_EQ(LerArquivo(ret.NomeArquivo).find("<?xml"), 0u);
  EXPECT_EQ(RecusaDoXmllint(LerArquivo(ret.NomeArquivo), "procEventoCancNFe_v1.00.xsd"), "");
}

// States that moved to 17-digit protocols: the cancellation carries the
// authorization's protocol whole, with no length alert (15 was the limit).
TEST_F(ServicosTest, CancelamentoComProtocoloDe17Digitos) {
  NotaFiscal& nota = a.VendaAssinada();
  const std::string chave = nota.NumID();
  TEventoNFe& eventos = a.ws.EventoNFe;
  Cancelamento(chave, 56, EncodeDateTime(2026, 11, 5, 11, 0, 0, 0), "13526000000000123",
               "Cliente desistiu da compra");
  eventos.Versao = "1.00";
  // Generating before sending exposes the alerts; the streamed front() is evaluated only if the
  // assertion fails.
  ASSERT_TRUE(eventos.GerarXML()) << eventos.Gerador.ListaDeAlertas.front();

  a.responder = [&](const Pedido&, int&, int&) { return teste::RetEnvEvento(chave, 135, 56); };
  ASSERT_TRUE(a.ws.EnvEvento().Executar());
  // Matching both tags makes a shortened protocol fail.
  EXPECT_NE(Corpo(a.pedidos.at(0).envelope).find("<nProt>13526000000000123</nProt>"),
            std::string::npos);
}

TEST_F(ServicosTest, InutilizacaoAssinadaEGuardada) {
  a.responder = [&](const Pedido&, int&, int&) { return teste::RetInutNFeHomologada(); };
  ASSERT_TRUE(
      a.ws.Inutiliza("06.157.250/0001-16", "  Numeracao pulada por falha  ", 2024, 65, 1, 10, 12));
  TNFeInutilizacao& s = a.ws.Inutilizacao();
  // The punctuation of the CNPJ is gone, 2024 shrinks to 24 after the state code 35, and the
  // series and both numbers are zero-padded to 3 and 9 digits.
  EXPECT_EQ(s.ID,
            "ID3524"
            "06157250000116"
            "65"
            "001"
            "000000010"
            "000000012");
  EXPECT_EQ(s.Protocolo, "135240000000003");
  EXPECT_EQ(RecusaDoXmllint(Corpo(a.pedidos.at(0).envelope), "inutNFe_v4.00.xsd"), "");
  ASSERT_TRUE(std::filesystem::exists(s.NomeArquivo)) << s.NomeArquivo;
  EXPECT_EQ(RecusaDoXmllint(LerArquivo(s.NomeArquivo), "procInutNFe_v4.00.xsd"), "");

  // The short reason has 12 characters but 15 with its spaces, so it is refused only if trimmed
  // before counting. The blank one trims to nothing and gets the message for a missing reason
  // instead of the one about length.
  struct Caso {
    std::string cnpj, justificativa, mensagem;
  } casos[] = {
      {"06157250000117", "Numeracao pulada por falha", "CNPJ: 06157250000117, inválido."},
      {"06157250000116", "  curta demais ",
       "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no "
       "minimo 15 caracteres"},
      {"06157250000116", "   ",
       "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"},
  };
  for (const Caso& c : casos) {
    try {
      a.ws.Inutiliza(c.cnpj, c.justificativa, 2024, 65, 1, 10, 12);
      ADD_FAILURE() << c.mensagem;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  // The count still holds just the successful voiding: the three bad inputs are refused before
  // anything reaches the transport.
  EXPECT_EQ(a.pedidos.size(), 1u);
}

}  // namespace
}  // namespace balcao
