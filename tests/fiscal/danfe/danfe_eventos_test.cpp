// The event and voiding prints: a cancellation event and a voided range
// rendered to PDF with the shipped templates and read back by pdftotext,
// their file names, and the messages when a template, the component or the
// data is missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/webservices/NFeEnvEvento.h"
#include "fiscal/webservices/NFeInutilizacao.h"
#include "support/ReciboTeste.h"

// GCC 12 sees an overlapping copy in a short string assignment inlined
// into the case table's lambdas (a known false positive).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace balcao::teste {
namespace {

// The templates come from the source tree, so the tests run the same files that are shipped,
// whatever the working directory.
const std::string kModeloEvento = std::string(BALCAO_SOURCE_DIR) + "/data/EventoNFCe.xml";
const std::string kModeloInutilizacao =
    std::string(BALCAO_SOURCE_DIR) + "/data/InutilizacaoNFCe.xml";

// Holds one sale, one cancellation and one voided range. The tests hand danfe pointers to these
// members, so the data must stay in the fixture while a print runs.
class DanfeEventos : public ::testing::Test {
 protected:
  DanfeEventos() : venda(Homologacao()) {
    danfe.SetComponenteNFe(&venda.Componente);
    ConfigurarImpressora(danfe, venda.Pasta.Caminho());
    danfe.FastFileEvento = kModeloEvento;
    danfe.FastFileInutilizacao = kModeloInutilizacao;

    // The cancellation of the sale, as registered by the authority.
    chave = OnlyNumber(venda.NFe().infNFe.ID);
    TEventoCollectionItem& item = eventos.Evento.Add();
    TInfEvento& ev = item.InfEvento;
    // "ID", the event type, the key and the sequence number in two digits; it has to agree with
    // tpEvento, chNFe and nSeqEvento set below.
    ev.Id = "ID110111" + chave + "01";
    ev.chNFe = chave;
    ev.CNPJ = "06157250000116";
    ev.tpAmb = TTipoAmbiente::taHomologacao;
    ev.dhEvento = EncodeDateTime(2024, 3, 15, 11, 0, 0, 0);
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.nSeqEvento = 1;
    ev.versaoEvento = "1.00";
    ev.detEvento.nProt = "135240000098765";
    ev.detEvento.xJust = "Cliente desistiu da compra";
    item.RetInfEvento.cStat = 135;
    item.RetInfEvento.xMotivo = "Evento registrado e vinculado a NFC-e";
    item.RetInfEvento.nProt = "135240000099999";
    // Five seconds after dhEvento, so the printed 11:00:05 can only be the registration time and
    // not the time of the event.
    item.RetInfEvento.dhRegEvento = EncodeDateTime(2024, 3, 15, 11, 0, 5, 0);

    // A voided range of series 1.
    inut.tpAmb = TTipoAmbiente::taHomologacao;
    inut.cUF = 35;
    inut.ano = 24;
    inut.CNPJ = "06157250000116";
    inut.modelo = 65;
    inut.serie = 1;
    inut.nNFIni = 710;
    inut.nNFFin = 712;
    inut.xJust = "Numeracao pulada por falha do sistema";
    // State 35 and year 24, then the CNPJ, the model, the series in three digits and both numbers
    // in nine digits each. It repeats the fields above and must change with them.
    inut.ID =
        "ID3524"
        "06157250000116"
        "65"
        "001"
        "000000710"
        "000000712";
    inut.RetInutNFe.cStat = 102;
    inut.RetInutNFe.xMotivo = "Inutilizacao de numero homologado";
    inut.RetInutNFe.nProt = "135240000077777";
    inut.RetInutNFe.dhRecbto = EncodeDateTime(2024, 3, 15, 11, 5, 0, 0);
  }

  // Static because the constructor calls it to build venda, before any member exists.
  static OpcoesVenda Homologacao() {
    OpcoesVenda o;
    o.Ambiente = TTipoAmbiente::taHomologacao;
    return o;
  }

