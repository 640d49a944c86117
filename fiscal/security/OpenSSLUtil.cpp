#include "fiscal/security/OpenSSLUtil.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

namespace balcao {

namespace {
// The providers stay loaded for the life of the process and are unloaded at
// its end. OpenSSL registers its own clean-up when it is first used, which is
// before this object exists, so this one runs first (after it, the legacy
// provider's memory would be left behind).
class Provedores {
 public:
  Provedores()
      : FPadrao(OSSL_PROVIDER_load(nullptr, "default")),
        FLegado(OSSL_PROVIDER_load(nullptr, "legacy")) {}
  ~Provedores() {
    if (FLegado) OSSL_PROVIDER_unload(FLegado);
    if (FPadrao) OSSL_PROVIDER_unload(FPadrao);
  }
  Provedores(const Provedores&) = delete;
  Provedores& operator=(const Provedores&) = delete;

 private:
  OSSL_PROVIDER* FPadrao;
  OSSL_PROVIDER* FLegado;
};
}  // namespace

void GarantirProvedoresOpenSSL() {
  // Loading any provider explicitly stops the implicit load of "default",
  // so both are named. A missing legacy module only costs the old ciphers.
  // The static's initialisation runs once, even with several threads.
  static const Provedores provedores;
}

std::string ErrosOpenSSL() {
  std::string texto;
  while (const unsigned long erro = ERR_get_error()) {
    char linha[256];
    ERR_error_string_n(erro, linha, sizeof linha);
    if (!texto.empty()) texto += "; ";
    texto += linha;
  }
  return texto;
}

std::string EncodeBase64(const std::string& bytes) {
  if (bytes.empty()) return {};
  std::string saida(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  saida.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return saida;
}

bool DecodeBase64(const std::string& texto, std::string& bytes) {
  std::string limpo;
  limpo.reserve(texto.size());
  for (char c : texto) {
    if (static_cast<unsigned char>(c) > ' ') limpo += c;
  }
  bytes.clear();
  if (limpo.empty()) return true;
  if (limpo.size() % 4 != 0) return false;
  std::string saida(limpo.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(limpo.data()),
                          static_cast<int>(limpo.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock keeps the bytes of the padding; drop them.
  std::size_t tamanho = static_cast<std::size_t>(n);
  if (limpo.size() >= 1 && limpo[limpo.size() - 1] == '=') --tamanho;
  if (limpo.size() >= 2 && limpo[limpo.size() - 2] == '=') --tamanho;
  saida.resize(tamanho);
  bytes = std::move(saida);
  return true;
}

std::string VersaoOpenSSL() {
  return OpenSSL_version(OPENSSL_VERSION);
}

}  // namespace balcao
