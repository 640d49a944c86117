// The security facade: settings, backend choice, digests, signatures, HMAC,
// the certificate's CNPJ check and the XML wrappers.
#include "fiscal/security/DFeSSL.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "fiscal/model/DFeException.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "support/Certificados.h"

namespace balcao {
namespace {

using teste::GerarCertificado;
using teste::GerarPFX;
using teste::OpcoesCertificado;

const std::string kSenha = "senha";

// Runs a call and gives the message of its EDFeException, or a marker when it did not throw. Other
// exception types pass through and fail the test.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDFeException& e) {
    return e.what();
  }
  return "(sem erro)";
}

// The loop variable is unsigned so that bytes from 80 up print as two digits; a negative char
// would widen to FFFFFFE7 and be cut to "FF" by the three-byte buffer.
std::string Hexa(const std::string& bytes) {
  std::string h;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    h += buf;
  }
  return h;
}

// Starts each test with the OpenSSL backend chosen and no certificate. Tests about a facade
// without a backend use plain TEST and make their own.
class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override { dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL); }

  // Hands a certificate with this CN to the facade (not loaded yet).
  teste::Certificado UsarCertificado(const std::string& cn) {
    OpcoesCertificado o;
    o.subject = {{"C", "BR"}, {"CN", cn}};
    auto c = GerarCertificado(o);
    dfe.SetDadosPFX(GerarPFX(c, kSenha));
    dfe.SetSenha(kSenha);
    // Returned so that a test can check results against the certificate's own public key, without
    // asking the facade.
    return c;
  }

  TDFeSSL dfe;
  teste::PastaTemporaria pasta;
};

// ---- settings ----

TEST_F(FacadeTest, NumeroSerieLimpoEComparadoComoDado) {
  // The file is written before the settings are touched, since the path is needed after the serial
  // number.
  const std::string arquivo = pasta.Gravar("c.pfx", [&] {
    OpcoesCertificado o;
    o.subject = {{"CN", "X"}};
    return GerarPFX(GerarCertificado(o), kSenha);
  }());
  // Blanks are removed and letters raised to upper case before the value is stored.
  dfe.SetNumeroSerie(" 0a 1b 2c ");
  EXPECT_EQ(dfe.NumeroSerie(), "0A1B2C");

  // A serial number is set that need not match this certificate; the file goes first, so the load
  // succeeds.
  dfe.SetArquivoPFX(arquivo);
  dfe.SetSenha(kSenha);
  dfe.CarregarCertificado();
  // The new value is compared with the stored one before it is cleaned. "0a1b2c" would be stored
  // as the same text, yet counts as a change and unloads the certificate.
  dfe.SetNumeroSerie("0A1B2C");  // the stored form: no change
  EXPECT_TRUE(dfe.CertificadoLido());
  dfe.SetNumeroSerie("0a1b2c");  // differs as given: a change
  EXPECT_FALSE(dfe.CertificadoLido());
  EXPECT_EQ(dfe.NumeroSerie(), "0A1B2C");
}

// Setters unload only on a real change: the same password keeps the certificate, while a new path
// drops both it and the data it came from.
TEST_F(FacadeTest, ArquivoPFXEsvaziaDadosPFXESenhaDescarrega) {
  UsarCertificado("EMPRESA");
  dfe.CarregarCertificado();
  dfe.SetSenha(kSenha);  // same password: stays loaded
  EXPECT_TRUE(dfe.CertificadoLido());
  EXPECT_EQ(dfe.Senha(), kSenha);

  // The file does not exist, which the setter does not mind; the path is looked at when loading.
  dfe.SetArquivoPFX(pasta.Caminho() + "/outro.pfx");
  EXPECT_EQ(dfe.DadosPFX(), "");
  EXPECT_FALSE(dfe.CertificadoLido());
}

