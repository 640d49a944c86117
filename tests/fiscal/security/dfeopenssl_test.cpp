// Loading PKCS#12 certificates with OpenSSL and the data read from them.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "support/Certificados.h"
#include "tests/support/Causa.h"

namespace balcao {
namespace {

using teste::CifraPFX;
using teste::GerarCertificado;
using teste::GerarPFX;
using teste::OpcoesCertificado;

// The library's messages separate lines with CR LF whatever the platform, so the expected texts
// are built with it too.
const std::string kQuebra = "\r\n";
// Mixes letters, a digit, a sign and a space, so a password that was trimmed or filtered on its
// way to OpenSSL would no longer open the PKCS#12.
const std::string kSenha = "s3nh@ Teste";

// An ICP-Brasil style authority that issues the test certificates.
const teste::Certificado& Autoridade() {
  // Built on first use and kept until the program ends, so the tests share one key pair and
  // callers may hold the reference or its address.
  static const teste::Certificado ac = [] {
    OpcoesCertificado o;
    // The tests expect the authority name to be cut before " RFB": "AC TESTE RFB v5" is reported
    // as "AC TESTE".
    o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "AC TESTE RFB v5"}};
    o.autoridade = true;
    o.serialHexa = "77";
    return GerarCertificado(o);
  }();
  return ac;
}

// Works out the digest with OpenSSL directly, in upper case hex as the thumbprint is stored, so
// the expected value does not come from the code under test.
std::string Sha1Hexa(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha1(), nullptr);
  std::string hexa;
  // Two hex digits and the terminating zero.
  char buf[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", md[i]);
    hexa += buf;
  }
  return hexa;
}

// Gives each test a new facade and a new temporary folder. The backend has to be chosen first,
// because a facade without one answers the certificate calls with "não suportado".
class OpenSSLTest : public ::testing::Test {
 protected:
  void SetUp() override { dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL); }

  // Hands over the bytes and the password without loading. The load happens later, in
  // CarregarCertificado or at the first read of a certificate property.
  void UsarPFX(const std::string& pfx, const std::string& senha = kSenha) {
    dfe.SetDadosPFX(pfx);
    dfe.SetSenha(senha);
  }

  // Turns the outcome of a load into a text that can be compared. Just EDFeException is caught, so
  // an exception of another type still fails the test; a successful load gives a marker that no
  // expected message equals.
  std::string MensagemDeCarga() {
    try {
      dfe.CarregarCertificado();
    } catch (const EDFeException& e) {
      return e.what();
    }
    return "(carregou)";
  }

  TDFeSSL dfe;
  teste::PastaTemporaria pasta;
};

struct CasoTitular {
  const char* nome;
  const char* cn;
  const char* otherNameCNPJ;
  const char* otherNameTitular;
  const char* razaoSocial;
  const char* cnpj;
};

// Takes the parameter through WithParamInterface because OpenSSLTest already derives from
// ::testing::Test; TestWithParam would add a second Test base.
class TitularTest : public OpenSSLTest, public ::testing::WithParamInterface<CasoTitular> {};

// Builds a certificate from the case, passes it through a PKCS#12 and reads it back. The cases fix
// where the holder's number comes from: a valid number after the colon in the CN, else the CNPJ
// extension, else the CPF inside the holder data.
TEST_P(TitularTest, PreencheOsDadosDoCertificado) {
  const CasoTitular& c = GetParam();
  OpcoesCertificado o;
  o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "RFB e-CNPJ A1"}, {"CN", c.cn}};
  // The leading zero must survive the trip through the certificate's integer serial number, so the
  // reader has to write whole bytes: 0A, not A.
  o.serialHexa = "0A1B2C3D4E";
  o.otherNameCNPJ = c.otherNameCNPJ;
  o.otherNameTitular = c.otherNameTitular;
  // Issued by the authority, so the issuer name differs from the subject and a mix-up of the two
  // would show.
  auto cert = GerarCertificado(o, &Autoridade());
  UsarPFX(GerarPFX(cert, kSenha));

  // Reading any certificate property loads on demand.
  EXPECT_EQ(dfe.CertRazaoSocial(), c.razaoSocial);
  EXPECT_TRUE(dfe.CertificadoLido());
  EXPECT_EQ(dfe.CertCNPJ(), c.cnpj);
  // The name parts appear in the order in which they were encoded, joined by a comma and a space.
  EXPECT_EQ(dfe.CertSubjectName(), std::string("C=BR, O=ICP-Brasil, OU=RFB e-CNPJ A1, CN=") + c.cn);
  EXPECT_EQ(dfe.CertIssuerName(), "C=BR, O=ICP-Brasil, CN=AC TESTE RFB v5");
  EXPECT_EQ(dfe.CertCertificadora(), "AC TESTE");
  EXPECT_EQ(dfe.CertNumeroSerie(), "0A1B2C3D4E");
  EXPECT_EQ(dfe.CertTipo(), TSSLTipoCertificado::tpcDesconhecido);
  // Hash and Base64 are both compared with the DER of the generated certificate, not with
  // something the loader produced.
  const std::string der = teste::ParaDER(cert.cert.get());
  EXPECT_EQ(dfe.DadosCertificado().ThumbPrint, Sha1Hexa(der));
  std::string derLido;
  ASSERT_TRUE(DecodeBase64(dfe.DadosCertificado().DER64base, derLido));
  EXPECT_EQ(derLido, der);
  // The Base64 text is one unbroken line; decoding alone would not prove that, as a decoder may
  // skip line breaks.
  EXPECT_EQ(dfe.DadosCertificado().DER64base.find('\n'), std::string::npos);
}

