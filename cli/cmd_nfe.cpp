// balcao-cli nfe: the NF-e/NFC-e XML of a document described in JSON.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/Commands.h"
#include "cli/NfeComandos.h"
#include "fiscal/component/AssinaturaGerada.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/xml/NFeJson.h"
#include "fiscal/xml/NFeW.h"

namespace balcao::cli {
namespace {

const char* const kUso = "uso: nfe gerar DOC.json [-o ARQUIVO] [--fuso uf|sistema|±HH:MM]";

void ConfigurarFuso(const std::string& fuso, TTimeZoneConf& conf) {
  if (fuso.empty() || fuso == "uf") {
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  } else if (fuso == "sistema") {
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
  } else {
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    try {
      conf.SetTimeZoneStr(fuso);
    } catch (const std::exception& e) {
      throw UsageError(std::string("--fuso: ") + e.what());
    }
  }
}

// Writes the XML of DOC.json; the generator's alerts go to standard error
// and make the exit code 1 (the XML is still written).
int Gerar(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, {"-o", "--fuso"});
  if (args.positional.size() != 1) throw UsageError(kUso);
  const std::string entrada = args.positional[0];

  std::string texto;
  try {
    texto = LerArquivoDocumento(entrada, kTamanhoMaximoJson);
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }

  TNFe nfe;
  try {
    JsonTextoParaNFe(texto, nfe);
  } catch (const ENFeJson& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  TNFeW escritor(nfe);
  ConfigurarFuso(args.Get("--fuso"), escritor.Opcoes.TimeZone);
  escritor.GerarXml();
  DescartarAssinaturaAlheia(escritor);
  const bool semAlertas = escritor.Gerador.ListaDeAlertas.empty();
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + escritor.Gerador.ArquivoFormatoXML + "\n";

  if (args.Has("-o")) {
    const std::string saida = args.Get("-o");
    try {
      GravarArquivoAtomico(saida, xml);
    } catch (const EGravacaoArquivo& e) {
      std::cerr << e.what() << "\n";  // the file name, the step and the system's reason
      return 1;
    }
  } else {
    std::cout << xml;
  }
  for (const auto& alerta : escritor.Gerador.ListaDeAlertas) std::cerr << alerta << "\n";
  return semAlertas ? 0 : 1;
}

// "gerar" is here; the subcommands that need the fiscal component are in
// NfeComandos.cpp.
int Nfe(const std::vector<std::string>& argv) {
  const std::string uso = std::string(kUso) + "\n     " + (kUsoNfeComponente + 5);
  if (argv.empty()) throw UsageError(uso);
  const std::vector<std::string> resto(argv.begin() + 1, argv.end());
  if (argv[0] == "gerar") return Gerar(resto);
  int codigo = 0;
  if (ExecutarComandoNfe(argv[0], resto, codigo)) return codigo;
  throw UsageError("subcomando desconhecido: " + argv[0] + "\n" + uso);
}

[[maybe_unused]] const bool registrado = Register(
    "nfe",
    "nfe gerar|assinar|validar|verificar|qrcode|json|regras|enviar|consultar|cancelar|danfe ...  "
    "XML "
    "da NF-e/NFC-e descrita em JSON e operações pelo componente fiscal",
    Nfe);

}  // namespace
}  // namespace balcao::cli