// The class name reveals which backend each setting created. The Windows choices for cryptography
// and HTTP end up with the OpenSSL classes, so a configuration that names them keeps working here.
TEST(FacadeBackendsTest, EscolhaDasClasses) {
  struct Caso {
    // A case pairs the setter to call with the getter that reports the class, which lets one loop
    // cover three different enums.
    std::function<void(TDFeSSL&)> escolher;
    std::function<std::string(TDFeSSL&)> classe;
    const char* esperada;
  };
  // Each helper captures its enum value by copy, because the returned function runs later, in the
  // loop below.
  auto cripto = [](TSSLCryptLib l) { return [l](TDFeSSL& d) { d.SetSSLCryptLib(l); }; };
  auto http = [](TSSLHttpLib l) { return [l](TDFeSSL& d) { d.SetSSLHttpLib(l); }; };
  auto xml = [](TSSLXmlSignLib l) { return [l](TDFeSSL& d) { d.SetSSLXmlSignLib(l); }; };
  auto classeCripto = [](TDFeSSL& d) { return d.SSLCryptClass().ClassName(); };
  auto classeHttp = [](TDFeSSL& d) { return d.SSLHttpClass().ClassName(); };
  auto classeXml = [](TDFeSSL& d) { return d.SSLXmlSignClass().ClassName(); };
  const Caso casos[] = {
      {cripto(TSSLCryptLib::cryNone), classeCripto, "TDFeSSLCryptClass"},
      {cripto(TSSLCryptLib::cryOpenSSL), classeCripto, "TDFeOpenSSL"},
      {cripto(TSSLCryptLib::cryWinCrypt), classeCripto, "TDFeOpenSSL"},
      {cripto(TSSLCryptLib::cryCapicom), classeCripto, "TDFeOpenSSL"},
      {http(TSSLHttpLib::httpNone), classeHttp, "TDFeSSLHttpClass"},
      {http(TSSLHttpLib::httpOpenSSL), classeHttp, "TDFeHttpOpenSSL"},
      {http(TSSLHttpLib::httpWinHttp), classeHttp, "TDFeHttpOpenSSL"},
      {http(TSSLHttpLib::httpWinINet), classeHttp, "TDFeHttpOpenSSL"},
      {xml(TSSLXmlSignLib::xsNone), classeXml, "TDFeSSLXmlSignClass"},
  };
  for (const Caso& c : casos) {
    // A new facade per case, so no earlier choice can influence the result.
    TDFeSSL dfe;
    c.escolher(dfe);
    EXPECT_EQ(c.classe(dfe), c.esperada);
  }
}

TEST_F(FacadeTest, TrocarOBackendDescarregaEClearVoltaAoPadrao) {
  UsarCertificado("EMPRESA");
  dfe.CarregarCertificado();
  // This choice leads to the same OpenSSL class as before, but still creates the backend anew, and
  // the loaded certificate goes with the old one.
  dfe.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  EXPECT_FALSE(dfe.CertificadoLido());

  dfe.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  // Values unlike the defaults, so that the checks after Clear cannot pass by chance.
  dfe.TimeOut = 1;
  dfe.SSLType = TSSLType::LT_TLSv1_2;
  dfe.Clear();
  // Clear takes the backends back to none as well, so a caller has to choose them again before
  // using the facade.
  EXPECT_EQ(dfe.SSLCryptLib(), TSSLCryptLib::cryNone);
  EXPECT_EQ(dfe.SSLHttpClass().ClassName(), "TDFeSSLHttpClass");
  EXPECT_EQ(dfe.TimeOut, 5000);
  EXPECT_EQ(dfe.SSLType, TSSLType::LT_all);
  EXPECT_EQ(dfe.StoreName, "My");
  EXPECT_EQ(dfe.DadosPFX(), "");
  EXPECT_EQ(dfe.Senha(), "");
}

// No backend is chosen, so the calls reach the base classes, which refuse by naming the operation
// and their own class.
TEST(FacadeBackendsTest, MensagensDosBackendsBase) {
  TDFeSSL dfe;
  std::string msg;
  // A path that exists; with a missing one Validar would stop at its own schema check and never
  // reach the backend.
  const std::string esquema = std::string(BALCAO_SHARED_DIR) + "/schemas";
  // The wording differs from one base class to another and is compared in full.
  // VerificarAssinatura is reported under the name ValidarAssinatura.
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { dfe.CalcHash("abc", TSSLDgst::dgstSHA1); },
       "\"CalcHash\" não suportado em: TDFeSSLCryptClass"},
      {[&] { dfe.ValidarHash("abc", TSSLDgst::dgstSHA1, "x"); },
       "\"ValidarHash\" não suportado em: TDFeSSLCryptClass"},
      {[&] { dfe.CarregarCertificadoPublico("QUJD"); },
       "\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass"},
      {[&] {
         std::string corpo = "<a/>";
         // Points at the local machine, and the base class refuses without opening a connection.
         dfe.Enviar(corpo, "https://127.0.0.1:1/", "");
       },
       "Método \"Enviar\" não implementado em: TDFeSSLHttpClass"},
      {[&] { dfe.Assinar("<a/>", "a", "b"); }, "TDFeSSLXmlSignClass.Assinar, não implementado"},
      {[&] { dfe.Validar("<a/>", esquema, msg); },
       "\"Validar\" não suportado em: TDFeSSLXmlSignClass"},
      {[&] { dfe.VerificarAssinatura("<a/>", msg, "b"); },
       "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass"},
  };
  for (const auto& [chamada, esperada] : casos) EXPECT_EQ(Mensagem(chamada), esperada);
}