// Holder data of 2.16.76.1.3.1: birth date (8), CPF (11), NIS (11), RG (15), issuer (6).
const char* const kTitular = "0102198090483926086000000000000000000000123456SSPSP ";

// In NumeroInvalidoNoCNUsaExtensao the CN number fails its check digits while both extensions are
// present, so the case also shows that the CNPJ extension goes before the holder's CPF. In
// CpfSoNosDadosDoTitular the CPF is found after the eight digits of the birth date: 01021980, then
// 90483926086. Blanks around an extension's CNPJ are dropped.
INSTANTIATE_TEST_SUITE_P(
    Casos, TitularTest,
    ::testing::Values(CasoTitular{"CnpjNoCN", "EMPRESA MODELO LTDA:11222333000181", "", "",
                                  "EMPRESA MODELO LTDA", "11222333000181"},
                      CasoTitular{"CnpjSoNaExtensao", "EMPRESA MODELO LTDA", "11222333000181", "",
                                  "EMPRESA MODELO LTDA", "11222333000181"},
                      CasoTitular{"CpfSoNosDadosDoTitular", "JOSE DA SILVA", "", kTitular,
                                  "JOSE DA SILVA", "90483926086"},
                      CasoTitular{"NumeroInvalidoNoCNUsaExtensao", "EMPRESA:11222333000100",
                                  "11222333000181", kTitular, "EMPRESA", "11222333000181"},
                      CasoTitular{"CnpjComBrancosNaExtensao", "EMPRESA", " 11222333000181  ", "",
                                  "EMPRESA", "11222333000181"},
                      CasoTitular{"SemNumeroAlgum", "EMPRESA", "", "", "EMPRESA", ""},
                      CasoTitular{"CnpjAlfanumericoNoCN", "LOJA:12ABC34501DE35", "", "", "LOJA",
                                  "12ABC34501DE35"},
                      CasoTitular{"CnpjAlfanumericoSoNaExtensao", "LOJA", "12ABC34501DE35", "",
                                  "LOJA", "12ABC34501DE35"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// X.509 writes dates as UTCTime, with a two-digit year, or as GeneralizedTime, with four digits.
// Both forms of 2029 must give the same moment.
TEST_F(OpenSSLTest, DataDeVencimentoEmUTCTimeEGeneralizedTime) {
  struct Caso {
    const char* notAfter;
    int ano;
  };
  // The two-digit years sit near the turning point: 49 reads as 2049 and 99 as 1999.
  for (const Caso& c :
       {Caso{"291231235959Z", 2029}, Caso{"20291231235959Z", 2029}, Caso{"491231235959Z", 2049},
        // Two-digit years 50 to 99 are of the last century.
        Caso{"991231235959Z", 1999}}) {
    OpcoesCertificado o;
    o.subject = {{"CN", "VENCIMENTO"}};
    o.notAfter = c.notAfter;
    // The same facade serves all passes, so new PFX data must drop the loaded certificate;
    // otherwise the second pass would still report the first date.
    UsarPFX(GerarPFX(GerarCertificado(o), kSenha));
    // The date is a floating point value, so the comparison allows for rounding in the last bits.
    EXPECT_DOUBLE_EQ(dfe.CertDataVenc(), EncodeDateTime(c.ano, 12, 31, 23, 59, 59, 0))
        << c.notAfter;
  }
}

// Files exported by older programs still use RC2-40 or triple DES. RC2 belongs to OpenSSL's legacy
// provider, so such a file opens only where that provider is available to the loader.
TEST_F(OpenSSLTest, CarregaPFXComCifrasAntigas) {
  for (CifraPFX cifra : {CifraPFX::Moderna, CifraPFX::RC2_40, CifraPFX::TripleDES}) {
    OpcoesCertificado o;
    o.subject = {{"CN", "EMPRESA LEGADA:11222333000181"}};
    o.serialHexa = "5A5A";
    UsarPFX(GerarPFX(GerarCertificado(o), kSenha, cifra));
    // Stops here on failure, since the property reads below would try the load again and throw
    // outside any check.
    ASSERT_NO_THROW(dfe.CarregarCertificado()) << static_cast<int>(cifra);
    EXPECT_EQ(dfe.CertNumeroSerie(), "5A5A");
    EXPECT_EQ(dfe.CertCNPJ(), "11222333000181");
  }
}

// Starts from a successful load, so the empty values at the end prove that the earlier certificate
// was cleared and not merely that nothing was ever read.
TEST_F(OpenSSLTest, SenhaErradaDeixaDescarregado) {
  OpcoesCertificado o;
  o.subject = {{"CN", "EMPRESA:11222333000181"}};
  const std::string pfx = GerarPFX(GerarCertificado(o), kSenha, CifraPFX::RC2_40);
  UsarPFX(pfx);
  dfe.CarregarCertificado();
  ASSERT_TRUE(dfe.CertificadoLido());

  dfe.SetSenha("errada");
  EXPECT_FALSE(dfe.CertificadoLido());  // a new password unloads
  const std::string mensagem = MensagemDeCarga();
  // The fixed text is compared without the reason OpenSSL adds, which is checked apart. A PKCS#12
  // carries a MAC keyed by the password, so a wrong password shows up as a MAC failure.
  EXPECT_EQ(teste::SemCausa(mensagem), "Erro ao ler informações do Certificado." + kQuebra +
                                           "Provavelmente a senha está errada");
  EXPECT_NE(teste::Causa(mensagem).find("mac verify failure"), std::string::npos) << mensagem;
  EXPECT_FALSE(dfe.CertificadoLido());
  // Reads the backend's data directly; the facade's own properties load on demand and would throw
  // again with the wrong password.
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().NumeroSerie, "");
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().SubjectName(), "");
}

// The steps build on one another: nothing set, then a serial number alone, a missing file, an
// empty file, and finally data that is no PKCS#12. The serial number stays set throughout, so the
// later messages also show that a file or data goes before it.
TEST_F(OpenSSLTest, MensagensDeCarga) {
  const std::string utilize = kQuebra + "Utilize \"ArquivoPFX\" ou \"DadosPFX\"";
  EXPECT_EQ(MensagemDeCarga(), "Certificado não informado." + utilize);

  dfe.SetNumeroSerie("0A1B");
  EXPECT_EQ(MensagemDeCarga(),
            "TDFeOpenSSL não suporta carga de Certificado pelo número de série." + utilize);

  const std::string ausente = pasta.Caminho() + "/nao-existe.pfx";
  dfe.SetArquivoPFX(ausente);
  EXPECT_EQ(MensagemDeCarga(), "Arquivo: " + ausente + " não encontrado, e DadosPFX não informado");

  // The file exists but has no bytes, which gives a message of its own rather than the hint about
  // the password.
  dfe.SetArquivoPFX(pasta.Gravar("vazio.pfx", ""));
  EXPECT_EQ(MensagemDeCarga(), "Erro ao Carregar Certificado");

  // The path has to be emptied first, because an existing file wins over DadosPFX, and the data
  // set after it, because setting the path empties the data.
  dfe.SetArquivoPFX("");
  dfe.SetDadosPFX("isto nao e um PKCS#12");
  EXPECT_EQ(teste::SemCausa(MensagemDeCarga()), "Erro ao ler informações do Certificado." +
                                                    kQuebra + "Provavelmente a senha está errada");
}

// A damaged certificate file does not read as a wrong password only: the
// message keeps OpenSSL's reason, which is not the password's.
TEST_F(OpenSSLTest, ArquivoDanificadoTrazACausaDaBiblioteca) {
  OpcoesCertificado o;
  o.subject = {{"CN", "EMPRESA:11222333000181"}};
  // The password given later is the right one, so whatever goes wrong comes from the damage to the
  // bytes.
  const std::string pfx = GerarPFX(GerarCertificado(o), kSenha);
  struct Caso {
    const char* nome;
    std::string dados;
  };
  // Cut in half, the structure ends early; without its first 16 bytes it has lost its outer
  // header; the last one is plain text. None of them can be parsed far enough for the MAC to be
  // compared.
  const Caso casos[] = {
      {"cortado ao meio", pfx.substr(0, pfx.size() / 2)},
      {"sem os primeiros bytes", pfx.substr(16)},
      {"texto qualquer", "isto nao e um PKCS#12"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    UsarPFX(c.dados);
    const std::string mensagem = MensagemDeCarga();
    EXPECT_EQ(teste::SemCausa(mensagem), "Erro ao ler informações do Certificado." + kQuebra +
                                             "Provavelmente a senha está errada");
    const std::string causa = teste::Causa(mensagem);
    // A reason must be present and must not be the MAC failure, which is how a reader of the
    // message tells a damaged file from a mistyped password.
    EXPECT_NE(causa, "");
    EXPECT_EQ(causa.find("mac verify failure"), std::string::npos) << causa;
    EXPECT_FALSE(dfe.CertificadoLido());
  }
}

// Two certificates with different serial numbers show which source was used.
TEST_F(OpenSSLTest, ArquivoExistenteVenceDadosPFX) {
  OpcoesCertificado a, b;
  a.subject = {{"CN", "DO ARQUIVO"}};
  a.serialHexa = "AA";
  b.subject = {{"CN", "DOS DADOS"}};
  b.serialHexa = "BB";
  const std::string pfxArquivo = GerarPFX(GerarCertificado(a), kSenha);
  dfe.SetSenha(kSenha);
  dfe.SetArquivoPFX(pasta.Gravar("a.pfx", pfxArquivo));
  // Set after the path on purpose: SetArquivoPFX empties DadosPFX, so in the other order there
  // would be no competing data.
  dfe.SetDadosPFX(GerarPFX(GerarCertificado(b), kSenha));
  dfe.CarregarCertificado();
  EXPECT_EQ(dfe.CertNumeroSerie(), "AA");
  // Loading replaced the data given by hand with the bytes of the file.
  EXPECT_EQ(dfe.DadosPFX(), pfxArquivo);
}

// The counterpart of the test above: a path that leads to no file is passed over without an error
// as long as DadosPFX holds something.
TEST_F(OpenSSLTest, ArquivoAusenteUsaDadosPFX) {
  OpcoesCertificado b;
  b.subject = {{"CN", "DOS DADOS"}};
  b.serialHexa = "BB";
  dfe.SetSenha(kSenha);
  dfe.SetArquivoPFX(pasta.Caminho() + "/ausente.pfx");
  dfe.SetDadosPFX(GerarPFX(GerarCertificado(b), kSenha));
  dfe.CarregarCertificado();
  EXPECT_EQ(dfe.CertNumeroSerie(), "BB");
}

// A public certificate is plain DER in Base64, with neither password nor private key, and fills
// the same data fields as a PKCS#12.
TEST_F(OpenSSLTest, CertificadoPublico) {
  OpcoesCertificado o;
  o.subject = {{"CN", "PUBLICO:11222333000181"}};
  o.serialHexa = "0C";
  auto cert = GerarCertificado(o);
  EXPECT_TRUE(dfe.CarregarCertificadoPublico(EncodeBase64(teste::ParaDER(cert.cert.get()))));
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().NumeroSerie, "0C");
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().CNPJ, "11222333000181");

  // Unreadable input is reported by the return value, not by an exception.
  EXPECT_FALSE(dfe.CarregarCertificadoPublico(""));
  EXPECT_FALSE(dfe.CarregarCertificadoPublico("bm8gY2VydGlmaWNhdGU="));  // "no certificate"
  // A refused certificate leaves the data empty; serial 0C from the first call must not linger.
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().NumeroSerie, "");
}

