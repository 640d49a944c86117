// The commands that talk to the authority: sefaz status, nfe enviar,
// nfe consultar, nfe cancelar and inutilizar. The emitter, certificate,
// state and environment come from the program folder's settings and each
// may be overridden by an option; passwords and the CSC come only from
// standard input or the environment.
//
// Exit codes: 0 the authority answered the success code; 1 it answered
// another code (printed as "cStat - xMotivo"); 2 wrong usage or no usable
// answer (transport failure).
#pragma once

#include <string>
#include <vector>

namespace balcao::cli {

int SefazStatus(const std::vector<std::string>& argv);
int NfeEnviar(const std::vector<std::string>& argv);
int NfeConsultar(const std::vector<std::string>& argv);
int NfeCancelar(const std::vector<std::string>& argv);
int Inutilizar(const std::vector<std::string>& argv);

extern const char* const kUsoSefaz;

}  // namespace balcao::cli
