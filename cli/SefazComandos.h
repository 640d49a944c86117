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

#include <set>
#include <string>
#include <vector>

namespace balcao {
class TComponenteNFe;
}

namespace balcao::cli {

struct Args;

int SefazStatus(const std::vector<std::string>& argv);
int NfeEnviar(const std::vector<std::string>& argv);
int NfeConsultar(const std::vector<std::string>& argv);
int NfeCancelar(const std::vector<std::string>& argv);
int Inutilizar(const std::vector<std::string>& argv);

extern const char* const kUsoSefaz;

// The options every command of the authority accepts (state, environment,
// certificate, CSC, trusted roots, time-out, schemas) and the component
// configured from the program folder and those options; the emitter's
// CNPJ when known.
const std::set<std::string>& OpcoesSefaz();
std::string ConfigurarComponenteSefaz(TComponenteNFe& c, const Args& args);

}  // namespace balcao::cli