// There is no platform handle on this platform, but asking for it loads the
// certificate as the signing backends expect.
TEST_F(OpenSSLTest, CertContextWinApiCarregaOCertificado) {
  try {
    dfe.CertContextWinApi();
    ADD_FAILURE() << "sem certificado, devia falhar";
  } catch (const EDFeException& e) {
    // Compares the beginning alone, since a hint about the properties to use follows the first
    // line. rfind from position 0 can match nowhere else.
    EXPECT_EQ(std::string(e.what()).rfind("Certificado não informado.", 0), 0u);
  }

  OpcoesCertificado o;
  o.subject = {{"CN", "EMPRESA:11222333000181"}};
  UsarPFX(GerarPFX(GerarCertificado(o), kSenha));
  ASSERT_FALSE(dfe.CertificadoLido());
  // The null result is the normal answer here; the effect to check is the load it caused, seen in
  // the next two lines.
  EXPECT_EQ(dfe.CertContextWinApi(), nullptr);
  EXPECT_TRUE(dfe.CertificadoLido());
  EXPECT_EQ(dfe.SSLCryptClass().DadosCertificado().CNPJ, "11222333000181");
}

// The backend works from files and data and has no certificate store to browse, so both store
// operations must fail with a message that names them.
TEST_F(OpenSSLTest, SemRepositorioDeCertificados) {
  for (auto [operacao, chamada] :
       {std::pair<std::string, std::function<void()>>{"SelecionarCertificado",
                                                      [&] { dfe.SelecionarCertificado(); }},
        {"LerCertificadosStore", [&] { dfe.LerCertificadosStore(); }}}) {
    try {
      chamada();
      ADD_FAILURE() << operacao;
    } catch (const EDFeException& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + operacao + "\" não suportado em: TDFeOpenSSL");
    }
  }
}

