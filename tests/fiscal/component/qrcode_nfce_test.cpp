// The NFC-e QR-code text and consultation address, checked against a hash
// the test computes itself with OpenSSL over the documented input string;
// the 3.00 offline signature made again here with the certificate's key and
// verified with its public key, and the texts put to the qrCode type of the
// authority's newer schema package by xmllint.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cctype>
#include <memory>
#include <string>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/QRCodeNFCe.h"
#include "fiscal/model/DFeException.h"
#include "support/AmbienteTeste.h"
#include "support/DocumentoTeste.h"
#include "tests/support/PacoteQRCode300.h"

namespace balcao {
namespace {

using teste::PastaPrograma;

// The expected hashes take this value as the last part of their input, so the shop configuration
// has to carry the same CSC. It shows up in the texts only through the hash.
const std::string kCSC = "0123456789ABCDEF0123456789ABCDEF";
// 35 (SP), March 2024, CNPJ 06157250000116, model 65, series 1, number 101,
// emission type 1 (normal), code 20304050.
const std::string kChaveOnline = "35240306157250000116650010000001011203040503";
// The same with emission type 9 (offline contingency) at position 35.
const std::string kChaveOffline = "35240306157250000116650010000001019203040508";
// Base64 of a 20-byte digest, 28 characters. The tests hex-encode these characters themselves, not
// the decoded bytes, so the field is 56 digits long and starts with 6e45 ("n", "E").
const std::string kDigest = "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=";

// Gives 40 uppercase hex digits, high nibble first: byte 0xAF becomes "AF". The case matters
// because the expected texts are compared character by character.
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

// Encodes the bytes of the text as they stand, two digits for each. The case is a parameter
// because the expected texts use lowercase for some states and uppercase for others.
std::string Hex(const std::string& texto, bool minusculo) {
  const char* const digitos = minusculo ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : texto) {
    r += digitos[c >> 4];
    r += digitos[c & 15];
  }
  return r;
}

// Fixture with a component configured as the shop. The tests reach the component through QRCode(),
// which fixes the date, values and digest, and build the expected text by hand from the same data.
class QRCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { teste::ConfigurarComoLoja(c, pasta.Caminho()); }

  // The fixed arguments decide the expected fields: test environment gives 2, March 15 gives day
  // 15, and 12.5 must come out as 12.50. The version is that of the document layout, not of the QR
  // code.
  std::string QRCode(int cUF, const std::string& chave, const std::string& dest = "",
                     double versao = 4.00) {
    return c.GetURLQRCode(cUF, TTipoAmbiente::taHomologacao, chave, dest,
                          EncodeDateTime(2024, 3, 15, 10, 30, 0, 0), Currency::FromString("12.5"),
                          Currency::FromString("1.25"), kDigest, versao);
  }

  // Declared before the component, so it is destroyed after it: the folder outlives the component
  // configured to use it.
  PastaPrograma pasta;
  TComponenteNFe c;
};

TEST_F(QRCodeTest, Versao200OnlineTemCincoCamposEHashDoTextoComOCSC) {
  const std::string base = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode";
  // Key, code version 2 and environment 2. The CSC id and the hash then make five fields. The hash
  // input is this text, the id and the CSC, with no bar between the last two.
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
    // Swaps the state in the first two digits and leaves the check digit as it was, so the case
    // relies on the key being put in the text without being validated. The 9 at position 35 is
    // untouched and keeps the document offline.
    const std::string chave = std::to_string(k.cUF) + kChaveOffline.substr(2);
    // Offline adds three fields after the environment: day of issue, total with two decimals and
    // the digest in hex. With the CSC id and the hash that makes eight.
    const std::string entrada = chave + "|2|2|15|12.50|" + Hex(kDigest, k.minusculo) + "|";
    const std::string texto = QRCode(k.cUF, chave);
    const std::string esperado_fim = "?p=" + entrada + "1|" + Sha1(entrada + "1" + kCSC);
    // Without this stop a text shorter than the expected ending would make the subtraction below
    // wrap around, and substr would throw instead of giving a readable failure.
    ASSERT_GE(texto.size(), esperado_fim.size());
    EXPECT_EQ(texto.substr(texto.size() - esperado_fim.size()), esperado_fim);
    // First and last occurrence are the same, so the marker was added exactly once.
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
  // State 50 is one hour behind the others, and the offset is part of the date text that gets
  // hex-encoded, so a wrong offset changes both dhEmi and the hash. State 31 stands for those
  // outside the lowercase group.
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
    // Everything from chNFe= to the token is hashed, with the CSC appended. An empty recipient
    // drops the whole cDest parameter rather than leaving it blank. The CSC id is padded to six
    // digits here, 000001, while version 2.00 writes it as 1.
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
  // rfind with position 0 can match only at the start, so this is a prefix test: the address must
  // be followed directly by the named parameters instead of p=.
  EXPECT_EQ(texto.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?chNFe=", 0), 0u)
      << texto;
  EXPECT_NE(texto.find("&nVersao=100&"), std::string::npos);
}

TEST_F(QRCodeTest, CSCVazioERecusadoComMensagemClara) {
  // The CSC set by the fixture is removed. Even the short online text needs it for its hash, so
  // the call has to throw rather than hash without it.
  c.Configuracoes().Geral().SetCSC("");
  try {
    QRCode(35, kChaveOnline);
    FAIL() << "sem exceção";
  } catch (const EDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("CSC não informado"), std::string::npos);
  }
}

