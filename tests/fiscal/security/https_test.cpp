// HTTPS sends with the client certificate against a TLS server on loopback.
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "fiscal/model/DFeException.h"
#include "fiscal/security/DFeHttpOpenSSL.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/DFeSendThread.h"
#include "support/Certificados.h"
#include "support/ProxyTeste.h"
#include "support/ServidorTLS.h"

namespace balcao {
namespace {

using teste::ConfigServidor;
using teste::GerarCertificado;
using teste::OpcoesCertificado;
using teste::ServidorTLS;
using Relogio = std::chrono::steady_clock;

// The same password encrypts the PFX in Certificados() and is handed to the facade in SetUp(), so
// both places have to use this constant.
const std::string kSenha = "senha do cliente";

// The root signs the server certificate, while the client certificate is self-signed. The client
// therefore trusts the server through a root folder, and the server is given the exact client
// certificate to trust.
struct Ambiente {
  teste::Certificado raiz, servidor, cliente;
  std::string pfxCliente;
};

// Built on first use and kept for the whole process, because key generation is slow. Pointers
// taken from it, as Config() does, stay valid for every test.
const Ambiente& Certificados() {
  static const Ambiente a = [] {
    Ambiente r;
    OpcoesCertificado o;
    o.subject = {{"C", "BR"}, {"O", "Autoridade de Teste"}, {"CN", "Raiz de Teste"}};
    o.autoridade = true;
    o.serialHexa = "10";
    r.raiz = GerarCertificado(o);
    // Resetting the options keeps the root's autoridade flag and its subject out of the next
    // certificate.
    o = {};
    o.subject = {{"C", "BR"}, {"CN", "127.0.0.1"}};
    // The tests reach the server by address, and matching an IP address looks for an address entry
    // in the subject alternative name, so the CN alone would not do.
    o.ipSAN = "127.0.0.1";
    o.serialHexa = "11";
    r.servidor = GerarCertificado(o, &r.raiz);
    o = {};
    o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "LOJA TESTE LTDA:11222333000181"}};
    o.serialHexa = "12";
    r.cliente = GerarCertificado(o);
    // RC2-40 is among the ciphers OpenSSL 3 moved to its legacy provider, so every test that loads
    // this PFX also exercises that path.
    r.pfxCliente = teste::GerarPFX(r.cliente, kSenha, teste::CifraPFX::RC2_40);
    return r;
  }();
  return a;
}

// googletest builds a new fixture for each test, so changes to dfe do not leak between tests.
// Within one test they add up from one loop pass to the next.
class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Ambiente& a = Certificados();
    pasta.Gravar("raiz.pem", teste::ParaPEM(a.raiz.cert.get()));
    dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    dfe.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    dfe.SetDadosPFX(a.pfxCliente);
    dfe.SetSenha(kSenha);
    dfe.PastaCertificadosRaiz = pasta.Caminho();
    dfe.TimeOut = 5000;
  }

  // Holds bare pointers into Certificados(), which outlives any server. Tests change the returned
  // copy before they start the server.
  ConfigServidor Config() {
    ConfigServidor c;
    c.servidor = &Certificados().servidor;
    c.clientesConfiaveis = {Certificados().cliente.cert.get()};
    return c;
  }

  // An empty mime leaves the facade's default content type, which the first test expects to be
  // application/soap+xml.
  std::string Enviar(ServidorTLS& servidor, const std::string& mime = "") {
    std::string corpo = "<soap:Envelope>consulta</soap:Envelope>";
    return dfe.Enviar(corpo, servidor.URL(), "http://www.portalfiscal.inf.br/nfe/wsdl/Teste", mime);
  }

  // Turns the outcome into text so that tests can compare whole messages. Only EDFeException is
  // caught; any other exception leaves the helper. A send that succeeds gives "(sem erro)", which
  // no expected error text matches.
  std::string Falha(ServidorTLS& servidor) {
    try {
      Enviar(servidor);
    } catch (const EDFeException& e) {
      return e.what();
    }
    return "(sem erro)";
  }

  TDFeSSL dfe;
  teste::PastaTemporaria pasta;
};

