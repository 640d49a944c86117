#pragma once
// A password kept scrambled in memory: the clear text exists only in the
// value returned by Get(). Setting the same password again changes nothing.

#include <string>

namespace balcao {

class TSenhaProtegida {
 public:
  TSenhaProtegida() = default;
  ~TSenhaProtegida();
  TSenhaProtegida(const TSenhaProtegida& outra);
  TSenhaProtegida& operator=(const TSenhaProtegida& outra);

  // Stores the password under a freshly drawn key; returns true when it
  // differs from the one held.
  bool Set(const std::string& senhaClara);
  std::string Get() const;
  bool Vazia() const { return FDados.empty(); }

 private:
  void Apagar();
  std::string FChave;
  std::string FDados;
};

}  // namespace balcao