// Certificates made by other programs, as they come.
struct CasoFixture {
  const char* arquivo;
  const char* senha;
  const char* numeroSerie;
  // Upper case hex of the SHA-1 of the DER, the form that Sha1Hexa produces.
  const char* thumbPrint;
  const char* razaoSocial;
  const char* cnpj;
  const char* certificadora;
  // Expiry in UTC, passed to EncodeDateTime with zero milliseconds.
  int ano, mes, dia, hora, minuto, segundo;
};

class FixtureTest : public OpenSSLTest, public ::testing::WithParamInterface<CasoFixture> {};

// The expected values are constants, so this test does not lean on the generator that the other
// tests use to make their certificates.
TEST_P(FixtureTest, LeOsDados) {
  const CasoFixture& c = GetParam();
  dfe.SetArquivoPFX(std::string(BALCAO_SHARED_DIR) + "/fixtures/certs/" + c.arquivo);
  dfe.SetSenha(c.senha);
  // Loads explicitly, so that a failure shows up here and not inside the first property read.
  dfe.CarregarCertificado();
  EXPECT_EQ(dfe.CertNumeroSerie(), c.numeroSerie);
  EXPECT_EQ(dfe.DadosCertificado().ThumbPrint, c.thumbPrint);
  EXPECT_EQ(dfe.CertRazaoSocial(), c.razaoSocial);
  EXPECT_EQ(dfe.CertCNPJ(), c.cnpj);
  EXPECT_EQ(dfe.CertCertificadora(), c.certificadora);
  EXPECT_DOUBLE_EQ(dfe.CertDataVenc(),
                   EncodeDateTime(c.ano, c.mes, c.dia, c.hora, c.minuto, c.segundo, 0));
}