// Both 200 and 202 have to count as success, with the body returned unchanged and the internal
// code left at 0.
TEST_F(HttpsTest, SucessoComCertificadoDoCliente) {
  for (int status : {200, 202}) {
    ConfigServidor c = Config();
    c.status = status;
    c.corpo = "<retorno status=\"" + std::to_string(status) + "\"/>";
    ServidorTLS servidor(c);
    EXPECT_EQ(Enviar(servidor), c.corpo);
    EXPECT_EQ(dfe.HTTPResultCode(), status);
    EXPECT_EQ(dfe.InternalErrorCode(), 0);
    EXPECT_NE(servidor.SubjectDoCliente().find("CN=LOJA TESTE LTDA:11222333000181"),
              std::string::npos);
    const std::string req = servidor.UltimaRequisicao();
    // rfind with position 0 can only match at the start, so a result of 0 means "begins with". The
    // other tests use the same idiom on messages.
    EXPECT_EQ(req.rfind("POST /ws HTTP/1.1\r\n", 0), 0u) << req;
    EXPECT_NE(req.find("\r\nHost: 127.0.0.1\r\n"), std::string::npos) << req;
    EXPECT_NE(req.find("\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"),
              std::string::npos)
        << req;
    EXPECT_NE(req.find("\r\nSOAPAction: \"http://www.portalfiscal.inf.br/nfe/wsdl/Teste\"\r\n"),
              std::string::npos)
        << req;
    // The blank line ends the headers, so this also proves that the body follows directly and is
    // sent as given.
    EXPECT_NE(req.find("\r\n\r\n<soap:Envelope>consulta</soap:Envelope>"), std::string::npos);
  }
}

// Sends of one facade to the same server share one connection (one TLS
// handshake); when the server has dropped it between sends, the next send
// opens a new one without the caller seeing anything.
TEST_F(HttpsTest, ConexaoMantidaEntreEnviosEReabertaQuandoCai) {
  ConfigServidor c = Config();
  // Two answers per connection make four sends use exactly two connections: sends 1 and 2 share
  // the first, sends 3 and 4 the second.
  c.respostasPorConexao = 2;
  ServidorTLS servidor(c);
  // The reference form of dynamic_cast throws std::bad_cast if the facade's backend is not the
  // OpenSSL one, so a wrong choice of library ends the test here.
  auto& http = dynamic_cast<TDFeHttpOpenSSL&>(dfe.SSLHttpClass());
  // The count is compared as a difference, so connections opened before this point do not matter.
  const long abertasAntes = http.ConexoesAbertas();
  struct Passo {
    int aceitas;   // by the server, after the send
    long abertas;  // by the client
  };
  // The server drops the connection after the second and the fourth answer.
  for (const Passo passo : {Passo{1, 1}, Passo{1, 1}, Passo{2, 2}, Passo{2, 2}}) {
    // A dropped connection is closed before the next send starts.
    const auto limite = Relogio::now() + std::chrono::seconds(5);
    // Waits for as many drops as the step needs: 1 - 1 = 0 for the first two sends, so no wait,
    // and 2 - 1 = 1 for the last two. If the drop never comes, the loop ends after 5 s and the
    // checks below decide.
    while (servidor.ConexoesDerrubadas() < (passo.aceitas - 1) && Relogio::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Enviar(servidor), c.corpo);
    EXPECT_EQ(dfe.HTTPResultCode(), 200);
    EXPECT_EQ(servidor.ConexoesAceitas(), passo.aceitas);
    EXPECT_EQ(http.ConexoesAbertas() - abertasAntes, passo.abertas);
  }
}

TEST_F(HttpsTest, TipoDeConteudoInformado) {
  ServidorTLS servidor(Config());
  Enviar(servidor, "text/xml; charset=utf-8");
  EXPECT_NE(servidor.UltimaRequisicao().find("\r\nContent-Type: text/xml; charset=utf-8\r\n"),
            std::string::npos);
}

