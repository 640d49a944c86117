#include "fiscal/security/DFeHttpOpenSSL.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/OpenSSLUtil.h"

namespace balcao {

struct TRaizesExtras {
  std::vector<X509_ptr> certificados;
};

namespace {

const char* const kUserAgent = "Balcao-NFCe/1.0";

void IniciarCurl() {
  static std::once_flag feito;
  std::call_once(feito, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    GarantirProvedoresOpenSSL();
  });
}

// The curl protocol setting for SSLType; false when the TLS layer has no
// such method (SSLv2 and SSLv3 are gone from both libraries).
bool VersaoTLS(TSSLType tipo, long& versao) {
  switch (tipo) {
    case TSSLType::LT_all:
      versao = CURL_SSLVERSION_DEFAULT;
      return true;
    // (The unary + takes the MAX_ values as int first: GCC 12 warns, wrongly,
    // when one of curl's enumerators is cast to long directly.)
    case TSSLType::LT_TLSv1:
#ifdef OPENSSL_NO_TLS1_METHOD
      return false;
#else
      versao = static_cast<long>(CURL_SSLVERSION_TLSv1_0) |
               static_cast<long>(+CURL_SSLVERSION_MAX_TLSv1_0);
      return true;
#endif
    case TSSLType::LT_TLSv1_1:
#ifdef OPENSSL_NO_TLS1_1_METHOD
      return false;
#else
      versao = static_cast<long>(CURL_SSLVERSION_TLSv1_1) |
               static_cast<long>(+CURL_SSLVERSION_MAX_TLSv1_1);
      return true;
#endif
    case TSSLType::LT_TLSv1_2:
#ifdef OPENSSL_NO_TLS1_2_METHOD
      return false;
#else
      versao = static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
               static_cast<long>(+CURL_SSLVERSION_MAX_TLSv1_2);
      return true;
#endif
    case TSSLType::LT_SSLv2:
    case TSSLType::LT_SSLv3:
    case TSSLType::LT_SSHv2:
      return false;
  }
  return false;
}

std::string HostDaURL(const std::string& url) {
  std::string host;
  const RecursoC<CURLU, curl_url_cleanup> u(curl_url());
  if (!u) return host;
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* h = nullptr;
    const CURLUcode r = curl_url_get(u.get(), CURLUPART_HOST, &h, 0);
    const RecursoC<char, curl_free> texto(h);
    if (r == CURLUE_OK && texto) host = texto.get();
  }
  return host;
}

// What tells one state of a roots folder from another.
struct ArquivoDaPasta {
  std::filesystem::path caminho;
  std::filesystem::file_time_type modificado;
  std::uintmax_t tamanho = 0;
  bool operator==(const ArquivoDaPasta&) const = default;
};

struct EntradaDeRaizes {
  std::vector<ArquivoDaPasta> arquivos;
  std::shared_ptr<const TRaizesExtras> raizes;
};

std::mutex& TravaCacheDeRaizes() {
  static std::mutex trava;
  return trava;
}

std::map<std::string, EntradaDeRaizes>& CacheDeRaizes() {
  static std::map<std::string, EntradaDeRaizes> cache;
  return cache;
}

std::atomic<int>& LeiturasDaPasta() {
  static std::atomic<int> leituras{0};
  return leituras;
}

// The regular files of the folder, in name order (the listing order of the
// file system is not stable). A missing folder has none.
std::vector<ArquivoDaPasta> ListarPasta(const std::string& pasta) {
  std::vector<ArquivoDaPasta> arquivos;
  std::error_code ec;
  for (const auto& entrada : std::filesystem::directory_iterator(pasta, ec)) {
    if (!entrada.is_regular_file(ec)) continue;
    ArquivoDaPasta a;
    a.caminho = entrada.path();
    a.modificado = entrada.last_write_time(ec);
    a.tamanho = entrada.file_size(ec);
    arquivos.push_back(std::move(a));
  }
  std::sort(arquivos.begin(), arquivos.end(),
            [](const ArquivoDaPasta& a, const ArquivoDaPasta& b) { return a.caminho < b.caminho; });
  return arquivos;
}

// PEM files may hold several certificates; any other file is tried as DER.
std::shared_ptr<const TRaizesExtras> LerRaizes(const std::vector<ArquivoDaPasta>& arquivos) {
  auto raizes = std::make_shared<TRaizesExtras>();
  for (const ArquivoDaPasta& arquivo : arquivos) {
    std::ifstream in(arquivo.caminho, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    const BIO_ptr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    bool algum = false;
    while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      raizes->certificados.emplace_back(x);
      algum = true;
    }
    if (!algum) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
      if (X509* x = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
        raizes->certificados.emplace_back(x);
      }
    }
    ERR_clear_error();
  }
  return raizes;
}

}  // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ADFeSSL) : TDFeSSLHttpClass(ADFeSSL) {
  IniciarCurl();
  FCurl.reset(curl_easy_init());
  FMulti.reset(curl_multi_init());
  if (!FCurl || !FMulti) throw EDFeException("Erro ao criar o cliente HTTPS");
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL() = default;

