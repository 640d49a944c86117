// balcao-cli endpoint, run as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

// GCC 12 at -O3 reports a false -Wrestrict inside std::string's
// operator+(const char*, std::string&&) once RunCli is inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;

// A program folder without an override file unless a test writes one.
class Endpoint : public ::testing::Test {
 protected:
  // Gives each test its own empty program folder and points BALCAO_HOME at it. The program started
  // by RunCli inherits the variable, so an NFeServicos.ini in some other program folder does not
  // decide the results.
  void SetUp() override {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "balcao-endpoint-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's writable
    // buffer and why pasta is copied only afterwards.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta = modelo;
    setenv("BALCAO_HOME", pasta.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("BALCAO_HOME");
    std::filesystem::remove_all(pasta);
  }
  std::string pasta;
};

TEST_F(Endpoint, PrintsUrlAndVersionFound) {
  struct Caso {
    std::vector<std::string> args;
    const char* saida;
  };
  // The version printed is that of the entry found, not the one asked for: RecepcaoEvento for BA
  // is requested with 4.00 and answers 1.00. Without --versao the first case gets 4.00, and a
  // plain 2 is accepted and printed as 2.00. The model may be given as NFCe or as 65.
  const Caso casos[] = {
      {{"--modelo", "NFCe", "--uf", "SP", "--ambiente", "producao", "--servico", "NfeAutorizacao"},
       "URL: https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx\nVersão: 4.00\n"},
      {{"--modelo", "65", "--uf", "BA", "--ambiente", "homologacao", "--servico", "RecepcaoEvento",
        "--versao", "4.00"},
       "URL: https://nfce-homologacao.svrs.rs.gov.br/ws/recepcaoevento/recepcaoevento4.asmx\n"
       "Versão: 1.00\n"},
      {{"--modelo", "NFCe", "--uf", "SP", "--ambiente", "producao", "--servico", "URL-QRCode",
        "--versao", "2"},
       "URL: https://www.nfce.fazenda.sp.gov.br/qrcode\nVersão: 2.00\n"},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args = {"endpoint"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.saida);
  }
}

TEST_F(Endpoint, TableErrorsExitWithOne) {
  // The arguments are well formed, so the failure comes from the table lookup and exits with 1.
  // The message shows how the section name is put together: model, state and a letter for the
  // environment, here NFCe, SVC-AN and P.
  const auto r = RunCli({"endpoint", "--modelo", "NFCe", "--uf", "SVC-AN", "--ambiente", "producao",
                         "--servico", "NfeAutorizacao"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Sessão \"NFCe_SVC-AN_P\", não encontrada no arquivo \"NFeServicos\"\n");

  // Here the section NFCe_SP_P exists and only the service is missing from it, which gives a
  // different message.
  const auto semServico = RunCli({"endpoint", "--modelo", "NFCe", "--uf", "SP", "--ambiente",
                                  "producao", "--servico", "NfeInexistente"});
  EXPECT_EQ(semServico.exitCode, 1);
  EXPECT_EQ(semServico.err,
            "URL para o serviço \"NfeInexistente\" não encontrada na sessão \"NFCe_SP_P\" no "
            "arquivo \"NFeServicos\"\n");
}

TEST_F(Endpoint, OverrideFileInTheProgramFolderWins) {
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the program starts. The key carries its version after the underscore, and since
  // the command gives no --versao, the 3.10 printed below comes from NfeStatusServico_3.10.
  std::ofstream(std::filesystem::path(pasta) / "NFeServicos.ini")
      << "[NFCe_SP_H]\r\nNfeStatusServico_3.10=https://local/status310\r\n";
  const auto r = RunCli({"endpoint", "--modelo", "NFCe", "--uf", "SP", "--ambiente", "homologacao",
                         "--servico", "NfeStatusServico"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "URL: https://local/status310\nVersão: 3.10\n");
}

TEST_F(Endpoint, WrongUsageExitsWithTwo) {
  // After the bare command, each list has one thing wrong: a model that is not accepted, an
  // unknown environment, a version that is not a number, no --servico, and an unknown option.
  // These are refused with exit code 2, as opposed to the 1 of a failed lookup.
  const std::vector<std::vector<std::string>> usos = {
      {"endpoint"},
      {"endpoint", "--modelo", "CTe", "--uf", "SP", "--ambiente", "producao", "--servico", "X"},
      {"endpoint", "--modelo", "NFe", "--uf", "SP", "--ambiente", "teste", "--servico", "X"},
      {"endpoint", "--modelo", "NFe", "--uf", "SP", "--ambiente", "producao", "--servico", "X",
       "--versao", "quatro"},
      {"endpoint", "--modelo", "NFe", "--uf", "SP", "--ambiente", "producao"},
      {"endpoint", "--modelo", "NFe", "--uf", "SP", "--ambiente", "producao", "--servico", "X",
       "--desconhecida", "1"},
  };
  for (const auto& uso : usos) {
    const auto r = RunCli(uso);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