  // First in the list so that it outlives danfe, which points to its Componente.
  VendaAssinada venda;
  TNFeDANFEFR danfe;
  TEventoNFe eventos;
  TinutNFe inut;
  std::string chave;
};

TEST_F(DanfeEventos, CancelamentoEmPDF) {
  danfe.EventoNFe = &eventos;
  danfe.ImprimirEVENTOPDF();
  // The file is named after the event's Id without the "ID" letters, inside the pdf folder of the
  // sale's temporary directory.
  EXPECT_EQ(danfe.ArquivoPDF(),
            venda.Pasta.Caminho() + "pdf/110111" + chave + "01-procEventoNFe.pdf");
  const std::string texto = TextoDoPDF(danfe.ArquivoPDF());
  // Spacing in text extracted from a PDF depends on the layout, so the page and the expected texts
  // are both compared through SemEspacos.
  const std::string corrido = SemEspacos(texto);
  for (const std::string& e :
       {std::string("CANCELAMENTO DE NF-e"), std::string("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
        std::string("LOJA DE TESTE LTDA"), std::string("NFC-e nº 000000101"),
        std::string("Série 001"), std::string("Emissão 03/24"), FormatarChaveAcesso(chave),
        std::string("110111 - Cancelamento"), std::string("135240000099999"),
        std::string("15/03/2024 11:00:05"), std::string("135 - Evento registrado"),
        std::string("Cliente desistiu da compra")})
    EXPECT_NE(corrido.find(SemEspacos(e)), std::string::npos) << e << "\n" << texto;
}

TEST_F(DanfeEventos, InutilizacaoEmPDF) {
  danfe.InutNFe = &inut;
  danfe.ImprimirINUTILIZACAOPDF();
  EXPECT_EQ(danfe.ArquivoPDF(),
            venda.Pasta.Caminho() + "pdf/" + OnlyNumber(inut.ID) + "-procInutNFe.pdf");
  const std::string texto = TextoDoPDF(danfe.ArquivoPDF());
  const std::string corrido = SemEspacos(texto);
  // Series and numbers are expected without padding here (1, 710, 712), unlike in the ID, where
  // they are 001, 000000710 and 000000712.
  for (const char* e :
       {"INUTILIZAÇÃO DE NUMERAÇÃO", "HOMOLOGAÇÃO - SEM VALOR FISCAL", "06.157.250/0001-16",
        "65 / 1", "de 710 a 712", "135240000077777", "15/03/2024 11:05:00",
        "102 - Inutilizacao de numero homologado", "Numeracao pulada por falha do sistema"})
    EXPECT_NE(corrido.find(SemEspacos(e)), std::string::npos) << e << "\n" << texto;
}

// What is missing is said before anything prints, and the preparation
// without printing gives nothing instead.
TEST_F(DanfeEventos, FaltasComSuasMensagens) {
  // Each case breaks one thing with preparar and then prints. The lambdas hold the fixture by
  // reference, so they act on the danfe of the running test. A template path of one space counts
  // as not set, while a path to no file gets its own message with the path in it.
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::function<void()> imprimir;
    std::string mensagem;
  } casos[] = {
      {"sem modelo de evento", [&] { danfe.FastFileEvento = " "; }, [&] { danfe.ImprimirEVENTO(); },
       "Caminho do arquivo de impressão do EVENTO não assinalado."},
      {"modelo de evento ausente", [&] { danfe.FastFileEvento = "/nao/existe/Evento.xml"; },
       [&] { danfe.ImprimirEVENTOPDF(); },
       "Caminho do arquivo de impressão do EVENTO \"/nao/existe/Evento.xml\" inválido."},
      {"sem eventos", [&] { danfe.EventoNFe = nullptr; }, [&] { danfe.ImprimirEVENTO(); },
       "Evento não foi assinalado."},
      {"sem componente", [&] { danfe.SetComponenteNFe(nullptr); }, [&] { danfe.ImprimirEVENTO(); },
       "Propriedade ComponenteNFe não assinalada."},
      {"sem modelo de inutilização", [&] { danfe.FastFileInutilizacao = ""; },
       [&] { danfe.ImprimirINUTILIZACAO(); },
       "Caminho do arquivo de impressão de INUTILIZAÇÃO não assinalado."},
      {"sem inutilização", [&] { danfe.InutNFe = nullptr; },
       [&] { danfe.ImprimirINUTILIZACAOPDF(); }, "INUTILIZAÇÃO não foi assinalada."},
  };
  for (const Caso& c : casos) {
    // Everything is put back before each case, so that only the one missing piece can cause the
    // message.
    danfe.SetComponenteNFe(&venda.Componente);
    danfe.FastFileEvento = kModeloEvento;
    danfe.FastFileInutilizacao = kModeloInutilizacao;
    danfe.EventoNFe = &eventos;
    danfe.InutNFe = &inut;
    c.preparar();
    try {
      c.imprimir();
      // Reached only if the print did not throw. An exception of another type is not caught here
      // and fails the test by itself.
      ADD_FAILURE() << c.nome;
    } catch (const EDANFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem) << c.nome;
    }
    // Holds when at least one preparation gives nothing. In the event cases the first is already
    // empty and the second is not run; in the voiding cases the event is ready and the second one
    // is empty.
    EXPECT_FALSE(danfe.GetPreparedReportEvento() && danfe.GetPreparedReportInutilizacao())
        << c.nome;
  }
  // The last case left InutNFe null, so all is restored to show that both preparations succeed
  // when nothing is missing.
  danfe.SetComponenteNFe(&venda.Componente);
  danfe.EventoNFe = &eventos;
  danfe.InutNFe = &inut;
  danfe.FastFileEvento = kModeloEvento;
  danfe.FastFileInutilizacao = kModeloInutilizacao;
  EXPECT_TRUE(danfe.GetPreparedReportEvento());
  EXPECT_TRUE(danfe.GetPreparedReportInutilizacao());
}

}  // namespace
}  // namespace balcao::teste
