// balcao-cli exportar: the accountant's month in one ZIP archive (every
// authorized NFC-e, cancellation and voiding of the month, and a CSV
// summary), as the window's "Compactar XMLs" writes it.
#include <QString>
#include <filesystem>
#include <iostream>

#include "app/emissao/ExportacaoMensal.h"
#include "app/tabelas/TabelasLocais.h"
#include "cli/Commands.h"

namespace balcao::cli {
namespace {

const char* const kUso =
    "uso: exportar --mes AAAAMM -o ARQUIVO.zip [--pasta PASTA_DO_PROGRAMA]\n"
    "     (as NFC-e autorizadas, os cancelamentos e as inutilizações do mês, com\n"
    "      um resumo em CSV; sem --pasta, a pasta do programa)";

int Exportar(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, {"--mes", "-o", "--pasta"});
  if (!args.positional.empty() || !args.Has("--mes") || !args.Has("-o")) throw UsageError(kUso);
  QString pasta = app::PastaPrograma();
  if (args.Has("--pasta")) {
    if (!std::filesystem::is_directory(args.Get("--pasta")))
      throw UsageError("--pasta: pasta inexistente: " + args.Get("--pasta"));
    pasta = QString::fromStdString(args.Get("--pasta"));
  }
  app::TMesExportacao mes;
  try {
    mes = app::LerMes(QString::fromStdString(args.Get("--mes")));
  } catch (const app::EExportacao& e) {
    throw UsageError(e.what());
  }
  const QString saida = QString::fromStdString(args.Get("-o"));
  try {
    const app::TResultadoExportacao r = app::ExportarMes(pasta, mes, saida);
    std::cout << "Arquivo: " << saida.toStdString() << "\nNFC-e autorizadas: " << r.autorizadas
              << "\nNFC-e canceladas: " << r.canceladas
              << "\nEventos de cancelamento: " << r.eventos
              << "\nInutilizações: " << r.inutilizacoes << "\n";
    return 0;
  } catch (const app::EExportacao& e) {
    std::cerr << e.what() << "\n";
    return 1;  // nothing to export in that month
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;  // the output could not be written, or a document read
  }
}

[[maybe_unused]] const bool registrado = Register(
    "exportar", "exportar --mes AAAAMM -o ARQ.zip  XML e resumo CSV do mês em um arquivo ZIP",
    Exportar);

}  // namespace
}  // namespace balcao::cli
