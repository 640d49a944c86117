// The receipt rendered to PDF and judged from outside: pdftotext finds the
// mandatory texts of each division and zbarimg reads the QR code off the
// rendered page, which must carry exactly the document's qrCode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fiscal/model/ChaveAcesso.h"
#include "support/ReciboTeste.h"

namespace balcao::teste {
namespace {

// One row of the suite. The texts in esperados are added to those every case must show, while
// ausentes lists what must not appear; both are compared without blanks, because the two paper
// widths wrap lines differently.
struct CasoPDF {
  const char* nome;
  OpcoesVenda venda;
  double largura;
  bool cancelada;
  std::vector<std::string> esperados;
  std::vector<std::string> ausentes;
};

// googletest finds this overload through the namespace of CasoPDF, so it must stay beside the
// struct; a failing case is then reported by name instead of as raw bytes.
void PrintTo(const CasoPDF& caso, std::ostream* os) {
  *os << caso.nome;
}

class DanfePDF : public ::testing::TestWithParam<CasoPDF> {};

TEST_P(DanfePDF, TextosDasDivisoesEQRCodeLidoDoPapel) {
  const CasoPDF& caso = GetParam();
  VendaAssinada venda(caso.venda);
  TNFeDANFEFR danfe;
  danfe.SetComponenteNFe(&venda.Componente);
  ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.LarguraPapelMM = caso.largura;
  danfe.Detalhado = true;
  // Cancellation is a setting of the printer, not of the document: the Cancelada80 sale is built
  // exactly like the authorized one and keeps its protocol.
  danfe.NFeCancelada = caso.cancelada;
  danfe.ImprimirDANFEPDF(&venda.NFe());

  const std::string chave = OnlyNumber(venda.NFe().infNFe.ID);
  EXPECT_EQ(danfe.ArquivoPDF(), venda.Pasta.Caminho() + "pdf/" + chave + "-nfe.pdf");
  const std::string texto = TextoDoPDF(danfe.ArquivoPDF());
  const std::string corrido = SemEspacos(texto);
  // The amounts follow from MontarVenda: 3 items of 12,50 make 37,50, less 0,50 gives 37,00; 10,00
  // by card and 32,00 in cash pay 42,00, so the change is 5,00; taxes are 3 x 1,25 = 3,75. A case
  // with another number of items would not fit this list.
  std::vector<std::string> esperados = {
      // I
      "LOJA DE TESTE LTDA", "06.157.250/0001-16", "RUA DAS FLORES", "Fone: (11)3333-4444",
      "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica",
      // II: every item
      "P1000", "P1001", "P1002", "2,00 UN x 6,25",
      // III
      "Qtde. total de itens", "Valor total R$", "37,50", "Desconto R$", "0,50", "Valor a Pagar R$",
      "37,00", "Cartão de Débito", "Dinheiro", "32,00", "Troco R$", "5,00",
      // IV
      "Consulte pela Chave de Acesso em", FormatarChaveAcesso(chave),
      // IX
      "Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ 3,75", "OBRIGADO PELA PREFERENCIA"};
  esperados.insert(esperados.end(), caso.esperados.begin(), caso.esperados.end());
  esperados.push_back(venda.NFe().infNFeSupl.urlChave);
  // A match shows that the text is somewhere on the receipt, not that it is in the right division.
  for (const std::string& e : esperados)
    EXPECT_NE(corrido.find(SemEspacos(e)), std::string::npos) << e << "\n" << texto;
  for (const std::string& a : caso.ausentes)
    EXPECT_EQ(corrido.find(SemEspacos(a)), std::string::npos) << a;

  // QRCodeDoPDF returns an empty string when nothing is decoded, so an empty qrCode would make the
  // next comparison pass without any code on the page.
  ASSERT_FALSE(venda.NFe().infNFeSupl.qrCode.empty());
  EXPECT_EQ(QRCodeDoPDF(danfe.ArquivoPDF(), venda.Pasta.Caminho()), venda.NFe().infNFeSupl.qrCode);
  // BALCAO_AMOSTRAS_DANFE=folder keeps the PDFs for a person to look at.
  if (const char* amostras = std::getenv("BALCAO_AMOSTRAS_DANFE")) {
    // The folder must already exist, since copy_file throws otherwise; a sample from an earlier
    // run is replaced.
    std::filesystem::copy_file(danfe.ArquivoPDF(), std::string(amostras) + "/" + caso.nome + ".pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The environment also makes MontarVenda replace the names of the first item and of the consumer,
// which is where the expected consumer text comes from.
OpcoesVenda Homologacao() {
  OpcoesVenda o;
  o.Ambiente = TTipoAmbiente::taHomologacao;
  return o;
}

// Offline emission is what allows a receipt without a protocol, printed as pending; a normal sale
// without one is refused. Leaving out the CPF gives the unidentified consumer text.
OpcoesVenda Contingencia() {
  OpcoesVenda o;
  o.Emissao = TTipoEmissao::teOffLine;
  o.Autorizada = false;
  o.ComCPF = false;
  return o;
}

// Authorized after the deadline (cStat 150): a receipt like any authorized one.
OpcoesVenda ForaDePrazo() {
  OpcoesVenda o;
  o.cStat = 150;
  return o;
}

// Offline with the QR code 3.00: the longest text the receipt carries, with
// the certificate's signature.
OpcoesVenda ContingenciaQRCode300() {
  // Puts the CPF back, so this case also covers an identified consumer in contingency.
  OpcoesVenda o = Contingencia();
  o.ComCPF = true;
  o.VersaoQRCode = TVersaoQrCode::veqr300;
  return o;
}

// An empty {} for the sale means the defaults of OpcoesVenda: production, normal emission,
// authorized. The last argument makes each case's nome part of the test name, so it must be unique
// and use only letters, digits and underscores; it also names the sample PDF.
INSTANTIATE_TEST_SUITE_P(
    Casos, DanfePDF,
    ::testing::Values(
        CasoPDF{"AutorizadaProducao80",
                {},
                80,
                false,
                {"CONSUMIDOR CPF: 529.982.247-25 MARIA DAS DORES", "PÃO FRANCÊS",
                 "Protocolo de autorização: 135240000098765", "15/03/2024 10:30:05",
                 "NFC-e nº 000.000.101", "Série 1", "ÁREA DE MENSAGEM FISCAL"},
                {"HOMOLOGAÇÃO", "CONTINGÊNCIA", "Cancelada"}},
        CasoPDF{"AutorizadaProducao58",
                {},
                58,
                false,
                {"PÃO FRANCÊS", "Protocolo de autorização: 135240000098765"},
                {"HOMOLOGAÇÃO"}},
        CasoPDF{"Homologacao58",
                Homologacao(),
                58,
                false,
                {"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL",
                 "NFe sem Valor Fiscal - HOMOLOGAÇÃO",
                 "CONSUMIDOR CPF: 529.982.247-25 NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO"},
                {}},
        CasoPDF{
            "ContingenciaOffLine80",
            Contingencia(),
            80,
            false,
            {"EMITIDA EM CONTINGÊNCIA", "Pendente de autorização", "CONSUMIDOR NÃO IDENTIFICADO",
             "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS"},
            {"Protocolo de autorização"}},
        CasoPDF{"AutorizadaForaDePrazo80",
                ForaDePrazo(),
                80,
                false,
                {"Protocolo de autorização: 135240000098765"},
                {"CONTINGÊNCIA", "HOMOLOGAÇÃO"}},
        CasoPDF{"ContingenciaQRCode300_58",
                ContingenciaQRCode300(),
                58,
                false,
                {"EMITIDA EM CONTINGÊNCIA", "CONSUMIDOR CPF: 529.982.247-25"},
                {"Protocolo de autorização"}},
        CasoPDF{"Cancelada80", {}, 80, true, {"NFe Cancelada"}, {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
}  // namespace balcao::teste