// ---- digests ----

TEST_F(FacadeTest, ResumosConhecidos) {
  struct Caso {
    TSSLDgst digest;
    const char* hexa;
  };
  // The published digests of the three bytes "abc". MD4 and RIPEMD-160 are among the older
  // algorithms that OpenSSL may keep in its legacy provider.
  for (const Caso& c : {
           Caso{TSSLDgst::dgstMD4, "A448017AAF21D8525FC10AE87AA6729D"},
           Caso{TSSLDgst::dgstMD5, "900150983CD24FB0D6963F7D28E17F72"},
           Caso{TSSLDgst::dgstRMD160, "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
           Caso{TSSLDgst::dgstSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
           Caso{TSSLDgst::dgstSHA256,
                "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
           Caso{TSSLDgst::dgstSHA512,
                "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
       }) {
    EXPECT_EQ(dfe.CalcHash("abc", c.digest), c.hexa) << DigestNome(c.digest);
  }
  // The same digest in Base64 is 44 characters with padding, for 32 bytes; without an output
  // argument CalcHash gives upper case hex.
  EXPECT_EQ(dfe.CalcHash("abc", TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64),
            "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  EXPECT_EQ(Hexa(dfe.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary)),
            "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// These algorithms exist in the enum but not in the library, so the lookup by name fails and the
// message carries the name that was looked up.
TEST_F(FacadeTest, DigestAusenteDaBiblioteca) {
  for (auto [digest, nome] :
       {std::pair{TSSLDgst::dgstMD2, "md2"}, std::pair{TSSLDgst::dgstSHA, "sha"}}) {
    // The digest is copied into a new variable because a lambda cannot portably capture a
    // structured binding.
    EXPECT_EQ(Mensagem([&, d = digest] { dfe.CalcHash("abc", d); }),
              std::string("Erro ao carregar Digest: ") + nome);
  }
}

TEST_F(FacadeTest, StreamGrandeEmBlocosEArquivo) {
  // Large enough to need several reads when the stream is taken in blocks.
  std::string dados(100000, '\0');
  // Since 31 is odd, the bytes run through all 256 values before they repeat. The zero bytes among
  // them would expose code that treats the data as a C string.
  for (std::size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>(i * 31 + 7);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(dados.data(), dados.size(), md, &n, EVP_sha256(), nullptr);
  // Computed in one call by OpenSSL, as a reference for both the stream and the file.
  const std::string esperado = Hexa(std::string(reinterpret_cast<char*>(md), n));

  std::istringstream s(dados);
  s.seekg(5000);  // the whole stream counts, wherever it stands
  EXPECT_EQ(dfe.CalcHash(&s, TSSLDgst::dgstSHA256), esperado);
  EXPECT_EQ(dfe.CalcHashArquivo(pasta.Gravar("dados.bin", dados), TSSLDgst::dgstSHA256), esperado);
}

TEST_F(FacadeTest, ErrosDeStream) {
  std::istringstream vazio("");
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { dfe.CalcHash(static_cast<std::istream*>(nullptr), TSSLDgst::dgstSHA1); },
       "Stream inválido"},
      {[&] { dfe.CalcHash(&vazio, TSSLDgst::dgstSHA1); }, "Stream vazio"},
      {[&] { dfe.CalcHash(std::string(), TSSLDgst::dgstSHA1); }, "Stream vazio"},
      {[&] { dfe.ValidarHash(static_cast<std::istream*>(nullptr), TSSLDgst::dgstSHA1, "x"); },
       "Stream inválido"},
      {[&] { dfe.ValidarHash(std::string(), TSSLDgst::dgstSHA1, "x"); }, "Stream vazio"},
      {[&] { dfe.ValidarHash("abc", TSSLDgst::dgstSHA1, ""); }, "Hash vazio"},
  };
  // A null stream, an empty one and an empty hash have messages of their own, and CalcHash and
  // ValidarHash share the first two.
  for (const auto& [chamada, esperada] : casos) EXPECT_EQ(Mensagem(chamada), esperada);
}

// A list of lines is hashed as its text: each line ends with CR LF.
TEST_F(FacadeTest, ListaDeLinhasComoTexto) {
  // The empty line in the middle matters: it still adds a CR LF to the hashed text.
  const std::vector<std::string> linhas = {"<a>", "", "ção"};
  const std::string texto = "<a>\r\n\r\nção\r\n";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(texto.data(), texto.size(), md, &n, EVP_sha256(), nullptr);
  const std::string resumo(reinterpret_cast<char*>(md), n);

  EXPECT_EQ(dfe.CalcHash(linhas, TSSLDgst::dgstSHA256), Hexa(resumo));
  EXPECT_TRUE(dfe.ValidarHash(linhas, TSSLDgst::dgstSHA256, resumo));
  // Leaving out the empty line changes the text by two bytes and so the digest.
  EXPECT_FALSE(
      dfe.ValidarHash(std::vector<std::string>{"<a>", "ção"}, TSSLDgst::dgstSHA256, resumo));
  // No lines give an empty text, refused like any other empty input.
  EXPECT_EQ(Mensagem([&] { dfe.CalcHash(std::vector<std::string>{}, TSSLDgst::dgstSHA1); }),
            "Stream vazio");
}

TEST_F(FacadeTest, ValidarHashSemAssinaturaAceitaResumoContido) {
  // Binary output, because without a signature ValidarHash looks for the raw digest bytes inside
  // the hash it is given, not for their hex form.
  const std::string resumo = dfe.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary);
  EXPECT_TRUE(dfe.ValidarHash("abc", TSSLDgst::dgstSHA1, resumo));
  EXPECT_TRUE(dfe.ValidarHash("abc", TSSLDgst::dgstSHA1, "prefixo" + resumo + "sufixo"));
  EXPECT_FALSE(dfe.ValidarHash("abd", TSSLDgst::dgstSHA1, "prefixo" + resumo + "sufixo"));
  // One byte short, the digest is no longer contained in full.
  EXPECT_FALSE(dfe.ValidarHash("abc", TSSLDgst::dgstSHA1, resumo.substr(1)));
}

// The signature is checked by OpenSSL itself first, so that signing and verifying cannot agree
// with each other on something wrong.
TEST_F(FacadeTest, AssinaturaRSAVerificadaPorFora) {
  auto cert = UsarCertificado("EMPRESA:11222333000181");
  const std::string dados = "<SignedInfo>conteúdo</SignedInfo>";
  // Signing loads the certificate when needed.
  const std::string assinatura =
      dfe.CalcHash(dados, TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true);
  EXPECT_TRUE(dfe.CertificadoLido());

  // Uses the public key of the generated certificate. The smart pointer frees the context when the
  // test ends.
  const EVP_MD_CTX_ptr ctx(EVP_MD_CTX_new());
  EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr,
                       X509_get0_pubkey(cert.cert.get()));
  // Success is exactly 1; a mismatch gives 0 and an error may give a negative value, so a test for
  // nonzero would not do.
  EXPECT_EQ(EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                             assinatura.size(),
                             reinterpret_cast<const unsigned char*>(dados.data()), dados.size()),
            1);

  // One extra space in the data or a different digest must make the verification fail, and do so
  // by returning false.
  EXPECT_TRUE(dfe.ValidarHash(dados, TSSLDgst::dgstSHA256, assinatura, true));
  EXPECT_FALSE(dfe.ValidarHash(dados + " ", TSSLDgst::dgstSHA256, assinatura, true));
  EXPECT_FALSE(dfe.ValidarHash(dados, TSSLDgst::dgstSHA1, assinatura, true));

  // Base64 output: one line, no trailing line break.
  const std::string b64 =
      dfe.CalcHash(dados, TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64, true);
  EXPECT_EQ(b64.find_first_of("\r\n "), std::string::npos);
  // Signing twice gives the same bytes because RSA with PKCS#1 v1.5 padding has no random part, so
  // a second signature can be compared with the first.
  EXPECT_EQ(b64, EncodeBase64(assinatura));
}

TEST_F(FacadeTest, AssinaturaVerificadaComCertificadoPublico) {
  auto cert = UsarCertificado("EMPRESA");
  const std::string assinatura =
      dfe.CalcHash("dados", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
  // A second facade that receives just the certificate, never the private key: verification must
  // work with that alone.
  TDFeSSL outro;
  outro.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  ASSERT_TRUE(outro.CarregarCertificadoPublico(EncodeBase64(teste::ParaDER(cert.cert.get()))));
  EXPECT_TRUE(outro.ValidarHash("dados", TSSLDgst::dgstSHA1, assinatura, true));
}

// ---- HMAC ----

TEST_F(FacadeTest, HMACIgualAoDaBiblioteca) {
  const std::string mensagem = "The quick brown fox jumps over the lazy dog";
  for (TSSLDgst d :
       {TSSLDgst::dgstMD5, TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
    // Around both block lengths: 64 and 128 bytes.
    for (std::size_t tamanho : {0u, 20u, 64u, 65u, 128u, 129u, 200u}) {
      // Keys up to the block length are padded with zeros and longer ones are hashed first. So 64
      // and 65 straddle the limit for MD5, SHA-1 and SHA-256, and 128 and 129 the one for SHA-512.
      std::string chave(tamanho, '\0');
      for (std::size_t i = 0; i < tamanho; ++i) chave[i] = static_cast<char>(i + 1);
      unsigned char md[EVP_MAX_MD_SIZE];
      unsigned int n = 0;
      // With a length of 0 the key pointer is still not null, which matters because OpenSSL gives
      // a null key a meaning of its own.
      HMAC(EVP_get_digestbyname(DigestNome(d).c_str()), chave.data(),
           static_cast<int>(chave.size()), reinterpret_cast<const unsigned char*>(mensagem.data()),
           mensagem.size(), md, &n);
      // CalcHMAC returns raw bytes; both sides are turned into hex so that a failure prints
      // readably.
      EXPECT_EQ(Hexa(dfe.CalcHMAC(mensagem, chave, d)),
                Hexa(std::string(reinterpret_cast<char*>(md), n)))
          << DigestNome(d) << " chave de " << tamanho;
    }
  }
  // RFC 4231, case 6: a 131-byte key with SHA-256.
  EXPECT_EQ(Hexa(dfe.CalcHMAC("Test Using Larger Than Block-Size Key - Hash Key First",
                              std::string(131, '\xAA'), TSSLDgst::dgstSHA256)),
            "60E431591EE0B67F0D8A26AACBF5B77F8E0BC6213728C5140546040F0EE37F54");
}

// ---- CNPJ of the certificate ----

TEST_F(FacadeTest, ValidarCNPJCertificado) {
  // The holder's number sits after the colon in the CN, and its first eight digits, 11222333,
  // identify the company.
  UsarCertificado("EMPRESA MODELO LTDA:11222333000181");
  // An empty second value means that no exception is expected. 11.222.333/0002-62 passes once its
  // punctuation is gone, as its first eight digits match; 11444777000161 is a valid CNPJ with
  // another root and is refused. 11222333000100 has the right root but wrong check digits, so the
  // number itself is checked as well.
  const std::pair<const char*, const char*> casos[] = {
      {"11222333000181", ""},
      {"11.222.333/0002-62", ""},  // another branch of the same company
      {"90483926086", ""},         // a CPF emitter: nothing to check
      {"", ""},
      {"11222333000100", "Erro CNPJ Documento: CNPJ inválido."},
      {"11444777000161", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
  };
  for (const auto& [documento, esperada] : casos) {
    std::string obtida;
    try {
      dfe.ValidarCNPJCertificado(documento);
    } catch (const EDFeException& e) {
      // Collects the message instead of failing at once, so the documents after a mismatch are
      // still tried.
      obtida = e.what();
    }
    EXPECT_EQ(obtida, esperada) << documento;
  }
}

TEST_F(FacadeTest, ValidarCNPJCertificadoDeUmaPessoaNaoCompara) {
  // The certificate carries a CPF, so there is no company root to compare with, and even the CNPJ
  // refused in the test above passes.
  UsarCertificado("JOSE DA SILVA:90483926086");
  EXPECT_NO_THROW(dfe.ValidarCNPJCertificado("11444777000161"));
}

// ---- XML wrappers ----

TEST_F(FacadeTest, AssinarComGanchoMantemADeclaracaoUTF8) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The input declares UTF-8, and the result must do so too, whatever the hook returns.
  const std::string entrada = decl + "<NFe><infNFe Id=\"NFe1\"/></NFe>";
  const std::string assinado = "<NFe><infNFe Id=\"NFe1\"/><Signature/></NFe>";
  struct Caso {
    std::string retorno;
    std::string esperado;
  };
  // The hook's answer comes without a declaration, with a different one, and with the right one.
  // All three must end up with a single UTF-8 declaration, neither missing nor doubled.
  for (const Caso& c :
       {Caso{assinado, decl + assinado},
        Caso{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + assinado, decl + assinado},
        Caso{decl + assinado, decl + assinado}}) {
    // Replaced in each pass, because it refers to the current case. It receives the XML just as
    // the caller gave it, declaration included.
    dfe.AntesDeAssinar = [&](const std::string& xml, const std::string& doc, const std::string& inf,
                             const std::string&, const std::string&, const std::string&,
                             const std::string&) {
      EXPECT_EQ(xml, entrada);
      EXPECT_EQ(doc, "NFe");
      EXPECT_EQ(inf, "infNFe");
      return c.retorno;
    };
    EXPECT_EQ(dfe.Assinar(entrada, "NFe", "infNFe"), c.esperado);
  }
  // A hook that gives the input back lets the XML backend sign.
  dfe.AntesDeAssinar = [](const std::string& xml, auto&&...) { return xml; };
  // The base XML class refuses to sign, so its message proves that the call went past the hook to
  // the backend.
  EXPECT_EQ(Mensagem([&] { dfe.Assinar(entrada, "NFe", "infNFe"); }),
            "TDFeSSLXmlSignClass.Assinar, não implementado");
}

// The schema is checked before the backend is asked. Otherwise both calls would give the backend's
// "não suportado" message, as no XML library is chosen here.
TEST_F(FacadeTest, ValidarExigeArquivoDeSchema) {
  std::string msg;
  EXPECT_EQ(Mensagem([&] { dfe.Validar("<a/>", "", msg); }), "Arquivo de Schema não especificado");
  const std::string ausente = pasta.Caminho() + "/nfe_v4.00.xsd";
  EXPECT_EQ(Mensagem([&] { dfe.Validar("<a/>", ausente, msg); }),
            "Arquivo \r\n" + ausente + "\r\nNão encontrado");
}

// The training guard: only the loopback interface passes, checked before
// anything leaves (the refused address is never contacted).
TEST_F(FacadeTest, SomenteLoopbackRecusaOutrosEnderecos) {
  const std::vector<std::pair<std::string, bool>> casos = {
      {"https://127.0.0.1:8443/ws/NFeStatusServico4.asmx", true},
      {"https://127.10.0.3/ws/x.asmx", true},
      {"https://localhost/ws/x.asmx", true},
      {"https://LOCALHOST:99", true},
      {"https://[::1]:4443/ws/x.asmx", true},
      {"https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx", false},
      {"https://127.0.0.1.exemplo.com/ws/x.asmx", false},
      {"https://usuario@127.0.0.1/ws/x.asmx", false},
      {"https://10.0.0.1/ws/x.asmx", false},
      {"https://[::2]/ws/x.asmx", false},
      {"127.0.0.1/ws/x.asmx", false},
      {"", false}};
  for (const auto& [url, loopback] : casos) EXPECT_EQ(EnderecoLoopback(url), loopback) << url;

  dfe.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  // Without this the send could stop for want of a certificate before the guard has its say.
  dfe.UseCertificateHTTP = false;
  dfe.SomenteLoopback = true;
  dfe.Clear();
  EXPECT_TRUE(dfe.SomenteLoopback) << "Clear keeps the guard";
  // Clear took the HTTP backend back to none, so it is chosen again; otherwise the base class
  // would answer instead of the guard.
  dfe.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  dfe.UseCertificateHTTP = false;
  std::string corpo = "<a/>";
  const std::string real = "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx";
  // The full message is compared, with the refused address in it, which shows that the guard and
  // not a connection error stopped the send.
  EXPECT_EQ(
      Mensagem([&] { dfe.Enviar(corpo, real, "acao", ""); }),
      "Envio recusado: " + real + " não é o simulador local, o único destino do modo treinamento");
}

}  // namespace
}  // namespace balcao
