// Read and write again: a document read into the model and written by the
// writer holds the same elements and values as the text it came from, also
// when it passes through its JSON form on the way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeJson.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/NFeW.h"
#include "fiscal/xml/support/Arquivos.h"
#include "nfer_arvore.h"
#include "nfew_fixtures.h"
#include "normalizacoes_fixtures.h"

namespace balcao {
namespace {

using teste::Diferenca;
using teste::LerArvore;

std::string Escrever(TNFe& nfe, const TTimeZoneConf& fuso = teste::FusoDaUF()) {
  TNFeW escritor(nfe);
  escritor.Opcoes.TimeZone = fuso;
  escritor.GerarXml();
  return escritor.Gerador.ArquivoFormatoXML;
}

// The offset the issuer wrote in dhEmi: the reader drops it, so the writer
// is given the same one.
TTimeZoneConf OffsetDoArquivo(const std::string& xml) {
  TTimeZoneConf fuso;
  const std::size_t fim = xml.find("</dhEmi>");
  EXPECT_NE(fim, std::string::npos);
  if (fim == std::string::npos) return fuso;
  fuso.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  fuso.SetTimeZoneStr(xml.substr(fim - 6, 6));
  return fuso;
}

// A document from another program and the changes the writer makes to it
// by its own rules, applied to the original before the comparison.
using Arquivo = teste::NormalizacoesDoArquivo;

class NFeRIdaEVoltaArquivos : public ::testing::TestWithParam<Arquivo> {};

TEST_P(NFeRIdaEVoltaArquivos, LerEEscreverDevolveOsMesmosElementos) {
  const std::string original = teste::LerFixture(GetParam().nome);
  const TTimeZoneConf fuso = OffsetDoArquivo(original);
  TNFe nfe;
  SetXMLString(nfe, original);
  std::string esperado = original;
  for (const auto& [de, para] : GetParam().mudancas) {
    ASSERT_NE(esperado.find(de), std::string::npos) << de;
    esperado = ReplaceAll(esperado, de, para);
  }
  EXPECT_EQ(Diferenca(LerArvore(esperado), LerArvore(Escrever(nfe, fuso))), "");
}

TEST_P(NFeRIdaEVoltaArquivos, PassandoPeloJsonEscreveOMesmoXml) {
  const std::string original = teste::LerFixture(GetParam().nome);
  const TTimeZoneConf fuso = OffsetDoArquivo(original);
  TNFe lido;
  SetXMLString(lido, original);
  TNFe doJson;
  JsonTextoParaNFe(NFeParaJsonTexto(lido), doJson);
  EXPECT_EQ(Escrever(doJson, fuso), Escrever(lido, fuso));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NFeRIdaEVoltaArquivos,
                         ::testing::ValuesIn(teste::NormalizacoesDasFixtures()),
                         [](const auto& caso) {
                           return std::string(caso.param.nome).substr(0, 4) == "nfce"
                                      ? std::string("NFCe")
                                      : std::string("NFe");
                         });

// Documents that between them fill every group the writer knows: what the
// writer wrote, the reader brings back whole.
struct Montagem {
  const char* nome;
  void (*montar)(TNFe&);
};

class NFeRIdaEVoltaGrupos : public ::testing::TestWithParam<Montagem> {};

TEST_P(NFeRIdaEVoltaGrupos, OQueOEscritorGravouOLeitorTrazDeVolta) {
  TNFe origem;
  GetParam().montar(origem);
  const std::string primeiro = Escrever(origem);
  TNFe lido;
  SetXMLString(lido, primeiro);
  const std::string segundo = Escrever(lido);
  EXPECT_EQ(Diferenca(LerArvore(primeiro), LerArvore(segundo)), "");
  EXPECT_EQ(segundo, primeiro);
}

INSTANTIATE_TEST_SUITE_P(
    Documentos, NFeRIdaEVoltaGrupos,
    ::testing::Values(Montagem{"VendaNFCe",
                               [](TNFe& n) {
                                 teste::VendaNFCe(n);
                                 // The supplement carries the key, known
                                 // after a first generation.
                                 Escrever(n);
                                 teste::PreencherSuplemento(n);
                                 teste::PreencherAssinatura(n);
                               }},
                      Montagem{"NFeRegimeNormal", [](TNFe& n) { teste::NFeRegimeNormal(n); }},
                      Montagem{"NFeSimplesExterior", [](TNFe& n) { teste::NFeSimplesExterior(n); }},
                      Montagem{"NFCeDeCNPJAlfanumerico",
                               [](TNFe& n) {
                                 teste::VendaNFCe(n);
                                 n.Emit.CNPJCPF = "12.ABC.345/01DE-35";
                                 n.Dest.CNPJCPF = "AB12CD34EF5602";
                               }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// An emitter with an alphanumeric CNPJ: its letters reach the key, the Id,
// the file name and the CNPJ elements unchanged.
TEST(NFeCNPJAlfanumerico, LetrasNaChaveENoEmitente) {
  TNFe nfe;
  teste::VendaNFCe(nfe);
  nfe.Emit.CNPJCPF = "12.ABC.345/01DE-35";
  nfe.Dest.CNPJCPF = "ab12cd34ef5602";
  TNFeW escritor(nfe);
  escritor.GerarXml();
  const std::string& xml = escritor.Gerador.ArquivoFormatoXML;
  ASSERT_EQ(nfe.infNFe.ID.size(), 47u) << nfe.infNFe.ID;
  const std::string chave = nfe.infNFe.ID.substr(3);
  EXPECT_EQ(chave.substr(6, 14), "12ABC34501DE35");
  EXPECT_TRUE(ValidarChave(chave)) << chave;
  EXPECT_EQ(escritor.ObterNomeArquivo(), chave + "-nfe.xml");
  EXPECT_NE(xml.find("<CNPJ>12ABC34501DE35</CNPJ>"), std::string::npos);
  EXPECT_NE(xml.find("<CNPJ>AB12CD34EF5602</CNPJ>"), std::string::npos);
  EXPECT_TRUE(escritor.Gerador.ListaDeAlertas.empty()) << escritor.Gerador.ListaDeAlertas[0];
}

}  // namespace
}  // namespace balcao
