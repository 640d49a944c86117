// Helpers of the component suites: a temporary program folder (BALCAO_HOME)
// and an owner that gives the configuration a real security facade.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao::teste {

// Creates a fresh folder, points BALCAO_HOME at it and removes both on exit.
class PastaPrograma {
 public:
  PastaPrograma() {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "balcao-component-XXXXXX").string();
    char* criada = mkdtemp(modelo.data());
    if (criada == nullptr) throw std::runtime_error("mkdtemp falhou");
    FPasta = criada;
    setenv("BALCAO_HOME", FPasta.c_str(), 1);
  }
  ~PastaPrograma() {
    unsetenv("BALCAO_HOME");
    std::error_code ec;
    std::filesystem::remove_all(FPasta, ec);
  }
  PastaPrograma(const PastaPrograma&) = delete;
  PastaPrograma& operator=(const PastaPrograma&) = delete;

  // The folder with a trailing delimiter, as the program folder is given.
  std::string Caminho() const { return FPasta + "/"; }
  void Gravar(const std::string& nome, const std::string& conteudo) const {
    std::ofstream(FPasta + "/" + nome, std::ios::binary) << conteudo;
  }

 private:
  std::string FPasta;
};

class DonoComFacade : public DonoConfiguracoes {
 public:
  virtual ~DonoComFacade() = default;
  TDFeSSL* SSLParaConfiguracao() override { return &SSL; }
  std::string GetNomeModeloDFe() override { return NomeModelo; }

  TDFeSSL SSL;
  std::string NomeModelo = "NFCe";
};

}  // namespace balcao::teste