// Calls the text builder directly, with no component or configuration. Only the online fields are
// filled in. The id 000012 must be written, and hashed, as 12.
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
  // The layout wins over the requested version in both directions: 3.10 brings 2.00 down to
  // veqr000, and 4.00 raises veqr000 to veqr100. A version that suits the layout is kept.
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr200, TVersaoDF::ve310),
            TVersaoQrCode::veqr000);
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr000, TVersaoDF::ve400),
            TVersaoQrCode::veqr100);
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr200, TVersaoDF::ve400),
            TVersaoQrCode::veqr200);
}

// ---- version 3.00 ----

// The key and certificate of the shop's PKCS#12, read here by OpenSSL.
struct ParDeChaves {
  ParDeChaves() {
    const std::string der = teste::LerArquivo(teste::kPfx);
    // d2i_PKCS12 advances the pointer it is given, so it gets this separate one. The bytes belong
    // to der, which must stay alive during the call.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(der.size()));
    if (p12 == nullptr || PKCS12_parse(p12, "minhasenha", &chave, &certificado, nullptr) != 1)
      throw std::runtime_error("PKCS#12 de teste ilegível");
    // The key and certificate from PKCS12_parse are objects of their own, so the container can go
    // while they stay until the destructor.
    PKCS12_free(p12);
  }
  ~ParDeChaves() {
    EVP_PKEY_free(chave);
    X509_free(certificado);
  }
  // The struct owns two raw OpenSSL pointers. A copy would free both a second time.
  ParDeChaves(const ParDeChaves&) = delete;
  ParDeChaves& operator=(const ParDeChaves&) = delete;

  // SHA-1 with RSA (PKCS#1 v1.5) of the bytes, in Base64.
  std::string Assinar(const std::string& dados) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t n = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, chave);
    // With no output buffer this call only reports the space needed. The second call signs and
    // sets n to the length actually written.
    EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()),
                   dados.size());
    std::string assinatura(n, '\0');
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                   reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
    // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock also writes a closing
    // NUL. For 256 bytes that is 4 * 86 + 1 = 345, and resize then cuts the text to the returned
    // 344.
    std::string b64(4 * ((n + 2) / 3) + 1, '\0');
    b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(b64.data()),
        reinterpret_cast<const unsigned char*>(assinatura.data()), static_cast<int>(n))));
    return b64;
  }

  // The Base64 signature checked with the certificate's public key.
  bool Confere(const std::string& dados, const std::string& b64) const {
    std::string bruto(b64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bruto.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    if (n <= 0) return false;
    std::size_t tamanho = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts padding as decoded zero bytes. A 344-character signature ending in
    // two "=" gives 258, and taking off one per "=" leaves the 256 real bytes, without which the
    // verification would fail.
    for (std::size_t i = b64.size(); i > 0 && b64[i - 1] == '='; --i) --tamanho;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, X509_get0_pubkey(certificado));
    // Only 1 means a match; 0 is a wrong signature and a negative value an error, so both count as
    // refused.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(bruto.data()),
                            tamanho, reinterpret_cast<const unsigned char*>(dados.data()),
                            dados.size()) == 1;
  }

  EVP_PKEY* chave = nullptr;
  X509* certificado = nullptr;
};

// xmllint's verdict on the text as infNFeSupl/qrCode: the element's own
// type, cut from the layout, in a schema of its own. Empty when accepted.
std::string ErroNoTipoQRCode(const std::string& texto, const std::string& pasta) {
  const std::string leiaute =
      teste::LerArquivo(teste::PastaPacoteQRCode300() + "/leiauteNFe_v4.00.xsd");
  // Searching for the closing tag from here finds the one of this element. If the opening tag is
  // missing, ini is npos and the second search fails too, which the next check covers.
  const auto ini = leiaute.find("<xs:element name=\"qrCode\">");
  const auto fim = leiaute.find("</xs:element>", ini);
  if (ini == std::string::npos || fim == std::string::npos) return "qrCode fora do leiaute";
  // The 13 is the length of "</xs:element>", so the cut includes the closing tag. The small schema
  // has no target namespace, which lets the test document use a plain qrCode element.
  teste::GravarArquivo(pasta + "qrcode.xsd",
                       "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" +
                           leiaute.substr(ini, fim + 13 - ini) + "</xs:schema>");
  // The text goes in without XML escaping. That suits the 3.00 form, whose fields are split by
  // bars; the ampersands of the 1.00 form would break the document.
  teste::GravarArquivo(pasta + "qrcode.xml", "<qrCode>" + texto + "</qrCode>");
  std::string saida;
  const int status = teste::Executar(
      "xmllint --noout --schema '" + pasta + "qrcode.xsd' '" + pasta + "qrcode.xml'", saida);
  return status == 0 ? std::string() : saida;
}

