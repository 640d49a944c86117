#pragma once
// TDFeHttpOpenSSL: the HTTP(S) backend on libcurl (OpenSSL underneath). The
// PKCS#12 client certificate is handed over in memory with its password,
// the server is checked against the system's trusted roots plus the
// facade's optional folder of extra roots, and a send can be aborted from
// another thread.

#include <curl/curl.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/RecursoC.h"
#include "fiscal/security/DFeSSLClasses.h"

namespace balcao {

// What a plain GET brought back: the final status (0 when no answer came),
// curl's own error code and text when the transfer itself failed, the
// content type and the body bytes as received.
struct TRespostaHTTP {
  long Status = 0;
  int ErroInterno = 0;
  std::string Erro;
  std::string TipoConteudo;
  std::string Corpo;
};

// The parsed certificates of a folder of extra roots, shared by the sends
// that use that folder while its content stays the same.
struct TRaizesExtras;

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
 public:
  // An answer body larger than this is not read: the send fails.
  static constexpr std::size_t kTamanhoMaximoResposta = 20u * 1024u * 1024u;

  explicit TDFeHttpOpenSSL(TDFeSSL& ADFeSSL);
  ~TDFeHttpOpenSSL() override;

  std::string ClassName() const override { return "TDFeHttpOpenSSL"; }

  int GetHTTPResultCode() override;
  int GetInternalErrorCode() override;
  void ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction,
                      const std::string& AMimeType) override;
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType) override;
  // Ends a running send at once (it then fails). An abort that comes
  // before the send has started ends that send as soon as it starts.
  void Abortar() override;
  // A GET with the given extra header lines, under the same proxy, time-out
  // and server-check settings as the sends; follows at most 10 redirections
  // (http and https only). Never throws for an HTTP or transfer failure:
  // the caller judges the answer.
  TRespostaHTTP Obter(const std::string& AURL, const std::vector<std::string>& ACabecalhos = {});

  // How many times this process has read and parsed a folder of extra
  // roots; a send whose folder is unchanged (same file names, sizes and
  // modification times) reuses the certificates parsed before.
  static int LeiturasDeRaizesExtras();

  // How many connections this backend has opened (each with its TLS
  // handshake); a send that reuses the kept connection to the same server
  // opens none.
  long ConexoesAbertas() const { return FConexoesAbertas; }

 private:
  static std::size_t AoReceber(char* dados, std::size_t tamanho, std::size_t n, void* proprio);
  static CURLcode AoPrepararTLS(CURL* curl, void* sslCtx, void* proprio);
  static std::size_t AoLerCorpo(char* destino, std::size_t tamanho, std::size_t n, void* proprio);
  static int AoVoltarCorpo(void* proprio, curl_off_t posicao, int origem);
  void CarregarRaizesExtras(const std::string& pasta);
  // Runs the prepared transfer to its end (or to an abort) and records the
  // status and curl's code.
  CURLcode Executar();
  // Appends one header line; the list stays as it was when curl has no
  // memory for it.
  void AcrescentarCabecalho(const std::string& linha);

  RecursoC<CURL, curl_easy_cleanup> FCurl;
  RecursoC<CURLM, curl_multi_cleanup> FMulti;
  RecursoC<curl_slist, curl_slist_free_all> FCabecalhos;
  std::string FResposta;
  char FErro[CURL_ERROR_SIZE] = {};
  long FHTTPResultCode = 0;
  int FInternalErrorCode = 0;
  std::atomic<bool> FAbortar{false};
  bool FRespostaExcedeu = false;
  std::shared_ptr<const TRaizesExtras> FRaizesExtras;
  long FConexoesAbertas = 0;
  // The body of the running send and how much of it curl has taken.
  const std::string* FCorpo = nullptr;
  std::size_t FCorpoLido = 0;
};

}  // namespace balcao