int TDFeHttpOpenSSL::GetHTTPResultCode() {
  return static_cast<int>(FHTTPResultCode);
}

int TDFeHttpOpenSSL::GetInternalErrorCode() {
  return FInternalErrorCode;
}

void TDFeHttpOpenSSL::Abortar() {
  FAbortar = true;
  curl_multi_wakeup(FMulti.get());
}

std::size_t TDFeHttpOpenSSL::AoReceber(char* dados, std::size_t tamanho, std::size_t n,
                                       void* proprio) {
  auto* self = static_cast<TDFeHttpOpenSSL*>(proprio);
  if (self->FResposta.size() + tamanho * n > kTamanhoMaximoResposta) {
    // Anything but the size read ends the transfer with a write error.
    self->FRespostaExcedeu = true;
    return 0;
  }
  self->FResposta.append(dados, tamanho * n);
  return tamanho * n;
}

CURLcode TDFeHttpOpenSSL::AoPrepararTLS(CURL*, void* sslCtx, void* proprio) {
  auto* self = static_cast<TDFeHttpOpenSSL*>(proprio);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
  for (const X509_ptr& raiz : self->FRaizesExtras->certificados) {
    // A root already in the system store is refused as a duplicate; fine.
    X509_STORE_add_cert(store, raiz.get());
  }
  ERR_clear_error();
  return CURLE_OK;
}

std::size_t TDFeHttpOpenSSL::AoLerCorpo(char* destino, std::size_t tamanho, std::size_t n,
                                        void* proprio) {
  auto* self = static_cast<TDFeHttpOpenSSL*>(proprio);
  const std::size_t resta = self->FCorpo->size() - self->FCorpoLido;
  const std::size_t parte = std::min(resta, tamanho * n);
  std::memcpy(destino, self->FCorpo->data() + self->FCorpoLido, parte);
  self->FCorpoLido += parte;
  return parte;
}

// A request that went out on a kept connection which then died without an
// answer may have reached the server: curl would send it again on a new
// connection (an authorization twice). Refusing to go back over a body
// already handed out makes that send fail, as it fails on a connection of
// its own, and the caller's handling of a lost answer decides.
int TDFeHttpOpenSSL::AoVoltarCorpo(void* proprio, curl_off_t posicao, int origem) {
  auto* self = static_cast<TDFeHttpOpenSSL*>(proprio);
  if (origem != SEEK_SET || posicao != 0 || self->FCorpoLido != 0) return CURL_SEEKFUNC_CANTSEEK;
  return CURL_SEEKFUNC_OK;
}

int TDFeHttpOpenSSL::LeiturasDeRaizesExtras() {
  return LeiturasDaPasta().load();
}

void TDFeHttpOpenSSL::CarregarRaizesExtras(const std::string& pasta) {
  FRaizesExtras.reset();
  if (pasta.empty()) return;
  std::vector<ArquivoDaPasta> arquivos = ListarPasta(pasta);
  std::lock_guard<std::mutex> trava(TravaCacheDeRaizes());
  auto& cache = CacheDeRaizes();
  auto it = cache.find(pasta);
  if (it != cache.end() && it->second.arquivos == arquivos) {
    FRaizesExtras = it->second.raizes;
    return;
  }
  auto raizes = LerRaizes(arquivos);
  ++LeiturasDaPasta();
  // Only a few folders are ever configured; forget them all rather than
  // grow without end when the setting keeps changing.
  if (it == cache.end() && cache.size() >= 16) cache.clear();
  cache[pasta] = EntradaDeRaizes{std::move(arquivos), raizes};
  FRaizesExtras = std::move(raizes);
}

void TDFeHttpOpenSSL::AcrescentarCabecalho(const std::string& linha) {
  if (curl_slist* lista = curl_slist_append(FCabecalhos.get(), linha.c_str())) {
    (void)FCabecalhos.release();  // the same list, now one line longer
    FCabecalhos.reset(lista);
  }
}