// The exchange itself worked, so the internal code is 0 and only the HTTP status reports the
// failure. The whole text is compared, which also shows that the fault body is not part of the
// message.
TEST_F(HttpsTest, Status500EhErroHTTP) {
  ConfigServidor c = Config();
  c.status = 500;
  c.corpo = "<soap:Fault/>";
  ServidorTLS servidor(c);
  EXPECT_EQ(Falha(servidor),
            "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + servidor.URL() + "\r\n");
  EXPECT_EQ(dfe.HTTPResultCode(), 500);
}

// The refusal may reach the client during the handshake or only when it reads the answer, as TLS
// 1.3 lets the client finish first. The test therefore asks for some nonzero internal code and
// names none.
TEST_F(HttpsTest, SemCertificadoDoClienteOServidorRecusa) {
  dfe.UseCertificateHTTP = false;
  ServidorTLS servidor(Config());
  const std::string msg = Falha(servidor);
  EXPECT_EQ(msg.find("Erro HTTP: 200"), std::string::npos) << msg;
  EXPECT_NE(msg.rfind("Erro Interno: ", 0), std::string::npos) << msg;
  EXPECT_NE(dfe.InternalErrorCode(), 0);
}

// A server is accepted only if its root is in the configured folder, as PEM or DER. With no
// folder, or a folder without the root, the send ends with internal code 60 and HTTP status 0.
TEST_F(HttpsTest, ServidorForaDasRaizesConfiaveis) {
  struct Caso {
    const char* nome;
    std::function<std::string()> pastaRaizes;
    bool aceita;
  };
  teste::PastaTemporaria vazia, comDER;
  comDER.Gravar("raiz.cer", teste::ParaDER(Certificados().raiz.cert.get()));
  const Caso casos[] = {
      {"sem pasta", [] { return std::string(); }, false},
      {"pasta sem a raiz", [&] { return vazia.Caminho(); }, false},
      {"raiz em PEM", [&] { return pasta.Caminho(); }, true},
      {"raiz em DER", [&] { return comDER.Caminho(); }, true},
  };
  for (const Caso& c : casos) {
    // A new server for each case forces a new handshake, which is where trust is decided. A
    // connection kept from an accepted case would skip that check.
    ServidorTLS servidor(Config());
    dfe.PastaCertificadosRaiz = c.pastaRaizes();
    if (c.aceita) {
      EXPECT_NO_THROW(Enviar(servidor)) << c.nome;
    } else {
      const std::string msg = Falha(servidor);
      // Only the start is compared, because further detail may follow the URL line.
      EXPECT_EQ(msg.rfind("Erro Interno: 60\r\nErro HTTP: 0\r\nURL: " + servidor.URL() + "\r\n", 0),
                0u)
          << c.nome << ": " << msg;
    }
  }
}

// The folder is read again only when its content has changed, and a removed root stops being
// trusted. The steps build on each other, so their order matters: the root added in the third step
// is still there in the fifth, and TimeOutPorThread stays on for the last.
TEST_F(HttpsTest, PastaDeRaizesRelidaSoQuandoMuda) {
  teste::PastaTemporaria raizes;
  // The folder starts with a file that holds no certificate, so the first send reads it once and
  // still trusts nothing extra.
  raizes.Gravar("leia-me.txt", "sem certificados");
  const std::string pem = teste::ParaPEM(Certificados().raiz.cert.get());
  struct Passo {
    const char* nome;
    std::function<void()> mudar;
    bool aceita;
    int leituras;  // reads of the folder this send causes
  };
  const Passo passos[] = {
      {"primeiro envio", [] {}, false, 1},
      {"pasta igual", [] {}, false, 0},
      {"raiz acrescentada", [&] { raizes.Gravar("raiz.pem", pem); }, true, 1},
      {"pasta igual com a raiz", [] {}, true, 0},
      {"outro objeto de envio (thread)", [&] { dfe.TimeOutPorThread = true; }, true, 0},
      {"raiz removida",
       [&] { std::filesystem::remove(std::filesystem::path(raizes.Caminho()) / "raiz.pem"); },
       false, 1},
  };
  dfe.PastaCertificadosRaiz = raizes.Caminho();
  for (const Passo& p : passos) {
    p.mudar();
    ServidorTLS servidor(Config());
    // The counter belongs to the class, not to one sending object. That is why the step which
    // sends through another object can show that it reuses what was already read.
    const int antes = TDFeHttpOpenSSL::LeiturasDeRaizesExtras();
    const std::string msg = Falha(servidor);
    EXPECT_EQ(TDFeHttpOpenSSL::LeiturasDeRaizesExtras() - antes, p.leituras) << p.nome;
    if (p.aceita) {
      EXPECT_EQ(msg, "(sem erro)") << p.nome;
    } else {
      EXPECT_NE(msg.find("Erro Interno: 60"), std::string::npos) << p.nome << ": " << msg;
    }
  }
}

TEST_F(HttpsTest, VersaoDeTLS) {
  struct Caso {
    TSSLType cliente;
    int servidorMin, servidorMax;
    bool aceita;
  };
  // LT_all reaches a server that speaks only TLS 1.3. LT_TLSv1_2 does not offer 1.3, so the last
  // pair has no version in common and the handshake fails with internal code 35.
  for (const Caso& c : {Caso{TSSLType::LT_TLSv1_2, TLS1_2_VERSION, TLS1_2_VERSION, true},
                        Caso{TSSLType::LT_all, TLS1_3_VERSION, TLS1_3_VERSION, true},
                        Caso{TSSLType::LT_TLSv1_2, TLS1_3_VERSION, TLS1_3_VERSION, false}}) {
    ConfigServidor cfg = Config();
    cfg.versaoMinima = c.servidorMin;
    cfg.versaoMaxima = c.servidorMax;
    ServidorTLS servidor(cfg);
    dfe.SSLType = c.cliente;
    if (c.aceita) {
      EXPECT_NO_THROW(Enviar(servidor)) << SSLTypeToStr(c.cliente);
    } else {
      EXPECT_NE(Falha(servidor).rfind("Erro Interno: 35\r\nErro HTTP: 0", 0), std::string::npos);
    }
  }
}

// These protocols are refused with a message of their own, without the usual "Erro Interno" lines.
// The text starts with the version of the linked OpenSSL, so the expected value is built at run
// time. The server is running, so an unreachable host cannot be the cause.
TEST_F(HttpsTest, ProtocoloIndisponivel) {
  ServidorTLS servidor(Config());
  for (TSSLType tipo : {TSSLType::LT_SSLv2, TSSLType::LT_SSLv3, TSSLType::LT_SSHv2}) {
    dfe.SSLType = tipo;
    EXPECT_EQ(Falha(servidor), std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta " +
                                   SSLTypeToStr(tipo));
  }
}

TEST_F(HttpsTest, ServidorQueNaoRespondeTerminaNoTimeOut) {
  ConfigServidor c = Config();
  c.responder = false;
  ServidorTLS servidor(c);
  dfe.TimeOut = 1000;
  const auto inicio = Relogio::now();
  const std::string msg = Falha(servidor);
  const auto duracao = Relogio::now() - inicio;
  EXPECT_EQ(msg.rfind("Erro Interno: 28\r\nErro HTTP: 0", 0), 0u) << msg;
  // The lower bound leaves 100 ms of slack under the 1000 ms time-out. The upper one stays below
  // the fixture's 5000 ms, so a send that ignored the new value would fail.
  EXPECT_GE(duracao, std::chrono::milliseconds(900));
  EXPECT_LT(duracao, std::chrono::seconds(4));
}

TEST_F(HttpsTest, AbortarDeOutraThread) {
  ConfigServidor c = Config();
  c.responder = false;
  ServidorTLS servidor(c);
  // Far above the 5 s bound checked below, so only the abort can end the send in time.
  dfe.TimeOut = 30000;
  std::thread abortar([&] {
    // Gives the main thread time to get its send under way before the abort.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    dfe.SSLHttpClass().Abortar();
  });
  const auto inicio = Relogio::now();
  const std::string msg = Falha(servidor);
  const auto duracao = Relogio::now() - inicio;
  // Joined before the second send, so a late abort cannot hit that one instead.
  abortar.join();
  EXPECT_EQ(msg.rfind("Erro Interno: 42\r\nErro HTTP: 0", 0), 0u) << msg;
  EXPECT_LT(duracao, std::chrono::seconds(5));
  // The backend is usable again after an abort.
  ServidorTLS outro(Config());
  EXPECT_NO_THROW(Enviar(outro));
}

TEST_F(HttpsTest, TimeOutPorThreadContaSegundosInteiros) {
  ConfigServidor c = Config();
  c.responder = false;
  ServidorTLS servidor(c);
  dfe.TimeOutPorThread = true;
  dfe.TimeOut = 1900;  // the wait ends after 1 s, long before the client's own limit
  const auto inicio = Relogio::now();
  EXPECT_EQ(Falha(servidor), "Timeout - Não foi possível obter a resposta do servidor");
  const auto duracao = Relogio::now() - inicio;
  EXPECT_GE(duracao, std::chrono::milliseconds(950));
  // 1900 ms counts as one whole second (1900 / 1000 = 1). The limit of 1700 ms fails both a wait
  // of the full 1900 ms and one rounded up to 2 s.
  EXPECT_LT(duracao, std::chrono::milliseconds(1700));
}

// Body, status and errors have to come back from the worker thread just as they do from a direct
// send.
TEST_F(HttpsTest, TimeOutPorThreadComResposta) {
  dfe.TimeOutPorThread = true;
  {
    ServidorTLS servidor(Config());
    EXPECT_EQ(Enviar(servidor), "<resposta>ok</resposta>");
    EXPECT_EQ(dfe.HTTPResultCode(), 200);
  }
  // A failure of the worker is reported as soon as it happens.
  ConfigServidor c = Config();
  c.status = 500;
  ServidorTLS servidor(c);
  // With 8 s allowed and the error expected within 4 s, the wait has to end when the worker does
  // and not at the deadline.
  dfe.TimeOut = 8000;
  const auto inicio = Relogio::now();
  EXPECT_EQ(Falha(servidor).rfind("Erro Interno: 0\r\nErro HTTP: 500", 0), 0u);
  EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(4));
}

