// balcao-cli ibpt: the real table imported and looked up from a shell; a
// file that is not a table leaves dados/ncm.xml as it was.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cli/RunCli.h"

namespace {

using balcao::teste::ReadAll;
using balcao::teste::RunCli;
namespace fs = std::filesystem;

// Imports a real table into a temporary program folder, looks codes up in it and then tries a file
// that is not a table. The steps share that folder and depend on their order: the lookups read
// what the first import stored, and the rejected import is judged against it.
const std::string kTabelaSP =
    std::string(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv";

TEST(CliIbpt, ImportarEConsultar) {
  char modelo[] = "/tmp/balcao-ibpt-XXXXXX";
  ASSERT_NE(mkdtemp(modelo), nullptr);
  const std::string home = modelo;
  setenv("BALCAO_HOME", home.c_str(), 1);
  const std::string ncm = home + "/dados/ncm.xml";

  auto r = RunCli({"ibpt", "importar", kTabelaSP});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "12147 linhas importadas; versão 25.1.E, chave 8AFAC7, UF SP\n");

  r = RunCli({"ibpt", "consultar", "22030000", "--ex", "01"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "22030000 ex 01: Chope\n"
            "federal nacional 13.97%, federal importado 18.07%, estadual 22.00%, municipal "
            "0.00%\n"
            "versão 251E, vigência até 31/05/2025\n");
  // A code absent from the table exits with 1, not with the 2 of wrong usage.
  r = RunCli({"ibpt", "consultar", "99999999"});
  EXPECT_EQ(r.exitCode, 1);

  // Taken after the successful import, so the comparison below shows that the rejected file left
  // the stored table byte for byte the same.
  const std::string antes = ReadAll(ncm);
  const std::string falsa = home + "/falsa.csv";
  std::ofstream(falsa) << "nome;preco\nabc;1\n";
  r = RunCli({"ibpt", "importar", falsa});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("não é uma tabela IBPT"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(ncm), antes);

  EXPECT_EQ(RunCli({"ibpt", "importar"}).exitCode, 2);
  EXPECT_EQ(RunCli({"ibpt", "apagar"}).exitCode, 2);
  unsetenv("BALCAO_HOME");
  fs::remove_all(home);
}

}  // namespace
