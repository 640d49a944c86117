/*
 * Finds a command's secrets in its options, on standard input or in the environment, and reports
 * bad input as a UsageError ending in the caller's usage text. LerSenha and LerCSC both leave
 * variables to LerDoAmbiente; only LerSenha can read standard input, through DaEntradaPadrao,
 * which holds a SemEco while the line is typed.
 */
#include "cli/SenhaCli.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace balcao::cli {

namespace {

// Turns the terminal's echo off while the password is typed.
class SemEco {
 public:
  SemEco() {
    // With a pipe or a file as input there is no echo to turn off: no prompt appears and FAtivo
    // stays false, so the destructor does nothing.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &FAntes) != 0) return;
    termios novo = FAntes;
    novo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    FAtivo = tcsetattr(STDIN_FILENO, TCSAFLUSH, &novo) == 0;
    std::cerr << "Senha: " << std::flush;
  }
  ~SemEco() {
    if (!FAtivo) return;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &FAntes);
    // The user's Enter was not echoed, so the line break is written here.
    std::cerr << "\n";
  }
  SemEco(const SemEco&) = delete;
  SemEco& operator=(const SemEco&) = delete;

 private:
  termios FAntes{};
  bool FAtivo = false;
};

std::string DaEntradaPadrao(const std::string& uso) {
  std::string linha;
  {
    // The inner block ends the guard's life right after the read, and also when the throw leaves
    // it, so the echo comes back either way.
    SemEco semEco;
    if (!std::getline(std::cin, linha)) {
      throw UsageError("nenhuma senha na entrada padrão\n" + uso);
    }
  }
  // Input with Windows line ends leaves "abc\r" after getline; the password is "abc".
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

}  // namespace

bool TemSenha(const Args& a) {
  return a.options.count(kOpcaoSenha) > 0 || a.options.count(kOpcaoSenhaEnv) > 0;
}

std::string LerSenha(const Args& a, const std::string& uso) {
  const bool direta = a.options.count(kOpcaoSenha) > 0;
  const bool ambiente = a.options.count(kOpcaoSenhaEnv) > 0;
  if (!direta && !ambiente) throw UsageError("opção obrigatória ausente: --senha\n" + uso);
  if (direta && ambiente) throw UsageError("use --senha ou --senha-env, não os dois\n" + uso);

  if (ambiente) return LerDoAmbiente(a.Get(kOpcaoSenhaEnv), uso);
  const std::string senha = a.Get(kOpcaoSenha);
  return senha == "-" ? DaEntradaPadrao(uso) : senha;
}

TVersaoQrCode LerVersaoQRCode(const Args& a, TVersaoQrCode atual, const std::string& uso) {
  if (!a.Has("--qrcode")) return atual;
  bool ok = false;
  const TVersaoQrCode versao = StrToVersaoQrCode(a.Get("--qrcode"), ok);
  // A version the converter recognises is still refused unless it is one of these two.
  if (!ok || (versao != TVersaoQrCode::veqr200 && versao != TVersaoQrCode::veqr300))
    throw UsageError("--qrcode: 2 ou 3\n" + uso);
  return versao;
}

std::string LerCSC(const Args& a, const std::string& uso) {
  const bool direto = a.options.count("--csc") > 0;
  const bool ambiente = a.options.count("--csc-env") > 0;
  if (direto && ambiente) throw UsageError("use --csc ou --csc-env, não os dois\n" + uso);
  if (!ambiente) return a.Get("--csc");
  return LerDoAmbiente(a.Get("--csc-env"), uso);
}

std::string LerDoAmbiente(const std::string& nome, const std::string& uso) {
  // An empty name is never looked up. A variable that is set but empty is valid and yields an
  // empty string.
  const char* valor = nome.empty() ? nullptr : std::getenv(nome.c_str());
  if (valor == nullptr) throw UsageError("variável de ambiente não definida: " + nome + "\n" + uso);
  return valor;
}

}  // namespace balcao::cli