// An empty body with status 200 is a valid answer, so emptiness must not be taken as a sign that
// the time ran out.
TEST_F(HttpsTest, TimeOutPorThreadRespostaVaziaNoPrazoNaoEhTimeout) {
  ConfigServidor c = Config();
  c.corpo = "";
  ServidorTLS servidor(c);
  dfe.TimeOutPorThread = true;
  EXPECT_EQ(Enviar(servidor), "");
  EXPECT_EQ(dfe.HTTPResultCode(), 200);
}

TEST_F(HttpsTest, TimeOutPorThreadRespostaDepoisDoPrazoEhSoTimeout) {
  // The server answers only once the facade has given up; the worker then
  // finishes before it is stopped. That answer must not show up anywhere.
  std::promise<void> soltar;
  // The hook is stored in the server's configuration and copied with it, so it needs a copyable
  // future. Captured by value, it keeps the shared state alive, and the 20 s cap lets the server
  // end even if nothing releases it.
  std::shared_future<void> solto = soltar.get_future().share();
  ConfigServidor c = Config();
  c.antesDeResponder = [solto] { solto.wait_for(std::chrono::seconds(20)); };
  ServidorTLS servidor(c);
  dfe.TimeOutPorThread = true;
  // The facade gives up after 1 s; the client's own limit is later.
  dfe.TimeOut = 1950;
  bool terminouNoIntervalo = false;
  // Runs once the wait is over, with the worker still alive. It may run only once, since a second
  // set_value() would throw.
  dfe.AoEsgotarPrazo = [&](TDFeSendThread& envio) {
    soltar.set_value();
    const auto limite = Relogio::now() + std::chrono::seconds(20);
    while (!envio.Concluido() && Relogio::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Proves that the worker really finished with a usable answer. Without this, the zero codes
    // checked below could simply mean that no answer had arrived.
    terminouNoIntervalo = envio.Concluido() && !envio.Erro() && !envio.Resposta().empty();
  };
  EXPECT_EQ(Falha(servidor), "Timeout - Não foi possível obter a resposta do servidor");
  EXPECT_TRUE(terminouNoIntervalo);
  EXPECT_EQ(dfe.HTTPResultCode(), 0);
  EXPECT_EQ(dfe.InternalErrorCode(), 0);
}

// With the right credentials one tunnel opens, and the server still sees the client's certificate
// through it, so TLS runs end to end. With the wrong ones no tunnel opens and the send fails with
// an internal error.
TEST_F(HttpsTest, ProxyComCredenciais) {
  struct Caso {
    const char* usuario;
    const char* senha;
    bool aceita;
  };
  for (const Caso& c : {Caso{"balcao", "s3gredo", true}, Caso{"balcao", "errada", false}}) {
    teste::ProxyTeste proxy("YmFsY2FvOnMzZ3JlZG8=");  // balcao:s3gredo
    ServidorTLS servidor(Config());
    dfe.ProxyHost = "127.0.0.1";
    dfe.ProxyPort = std::to_string(proxy.Porta());
    dfe.ProxyUser = c.usuario;
    dfe.ProxyPass = c.senha;
    if (c.aceita) {
      EXPECT_EQ(Enviar(servidor), "<resposta>ok</resposta>");
      EXPECT_EQ(proxy.TuneisAbertos(), 1);
      EXPECT_NE(servidor.SubjectDoCliente().find("LOJA TESTE LTDA"), std::string::npos);
    } else {
      EXPECT_EQ(Falha(servidor).rfind("Erro Interno: ", 0), 0u);
      EXPECT_EQ(proxy.TuneisAbertos(), 0);
      EXPECT_GE(proxy.Recusas(), 1);
    }
  }
}

// The two facades are separate objects, so the order checked at the end can only come from a lock
// shared across the process.
TEST_F(HttpsTest, EnviosDoProcessoSaoSerializados) {
  // One facade holds the send lock on a silent server until its time-out;
  // another facade's send, started meanwhile, only goes out after that.
  ConfigServidor silencioso = Config();
  silencioso.responder = false;
  ServidorTLS lento(silencioso), rapido(Config());
  dfe.TimeOut = 1500;
  Relogio::time_point fimDoPrimeiro;
  std::thread primeiro([&] {
    Falha(lento);
    // Written in the thread and read only after join(), which makes the access free of races.
    fimDoPrimeiro = Relogio::now();
  });
  // Lets the first send take the lock. The second then starts at about 300 ms and has to wait
  // until the first times out at about 1500 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  TDFeSSL outro;
  outro.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  outro.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  outro.SetDadosPFX(Certificados().pfxCliente);
  outro.SetSenha(kSenha);
  outro.PastaCertificadosRaiz = pasta.Caminho();
  std::string corpo = "<a/>";
  EXPECT_EQ(outro.Enviar(corpo, rapido.URL(), ""), "<resposta>ok</resposta>");
  const auto fimDoSegundo = Relogio::now();
  primeiro.join();
  EXPECT_GE(fimDoSegundo, fimDoPrimeiro);
}

TEST_F(HttpsTest, ParametrosInvalidosDaThread) {
  dfe.TimeOutPorThread = true;
  std::string vazio;
  // The inner handler checks the text and rethrows, so that EXPECT_THROW still sees the exception.
  // The empty body is what makes the parameters invalid.
  EXPECT_THROW(
      {
        try {
          dfe.Enviar(vazio, "https://127.0.0.1:1/", "");
        } catch (const EDFeException& e) {
          EXPECT_STREQ(e.what(), "TDFeSendThread, parâmetros inválidos");
          throw;
        }
      },
      EDFeException);
}

}  // namespace
}  // namespace balcao
