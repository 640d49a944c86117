// balcao-cli exportar, run as a user would over a program folder with
// documents of November and December 2026: the month's archive written and
// counted; a bad month, a missing option or folder, an empty month and an
// output that cannot be written, each with its exit code and message and no
// file left.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/emissao/support/DocumentosDoMes.h"
#include "cli/RunCli.h"

namespace {

using balcao::teste::CliResult;
using balcao::teste::RunCli;

class ExportarCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "balcao-exportar-XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta = modelo + "/";
    balcao::teste::GravarDocumentos(pasta, balcao::teste::DocumentosNovembroDezembro());
  }
  void TearDown() override {
    unsetenv("BALCAO_HOME");
    std::filesystem::remove_all(pasta);
  }
  std::string pasta;
};

TEST_F(ExportarCli, GravaOMesOuDizPorQueNao) {
  struct Caso {
    std::vector<std::string> args;
    std::string saida;  // the -o given (empty: none)
    int codigo;
    std::string texto;  // on standard output when 0, on standard error otherwise
  } casos[] = {
      {{"--mes", "202611", "--pasta", pasta},
       pasta + "nov.zip",
       0,
       "NFC-e autorizadas: 2\nNFC-e canceladas: 1\nEventos de cancelamento: 1\nInutilizações: 1"},
      {{"--mes", "202612", "--pasta", pasta}, pasta + "dez.zip", 0, "NFC-e autorizadas: 1\n"},
      {{"--mes", "202610", "--pasta", pasta},
       pasta + "out.zip",
       1,
       "Nenhum documento autorizado, cancelamento ou inutilização em 10/2026; nenhum arquivo "
       "foi gravado."},
      {{"--mes", "202613", "--pasta", pasta},
       pasta + "x.zip",
       2,
       "Mês inválido: \"202613\". Informe o ano e o mês como AAAAMM, por exemplo 202611."},
      {{"--mes", "202611", "--pasta", pasta}, "", 2, "uso: exportar --mes AAAAMM -o"},
      {{"-o", pasta + "y.zip", "--pasta", pasta}, "", 2, "uso: exportar --mes AAAAMM -o"},
      {{"--mes", "202611", "--pasta", pasta + "nenhuma"},
       pasta + "z.zip",
       2,
       "--pasta: pasta inexistente"},
      {{"--mes", "202611", "--pasta", pasta},
       pasta + "nao/existe/nov.zip",
       2,
       "Não foi possível gravar o arquivo " + pasta + "nao/existe/nov.zip"},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args{"exportar"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.saida.empty()) args.insert(args.end(), {"-o", c.saida});
    SCOPED_TRACE(testing::PrintToString(args));
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.codigo) << r.out << r.err;
    EXPECT_NE((c.codigo == 0 ? r.out : r.err).find(c.texto), std::string::npos) << r.out << r.err;
    if (!c.saida.empty()) {
      EXPECT_EQ(std::filesystem::exists(c.saida), c.codigo == 0);
    }
  }

  // Without --pasta, the program folder (BALCAO_HOME).
  setenv("BALCAO_HOME", pasta.c_str(), 1);
  const CliResult r = RunCli({"exportar", "--mes", "202611", "-o", pasta + "home.zip"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(pasta + "home.zip"));
}

}  // namespace
