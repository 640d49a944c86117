// balcao-cli sefaz status and balcao-cli inutilizar (the document commands
// nfe enviar, consultar and cancelar are dispatched by "nfe").
#include "cli/Commands.h"
#include "cli/SefazComandos.h"

namespace balcao::cli {
namespace {

int Sefaz(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0] != "status") throw UsageError(kUsoSefaz);
  return SefazStatus(std::vector<std::string>(argv.begin() + 1, argv.end()));
}

[[maybe_unused]] const bool registradoSefaz =
    Register("sefaz", "sefaz status [--uf UF] [--ambiente A]  situação do serviço da SEFAZ", Sefaz);
[[maybe_unused]] const bool registradoInutilizar =
    Register("inutilizar",
             "inutilizar --serie S --inicio N --fim M --justificativa TEXTO  inutiliza uma faixa "
             "de numeração",
             Inutilizar);

}  // namespace
}  // namespace balcao::cli
