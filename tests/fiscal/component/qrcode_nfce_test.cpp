// The NFC-e QR-code text and consultation address, checked against a hash
// the test computes itself with OpenSSL over the documented input string.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cctype>
#include <string>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/QRCodeNFCe.h"
#include "fiscal/model/DFeException.h"
#include "support/AmbienteTeste.h"
#include "support/DocumentoTeste.h"

namespace balcao {
namespace {

using teste::PastaPrograma;

const std::string kCSC = "0123456789ABCDEF0123456789ABCDEF";
// 35 (SP), March 2024, CNPJ 06157250000116, model 65, series 1, number 101,
// emission type 1 (normal), code 20304050.
const std::string kChaveOnline = "35240306157250000116650010000001011203040503";
// The same with emission type 9 (offline contingency) at position 35.
const std::string kChaveOffline = "35240306157250000116650010000001019203040508";
const std::string kDigest = "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=";

std::string Sha1(const std::string& texto) {
  unsigned char d[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), d);
  static const char* const kHex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : d) {
    r += kHex[c >> 4];
    r += kHex[c & 15];
  }
  return r;
}

std::string Hex(const std::string& texto, bool minusculo) {
  const char* const digitos = minusculo ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : texto) {
    r += digitos[c >> 4];
    r += digitos[c & 15];
  }
  return r;
}

class QRCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { teste::ConfigurarComoLoja(c, pasta.Caminho()); }

  std::string QRCode(int cUF, const std::string& chave, const std::string& dest = "",
                     double versao = 4.00) {
    return c.GetURLQRCode(cUF, TTipoAmbiente::taHomologacao, chave, dest,
                          EncodeDateTime(2024, 3, 15, 10, 30, 0, 0), Currency::FromString("12.5"),
                          Currency::FromString("1.25"), kDigest, versao);
  }

  PastaPrograma pasta;
  TComponenteNFe c;
};

TEST_F(QRCodeTest, Versao200OnlineTemCincoCamposEHashDoTextoComOCSC) {
  const std::string base = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode";
  const std::string entrada = kChaveOnline + "|2|2|";
  EXPECT_EQ(QRCode(35, kChaveOnline), base + "?p=" + entrada + "1|" + Sha1(entrada + "1" + kCSC));
}

TEST_F(QRCodeTest, Versao200OfflineTemOitoCamposComDiaValorEDigestEmHexa) {
  struct Caso {
    int cUF;
    const char* base;
    bool minusculo;
  };
  const Caso casos[] = {
      {35, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode", true},
      {41, "http://www.fazenda.pr.gov.br/nfce/qrcode", true},
      {50, "http://www.dfe.ms.gov.br/nfce/qrcode", true},
      {43, "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.cUF);
    const std::string chave = std::to_string(k.cUF) + kChaveOffline.substr(2);
    const std::string entrada = chave + "|2|2|15|12.50|" + Hex(kDigest, k.minusculo) + "|";
    const std::string texto = QRCode(k.cUF, chave);
    const std::string esperado_fim = "?p=" + entrada + "1|" + Sha1(entrada + "1" + kCSC);
    ASSERT_GE(texto.size(), esperado_fim.size());
    EXPECT_EQ(texto.substr(texto.size() - esperado_fim.size()), esperado_fim);
    EXPECT_EQ(texto.find("?p="), texto.rfind("?p="));
  }
}

TEST_F(QRCodeTest, Versao100ComHexaMinusculoEmSPPRMSEIdComSeisDigitos) {
  struct Caso {
    int cUF;
    bool minusculo;
    const char* dest;
    const char* fuso;
  };
  const Caso casos[] = {{35, true, "12345678909", "-03:00"},
                        {41, true, "", "-03:00"},
                        {50, true, "", "-04:00"},
                        {43, false, "12345678909", "-03:00"},
                        {31, false, "", "-03:00"}};
  c.Configuracoes().Geral().VersaoQRCode = TVersaoQrCode::veqr100;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.cUF);
    const std::string chave = std::to_string(k.cUF) + kChaveOnline.substr(2);
    const std::string dest = k.dest;
    const std::string entrada =
        "chNFe=" + chave + "&nVersao=100&tpAmb=2" + (dest.empty() ? "" : "&cDest=" + dest) +
        "&dhEmi=" + Hex(std::string("2024-03-15T10:30:00") + k.fuso, k.minusculo) +
        "&vNF=12.50&vICMS=1.25&digVal=" + Hex(kDigest, k.minusculo) + "&cIdToken=";
    const std::string texto = QRCode(k.cUF, chave, dest);
    const std::string fim = entrada + "000001&cHashQRCode=" + Sha1(entrada + "000001" + kCSC);
    ASSERT_GE(texto.size(), fim.size());
    EXPECT_EQ(texto.substr(texto.size() - fim.size()), fim);
    EXPECT_EQ(texto.find("&cDest="), dest.empty() ? std::string::npos : texto.find("&cDest="));
  }
}

TEST_F(QRCodeTest, Layout310UsaVersao100ComAChaveSemVersao) {
  const std::string texto = QRCode(35, kChaveOnline, "", 3.10);
  EXPECT_EQ(texto.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?chNFe=", 0), 0u)
      << texto;
  EXPECT_NE(texto.find("&nVersao=100&"), std::string::npos);
}

TEST_F(QRCodeTest, CSCVazioERecusadoComMensagemClara) {
  c.Configuracoes().Geral().SetCSC("");
  try {
    QRCode(35, kChaveOnline);
    FAIL() << "sem exceção";
  } catch (const EDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("CSC não informado"), std::string::npos);
  }
}

TEST(MontarQRCodeNFCe, EnderecoQueJaTemMarcaPNaoRecebeOutra) {
  DadosQRCodeNFCe d;
  d.URLBase = "https://exemplo/qrcode?p=";
  d.ChaveNFe = kChaveOnline;
  d.TipoAmbiente = TTipoAmbiente::taProducao;
  d.IdCSC = "000012";
  d.CSC = kCSC;
  const std::string entrada = kChaveOnline + "|2|1|";
  EXPECT_EQ(MontarQRCodeNFCe(d),
            "https://exemplo/qrcode?p=" + entrada + "12|" + Sha1(entrada + "12" + kCSC));
}

TEST_F(QRCodeTest, EnderecoDeConsultaEVersaoEfetiva) {
  EXPECT_EQ(c.GetURLConsultaNFCe(35, TTipoAmbiente::taHomologacao, 4.00),
            "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr200, TVersaoDF::ve310),
            TVersaoQrCode::veqr000);
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr000, TVersaoDF::ve400),
            TVersaoQrCode::veqr100);
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr200, TVersaoDF::ve400),
            TVersaoQrCode::veqr200);
}

}  // namespace
}  // namespace balcao
