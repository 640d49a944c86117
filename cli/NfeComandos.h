// The "nfe" subcommands that work through the fiscal component: signing
// with the QR code, schema validation, signature check, the QR-code text
// and the JSON form of a stored document. Each receives the words after
// its subcommand name and returns the exit code (0 success, 1 failure with
// the message on standard error).
#pragma once

#include <string>
#include <vector>

namespace balcao::cli {

// nfe assinar DOC.json|DOC.xml --pfx F (--senha S | --senha - | --senha-env VAR)
//             [--csc-id N (--csc TOKEN | --csc-env VAR)] [-o OUT]
int NfeAssinar(const std::vector<std::string>& argv);
// nfe validar FILE [--schemas PASTA]
int NfeValidar(const std::vector<std::string>& argv);
// nfe verificar FILE
int NfeVerificar(const std::vector<std::string>& argv);
// nfe qrcode FILE
int NfeQRCode(const std::vector<std::string>& argv);
// nfe json FILE
int NfeJson(const std::vector<std::string>& argv);
// nfe regras FILE [--uf UF] [--ambiente 1|2] [--tpemis N]: the business-rule
// check; prints "OK" (exit 0) or the failed rules' messages (exit 1). The
// state, environment and emission form default to the document's own.
int NfeRegras(const std::vector<std::string>& argv);
// nfe danfe FILE [-o OUT.pdf] [--largura 80|58] [--escpos OUT.bin | --impressora DESTINO]
//                [--resumido] [--modelo TEMPLATE] [--pagina-codigo cp860|cp850]
//                [--qrcode-bitmap] [--gaveta]
int NfeDanfe(const std::vector<std::string>& argv);

// Runs one of the subcommands above by name; false when the name is not one
// of them.
bool ExecutarComandoNfe(const std::string& nome, const std::vector<std::string>& argv, int& codigo);

extern const char* const kUsoNfeComponente;

}  // namespace balcao::cli
