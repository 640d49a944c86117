#pragma once
// What the simulator's tests share: the program started on port 0 in a
// folder of its own, client certificates made for the test, a plain HTTPS
// client (libcurl) that keeps its connection, SOAP envelopes, and NFC-e
// signed by balcao-cli or re-signed by the xmlsec1 command.

#include <curl/curl.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "fiscal/security/support/Certificados.h"

namespace balcao::teste {

inline const std::string kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline const std::string kCnpjLoja = "06157250000116";  // the fixture certificate's CNPJ
// An alphanumeric CNPJ (letters in its first twelve positions).
inline const std::string kCnpjAlfanumerico = "12ABC34501DE35";
// CSC 000001 of the documents signed by the CLI (the one the other test trees use).
inline const std::string kCscLoja = "0123456789ABCDEF0123456789ABCDEF";

struct CredencialCliente {
  std::string cert;   // PEM file
  std::string chave;  // PEM file
};

// Certificates made once per test program.
struct Identidades {
  static const Identidades& Todas();
  std::string pasta;
  std::string ca;                  // the clients' CA (PEM file)
  CredencialCliente daCA;          // issued by `ca`, CNPJ kCnpjLoja
  CredencialCliente outraCA;       // issued by another CA
  CredencialCliente icp;           // self-signed, CNPJ kCnpjLoja other-name
  CredencialCliente semCnpj;       // self-signed, no CNPJ
  CredencialCliente vencido;       // self-signed, CNPJ, expired
  CredencialCliente outroCnpj;     // self-signed, CNPJ 11222333000181
  CredencialCliente alfanumerico;  // issued by `ca`, CNPJ kCnpjAlfanumerico
};

// sefaz-sim started on port 0 with its output in a file; stopped with
// SIGTERM at destruction.
class ProcessoSimulador {
 public:
  // `dados` empty: a fresh temporary folder.
  explicit ProcessoSimulador(const std::vector<std::string>& argumentos = {},
                             const std::string& dados = "");
  ~ProcessoSimulador();
  int Porta() const { return FPorta; }
  const std::string& ArquivoCA() const { return FArquivoCA; }
  const std::string& Dados() const { return FDados; }
  std::string Saida() const;
  // SIGTERM, then the exit status (-1 when it did not end within 10 s).
  int Parar();

 private:
  std::unique_ptr<PastaTemporaria> FPasta;
  std::string FDados, FArquivoSaida, FArquivoCA;
  pid_t FPid = -1;
  int FPorta = 0;
};

struct RespostaHttp {
  CURLcode codigo = CURLE_OK;
  long status = 0;
  std::string corpo;
  std::string erro;
};

class ClienteHttps {
 public:
  // `credencial` null: no client certificate. `versaoTls` a CURL_SSLVERSION_* value.
  ClienteHttps(int porta, const std::string& caServidor, const CredencialCliente* credencial,
               long versaoTls = CURL_SSLVERSION_TLSv1_2,
               long versaoMaxima = CURL_SSLVERSION_MAX_DEFAULT, long tempoLimiteMs = 30000);
  ~ClienteHttps();
  RespostaHttp Post(const std::string& caminho, const std::string& corpo,
                    const std::string& contentType = "application/soap+xml; charset=utf-8");
  RespostaHttp Get(const std::string& caminho);
  // Number of TLS connections opened so far.
  long Conexoes() const;

 private:
  RespostaHttp Enviar(const std::string& caminho, const std::string* corpo,
                      const std::string& contentType);
  CURL* FCurl;
  std::string FBase;
  long FConexoes = 0;
};

// A SOAP 1.2 request of `servico` carrying `dados` in nfeDadosMsg.
std::string Envelope(const std::string& servico, const std::string& dados);
// A request of NFeAutorizacao4 with the lot compressed (nfeDadosMsgZip).
std::string EnvelopeZip(const std::string& enviNFe);
std::string EnviNFe(const std::vector<std::string>& notas, bool sincrono, int idLote = 1);
std::string Caminho(const std::string& servico);

// The text of the first <tag> element, or of the first element <tag ...>...</tag> whole.
std::string Campo(const std::string& xml, const std::string& tag);
std::string ElementoInteiro(const std::string& xml, const std::string& tag);
std::string SemDeclaracao(std::string xml);

// Date-time in Brasília time, `segundos` from now, without ("2026-01-05T10:30:00")
// or with the offset.
std::string AgoraLocal(int segundos = 0, bool comFuso = false);

// What sets a document signed by balcao-cli apart from the plain sale.
struct OpcoesNFCe {
  bool qrCode300 = false;  // QR code 3.00 (no CSC) instead of 2.00
  bool offline = false;    // emission type 9
  std::string dest;        // the JSON of Dest; empty: an anonymous consumer
  int diasAtras = 0;       // emitted this many days ago
};

// An NFC-e of the fixture shop with `itens` items, signed by balcao-cli with
// the fixture certificate.
std::string NFCeAssinadaPeloCli(int nNF, const std::string& cNF, const std::string& pasta,
                                int itens = 1, const OpcoesNFCe& opcoes = {});
// The document's access key recomputed from its fields (Id and cDV).
std::string RecomporChave(std::string nfe);
// `xml` with the enveloped signature of its `elemento` (which has an Id) made
// by the xmlsec1 command with `credencial`; a Signature is added before the
// root's end tag when there is none, and an existing one is signed again.
std::string Assinar(const std::string& xml, const std::string& elemento,
                    const CredencialCliente& credencial, const std::string& pasta);
// An NFe signed again by the xmlsec1 command with `credencial`.
std::string Reassinar(const std::string& nfe, const CredencialCliente& credencial,
                      const std::string& pasta);

// xmllint against the authority's schema; empty when valid, else its output.
std::string ValidarXsd(const std::string& xml, const std::string& esquema,
                       const std::string& pasta);
// Runs a shell command; its output and exit status.
std::pair<int, std::string> Executar(const std::string& comando);
std::string Gravar(const std::string& pasta, const std::string& nome, const std::string& texto);

}  // namespace balcao::teste
