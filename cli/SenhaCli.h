// The certificate password of a command, given in one of three ways:
//   --senha SENHA      on the command line (seen by anyone who lists the
//                      processes; kept for scripts that already use it)
//   --senha -          one line read from standard input
//   --senha-env VAR    the value of the environment variable VAR
#pragma once

#include <string>

#include "cli/Commands.h"
#include "fiscal/model/ConversaoServicos.h"

namespace balcao::cli {

// Texts for the usage line and the option lists of Parse.
inline constexpr const char* kOpcoesSenha = "(--senha SENHA | --senha - | --senha-env VARIAVEL)";
inline constexpr const char* kOpcaoSenha = "--senha";
inline constexpr const char* kOpcaoSenhaEnv = "--senha-env";

// True when one of the password options was given.
bool TemSenha(const Args& a);

// The password from exactly one of the options; UsageError (with `uso`
// appended) when none or both are given, when the variable is not set or
// when standard input ends before a line.
std::string LerSenha(const Args& a, const std::string& uso);

// The CSC, like the password, may stay out of the process list: --csc-env
// names an environment variable that holds it. Empty when neither --csc nor
// --csc-env is given.
std::string LerCSC(const Args& a, const std::string& uso);

// The CSC's companion: --qrcode 2 or 3 (also 2.00, 3.00), the QR-code
// version; 3 needs no CSC. `atual` when the option is not given; UsageError
// (with `uso` appended) for another value.
TVersaoQrCode LerVersaoQRCode(const Args& a, TVersaoQrCode atual, const std::string& uso);

// A secret kept out of the process list: the value of the environment
// variable `nome`; UsageError (with `uso` appended) when it is not set.
std::string LerDoAmbiente(const std::string& nome, const std::string& uso);

}  // namespace balcao::cli
