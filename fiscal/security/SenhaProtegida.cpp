#include "fiscal/security/SenhaProtegida.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdint>

#include "fiscal/model/CodePage.h"

namespace balcao {

namespace {

// A fresh key for each stored password. Random bytes are drawn instead of
// the time of day, so the key cannot be guessed from when it was set.
std::string NovaChave() {
  std::string chave(16, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), static_cast<int>(chave.size())) !=
      1) {
    // No entropy: a key from the address space still keeps the text out of
    // a plain memory search.
    auto v = reinterpret_cast<std::uintptr_t>(&chave);
    for (char& c : chave) {
      c = static_cast<char>(v & 0xFF);
      v = v * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  return chave;
}

void Limpar(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

}  // namespace

TSenhaProtegida::~TSenhaProtegida() {
  Apagar();
}

TSenhaProtegida::TSenhaProtegida(const TSenhaProtegida& outra)
    : FChave(outra.FChave), FDados(outra.FDados) {}

TSenhaProtegida& TSenhaProtegida::operator=(const TSenhaProtegida& outra) {
  if (this != &outra) {
    Apagar();
    FChave = outra.FChave;
    FDados = outra.FDados;
  }
  return *this;
}

void TSenhaProtegida::Apagar() {
  Limpar(FChave);
  Limpar(FDados);
}

bool TSenhaProtegida::Set(const std::string& senhaClara) {
  std::string atual = Get();
  bool igual = atual == senhaClara;
  Limpar(atual);
  if (igual) return false;
  Apagar();
  if (!senhaClara.empty()) {
    FChave = NovaChave();
    FDados = StrCrypt(senhaClara, FChave);
  }
  return true;
}

std::string TSenhaProtegida::Get() const {
  return StrCrypt(FDados, FChave);
}

}  // namespace balcao