class QRCode300Test : public QRCodeTest {
 protected:
  void SetUp() override {
    // Must come first: it applies the shop configuration, and the lines after it override the
    // version and CSC settings.
    QRCodeTest::SetUp();
    c.Configuracoes().Geral().VersaoQRCode = TVersaoQrCode::veqr300;
    // No CSC: version 3.00 does without it.
    c.Configuracoes().Geral().SetCSC("");
    c.Configuracoes().Geral().SetIdCSC("");
  }
  std::string QRCode300(const std::string& chave, const std::string& dest, bool estrangeiro,
                        TTipoAmbiente ambiente = TTipoAmbiente::taHomologacao) {
    // Values picked to show formatting: day 5 must become 05 and 1234.5 must become 1234.50. At
    // 22:30 in UTC-3 it is already the 6th in UTC, so 05 also proves that the local day is used.
    return c.GetURLQRCode(35, ambiente, chave, dest, EncodeDateTime(2024, 3, 5, 22, 30, 0, 0),
                          Currency::FromString("1234.5"), Currency::FromString("1.25"), kDigest,
                          4.00, estrangeiro);
  }
  ParDeChaves chaves;
};

TEST_F(QRCode300Test, OnlineSoChaveVersaoEAmbienteSemCSC) {
  struct Caso {
    TTipoAmbiente ambiente;
    const char* esperado;
  };
  const Caso casos[] = {
      {TTipoAmbiente::taHomologacao,
       "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
       "35240306157250000116650010000001011203040503|3|2"},
      {TTipoAmbiente::taProducao,
       "https://www.nfce.fazenda.sp.gov.br/qrcode?p="
       "35240306157250000116650010000001011203040503|3|1"},
  };
  for (const Caso& k : casos) {
    // A recipient changes nothing online.
    const std::string texto = QRCode300(kChaveOnline, "52998224725", false, k.ambiente);
    EXPECT_EQ(texto, k.esperado);
    EXPECT_EQ(ErroNoTipoQRCode(texto, pasta.Caminho()), "");
  }
}

TEST_F(QRCode300Test, OfflineAssinadoComAChaveDoCertificadoPorDestinatario) {
  struct Caso {
    const char* nome;
    const char* dest;
    bool estrangeiro;
    const char* fim;   // parameters 6 and 7
    bool esquema010b;  // the package's cDest takes digits only
  };
  // Parameter 6 is 1 for a CNPJ, 2 for a CPF, 3 for a foreigner and empty with no recipient.
  // Parameter 7 is the document without punctuation but with its letters kept; a foreigner's
  // number is left out.
  const Caso casos[] = {
      {"CPF", "52998224725", false, "2|52998224725", true},
      {"CNPJ", "12345678000195", false, "1|12345678000195", true},
      {"CNPJ digitado", "12.345.678/0001-95", false, "1|12345678000195", true},
      {"CNPJ alfanumérico", "12ABC34501DE35", false, "1|12ABC34501DE35", false},
      {"estrangeiro", "AB1234567", true, "3|", true},
      {"sem destinatário", "", false, "|", true},
  };
  const std::string base = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=";
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // The signed data stops before the bar that introduces the signature. With no recipient it
    // ends in "1234.50||", as both empty parameters keep their places.
    const std::string dados = kChaveOffline + "|3|2|05|1234.50|" + k.fim;
    const std::string texto = QRCode300(kChaveOffline, k.dest, k.estrangeiro);
    // PKCS#1 v1.5 signatures are deterministic: the same key and data give the same bytes, so the
    // whole text can be compared with a signature made here.
    EXPECT_EQ(texto, base + dados + "|" + chaves.Assinar(dados));
    // Base64 has no bar, so the last one marks where the signature starts.
    const std::string assinatura = texto.substr(texto.rfind('|') + 1);
    EXPECT_TRUE(chaves.Confere(dados, assinatura)) << assinatura;
    // A 2048-bit key: 256 bytes, 344 Base64 characters, no line break.
    EXPECT_EQ(assinatura.size(), 344u);
    if (k.esquema010b) {
      EXPECT_EQ(ErroNoTipoQRCode(texto, pasta.Caminho()), "");
    }
  }
}

TEST_F(QRCode300Test, OutrasVersoesSeguemComOCSC) {
  // 2.00 asked for: the CSC is still required.
  c.Configuracoes().Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  // The fixture emptied the CSC, so going back to 2.00 has to throw even for an online key.
  EXPECT_THROW(QRCode300(kChaveOnline, "", false), EDFeException);
  // Layouts before 4.00 know no 3.00 code.
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr300, TVersaoDF::ve310),
            TVersaoQrCode::veqr000);
  EXPECT_EQ(c.AjustarVersaoQRCode(TVersaoQrCode::veqr300, TVersaoDF::ve400),
            TVersaoQrCode::veqr300);
}

}  // namespace
}  // namespace balcao