void TDFeHttpOpenSSL::ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction,
                                     const std::string& AMimeType) {
  // 1. A clean client: no headers, no body, no status of an earlier request.
  curl_easy_reset(FCurl.get());
  FCabecalhos.reset();
  FResposta.clear();
  FHTTPResultCode = 0;
  FInternalErrorCode = 0;
  FErro[0] = '\0';
  FRespostaExcedeu = false;

  // 3. Protocol restriction (checked before anything secret is handed over).
  long versao = CURL_SSLVERSION_DEFAULT;
  if (!VersaoTLS(FpDFeSSL.SSLType, versao)) {
    char msg[512];
    std::snprintf(msg, sizeof msg, "%s, não suporta %s", VersaoOpenSSL().c_str(),
                  SSLTypeToStr(FpDFeSSL.SSLType).c_str());
    throw EDFeException(msg);
  }
  curl_easy_setopt(FCurl.get(), CURLOPT_SSLVERSION, versao);

  curl_easy_setopt(FCurl.get(), CURLOPT_URL, AURL.c_str());
  curl_easy_setopt(FCurl.get(), CURLOPT_ERRORBUFFER, FErro);
  curl_easy_setopt(FCurl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_WRITEFUNCTION, &TDFeHttpOpenSSL::AoReceber);
  curl_easy_setopt(FCurl.get(), CURLOPT_WRITEDATA, this);

  // 2. Client certificate, in memory only.
  if (FpDFeSSL.UseCertificateHTTP) {
    std::string pfx = FpDFeSSL.SSLCryptClass().GetCertPFXData();
    if (!pfx.empty()) {
      curl_blob blob{pfx.data(), pfx.size(), CURL_BLOB_COPY};
      curl_easy_setopt(FCurl.get(), CURLOPT_SSLCERT_BLOB, &blob);
      curl_easy_setopt(FCurl.get(), CURLOPT_SSLCERTTYPE, "P12");
      std::string senha = FpDFeSSL.Senha();
      curl_easy_setopt(FCurl.get(), CURLOPT_KEYPASSWD, senha.c_str());
      OPENSSL_cleanse(senha.data(), senha.size());
      OPENSSL_cleanse(pfx.data(), pfx.size());
    }
  }

  // Server check: system roots plus the extra roots folder.
  curl_easy_setopt(FCurl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  // A cached store would keep extra roots of an earlier setting.
  curl_easy_setopt(FCurl.get(), CURLOPT_CA_CACHE_TIMEOUT, 0L);
  CarregarRaizesExtras(FpDFeSSL.PastaCertificadosRaiz);
  if (FRaizesExtras && !FRaizesExtras->certificados.empty()) {
    curl_easy_setopt(FCurl.get(), CURLOPT_SSL_CTX_FUNCTION, &TDFeHttpOpenSSL::AoPrepararTLS);
    curl_easy_setopt(FCurl.get(), CURLOPT_SSL_CTX_DATA, this);
  }

  // 4. Time-outs: the whole request and the connection set-up.
  const long timeOut = FpDFeSSL.TimeOut;
  curl_easy_setopt(FCurl.get(), CURLOPT_TIMEOUT_MS, timeOut);
  curl_easy_setopt(FCurl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeOut);

  // 5. Proxy; empty means none (also none from the environment).
  if (!FpDFeSSL.ProxyHost.empty()) {
    curl_easy_setopt(FCurl.get(), CURLOPT_PROXY, FpDFeSSL.ProxyHost.c_str());
    // The configured proxy carries every request, whatever no_proxy says.
    curl_easy_setopt(FCurl.get(), CURLOPT_NOPROXY, "");
    if (!FpDFeSSL.ProxyPort.empty()) {
      curl_easy_setopt(FCurl.get(), CURLOPT_PROXYPORT,
                       LerInteiro<long>(Trim(FpDFeSSL.ProxyPort)).value_or(0L));
    }
    if (!FpDFeSSL.ProxyUser.empty()) {
      curl_easy_setopt(FCurl.get(), CURLOPT_PROXYUSERNAME, FpDFeSSL.ProxyUser.c_str());
      curl_easy_setopt(FCurl.get(), CURLOPT_PROXYPASSWORD, FpDFeSSL.ProxyPass.c_str());
    }
  } else {
    curl_easy_setopt(FCurl.get(), CURLOPT_PROXY, "");
  }

  // 6.-8. Headers, user agent, HTTP/1.1.
  curl_easy_setopt(FCurl.get(), CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(FCurl.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  AcrescentarCabecalho("Content-Type: " + AMimeType);
  const std::string host = HostDaURL(AURL);
  if (!host.empty()) AcrescentarCabecalho("Host: " + host);
  if (!ASoapAction.empty()) {
    AcrescentarCabecalho("SOAPAction: \"" + ASoapAction + "\"");
  }
  // No "Expect: 100-continue" round trip before the body.
  AcrescentarCabecalho("Expect:");
  curl_easy_setopt(FCurl.get(), CURLOPT_HTTPHEADER, FCabecalhos.get());
}

CURLcode TDFeHttpOpenSSL::Executar() {
  CURLcode resultado = CURLE_OK;
  bool abortado = false;
  curl_multi_add_handle(FMulti.get(), FCurl.get());
  for (;;) {
    if (FAbortar) {
      abortado = true;
      break;
    }
    int ativos = 0;
    if (curl_multi_perform(FMulti.get(), &ativos) != CURLM_OK) {
      resultado = CURLE_FAILED_INIT;
      break;
    }
    if (ativos == 0) {
      int restantes = 0;
      while (CURLMsg* m = curl_multi_info_read(FMulti.get(), &restantes)) {
        if (m->msg == CURLMSG_DONE && m->easy_handle == FCurl.get()) resultado = m->data.result;
      }
      break;
    }
    curl_multi_poll(FMulti.get(), nullptr, 0, 1000, nullptr);
  }
  // Removing a running transfer closes its connection.
  curl_multi_remove_handle(FMulti.get(), FCurl.get());

  if (abortado) {
    resultado = CURLE_ABORTED_BY_CALLBACK;
    std::snprintf(FErro, sizeof FErro, "%s", "Envio abortado");
  }
  curl_easy_getinfo(FCurl.get(), CURLINFO_RESPONSE_CODE, &FHTTPResultCode);
  long novas = 0;
  if (curl_easy_getinfo(FCurl.get(), CURLINFO_NUM_CONNECTS, &novas) == CURLE_OK) {
    FConexoesAbertas += novas;
  }
  FInternalErrorCode = static_cast<int>(resultado);
  return resultado;
}

TRespostaHTTP TDFeHttpOpenSSL::Obter(const std::string& AURL,
                                     const std::vector<std::string>& ACabecalhos) {
  struct FimDoPedido {
    TDFeHttpOpenSSL& self;
    ~FimDoPedido() {
      curl_easy_setopt(self.FCurl.get(), CURLOPT_KEYPASSWD, nullptr);
      self.FAbortar = false;
    }
  } fim{*this};

  ConfigurarHTTP(AURL, "", "");
  // A plain GET with only the caller's headers (no Content-Type, no fixed
  // Host, which would be wrong after a redirection to another host).
  FCabecalhos.reset();
  for (const std::string& c : ACabecalhos) AcrescentarCabecalho(c);
  curl_easy_setopt(FCurl.get(), CURLOPT_HTTPHEADER, FCabecalhos.get());
  curl_easy_setopt(FCurl.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(FCurl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

  const CURLcode resultado = Executar();

  TRespostaHTTP r;
  r.Status = FHTTPResultCode;
  r.ErroInterno = FInternalErrorCode;
  if (resultado != CURLE_OK) r.Erro = FErro[0] ? std::string(FErro) : curl_easy_strerror(resultado);
  char* tipo = nullptr;
  if (curl_easy_getinfo(FCurl.get(), CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo) {
    r.TipoConteudo = tipo;
  }
  r.Corpo = std::move(FResposta);
  FResposta.clear();
  return r;
}

std::string TDFeHttpOpenSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                    const std::string& ASoapAction, const std::string& AMimeType) {
  struct FimDoEnvio {
    TDFeHttpOpenSSL& self;
    ~FimDoEnvio() {
      // Drops the copy of the password and lets the next send start clean.
      curl_easy_setopt(self.FCurl.get(), CURLOPT_KEYPASSWD, nullptr);
      self.FAbortar = false;
      self.FCorpo = nullptr;
    }
  } fim{*this};

  ConfigurarHTTP(AURL, ASoapAction, AMimeType);

  curl_easy_setopt(FCurl.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(ConteudoXML.size()));
  FCorpo = &ConteudoXML;
  FCorpoLido = 0;
  curl_easy_setopt(FCurl.get(), CURLOPT_READFUNCTION, &TDFeHttpOpenSSL::AoLerCorpo);
  curl_easy_setopt(FCurl.get(), CURLOPT_READDATA, this);
  curl_easy_setopt(FCurl.get(), CURLOPT_SEEKFUNCTION, &TDFeHttpOpenSSL::AoVoltarCorpo);
  curl_easy_setopt(FCurl.get(), CURLOPT_SEEKDATA, this);

  const CURLcode resultado = Executar();

  if (resultado == CURLE_OK &&
      (FHTTPResultCode == 200 || FHTTPResultCode == 201 || FHTTPResultCode == 202)) {
    return FResposta;
  }

  std::string descricao =
      FErro[0] ? std::string(FErro) : (resultado != CURLE_OK ? curl_easy_strerror(resultado) : "");
  if (FRespostaExcedeu) {
    descricao = "Resposta do servidor maior que o limite de " +
                std::to_string(kTamanhoMaximoResposta) + " bytes";
  }
  char cabecalho[256];
  std::snprintf(cabecalho, sizeof cabecalho, "Erro Interno: %d%sErro HTTP: %d%s",
                FInternalErrorCode, kCRLF, static_cast<int>(FHTTPResultCode), kCRLF);
  FResposta.clear();
  throw EDFeException(std::string(cabecalho) + "URL: " + AURL + kCRLF + descricao);
}

}  // namespace balcao