// The first certificate expired in 2010 and must still load: reading a certificate does not judge
// its validity period. Where an authority's name has no " RFB" in it, the whole CN is kept.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureTest,
    ::testing::Values(CasoFixture{"novo_expired_certificate.pfx", "associacao", "313838",
                                  "DF46FA6245FA8DE38C86123D0CFFBAF6DFFBE326",
                                  "NFe - Associacao NF-e", "99999090910270",
                                  "NFe - AC Intermediaria 1", 2010, 10, 2, 17, 7, 3},
                      // The CN holds a formatted number without a colon, and the CNPJ is an
                      // ICP-Brasil extension of its own rather than an other-name.
                      CasoFixture{"cert_cnpj_06157250000116_senha_minhasenha.pfx", "minhasenha",
                                  "1082E117E4D7811FCA45E4EDA0D757DD498C3F85",
                                  "2C509A1B7F68FA8AACE7BA2A5BFD799589E391EF", "06.157.250/0001-16",
                                  "06157250000116", "06.157.250/0001-16", 2034, 6, 5, 14, 56, 44},
                      // A person's certificate: no CNPJ anywhere.
                      CasoFixture{"cert_cpf_90483926086_minhasenha.pfx", "minhasenha",
                                  "1E08CBB1DB8CF169478AF794911A0A8A967593E7",
                                  "A5D8460D2ECDB7B8C422C96D3577297FD2E01A3B", "904.839.260-86", "",
                                  "904.839.260-86", 2034, 6, 3, 21, 37, 13}));

}  // namespace
}  // namespace balcao
