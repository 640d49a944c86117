// balcao-cli venda emitir, run as a user would against the local authority:
// a sale from JSON (items by product code) authorized, with key, protocol,
// stored file and receipt PDF printed; sales refused before anything is
// signed exit 2 with the reason; a number already issued is not issued again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wrestrict"
#include "app/emissao/support/LojaTeste.h"
#include "cli/RunCli.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace {

using balcao::teste::CliResult;
using balcao::teste::RunCli;

const std::string kSchemas = std::filesystem::path(BALCAO_CLI).parent_path().string() + "/SCHEMAS";

// The value printed after "Nome: " on its own line.
std::string Linha(const std::string& saida, const std::string& nome) {
  // Takes the first occurrence of the label, wherever it stands in the output.
  const size_t p = saida.find(nome + ": ");
  if (p == std::string::npos) return {};
  // The 2 covers the colon and the space: for "Chave" found at 0, the value starts at 7.
  const size_t inicio = p + nome.size() + 2;
  // Without a final newline find returns npos, and the huge length left after the subtraction
  // makes substr take the rest of the text.
  return saida.substr(inicio, saida.find('\n', inicio) - inicio);
}

// Sets up a whole shop for each test: the simulated authority and the shop's tables share one
// program folder, and Emitir runs the command against them.
class VendaCli : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<balcao::teste::SimuladorLocal>(pasta.Caminho(), BALCAO_SOURCE_DIR);
    balcao::teste::CriarTabelasLoja(pasta.Caminho());
    setenv("BALCAO_TESTE_SENHA", balcao::teste::SimuladorLocal::kSenhaPfx, 1);
    setenv("BALCAO_TESTE_CSC", "0123456789ABCDEF0123456789ABCDEF", 1);
  }
  void TearDown() override {
    unsetenv("BALCAO_TESTE_SENHA");
    unsetenv("BALCAO_TESTE_CSC");
    // Stops the simulator while its folder still exists, as pasta is only destroyed after
    // TearDown.
    sim.reset();
  }
  // Rewrites venda.json on each call, and the temporary stream closes it before the program reads
  // it, so one test can issue several sales.
  CliResult Emitir(const std::string& json) {
    const std::string arquivo = pasta.Caminho() + "venda.json";
    std::ofstream(arquivo) << json;
    return RunCli({"venda", "emitir", arquivo, "--pfx", sim->Pfx(), "--senha-env",
                   "BALCAO_TESTE_SENHA", "--csc-id", "1", "--csc-env", "BALCAO_TESTE_CSC",
                   "--raizes", sim->PastaRaizes(), "--schemas", kSchemas, "--modelo",
                   std::string(BALCAO_SOURCE_DIR) + "/data/DANFeNFCe.xml"});
  }

  // Declared before sim, so it is built first and destroyed last; the simulator works inside this
  // folder.
  balcao::teste::PastaPrograma pasta;
  std::unique_ptr<balcao::teste::SimuladorLocal> sim;
};

TEST_F(VendaCli, EmiteAVendaDoJsonEImprimeOQueGravou) {
  // The second item leaves out qtd, so the sale also depends on a default quantity.
  const std::string venda =
      R"({"numero": 57, "nome_cliente": "JOAO DA SILVA", "cpf": "123.456.789-09",
          "dinheiro": "20", "itens": [{"codigo_produto": 1, "qtd": "4"},
                                      {"codigo_produto": 2}]})";
  const CliResult r = Emitir(venda);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string chave = Linha(r.out, "Chave");
  ASSERT_EQ(chave.size(), 44u) << r.out;
  // The number follows 25 digits of the key: 2 for the state, 4 for year and month, 14 for the
  // CNPJ, 2 for the model and 3 for the series.
  EXPECT_EQ(chave.substr(25, 9), "000000057");
  EXPECT_EQ(Linha(r.out, "Protocolo").size(), 15u);
  EXPECT_EQ(Linha(r.out, "Status").substr(0, 3), "100");
  const std::string arquivo = Linha(r.out, "Arquivo");
  EXPECT_NE(balcao::teste::ReadAll(arquivo).find("<nfeProc"), std::string::npos);
  // The folder is the month of issue taken from the key: digits 2403 at position 2 give 202403.
  EXPECT_NE(arquivo.find("/Transmitidas/20" + chave.substr(2, 4) + "/"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Linha(r.out, "PDF"))) << r.out;

  // The same number again: refused without sending.
  const CliResult outra = Emitir(venda);
  // Exit 2 and not 1, because the refusal is local and not an answer from the authority.
  EXPECT_EQ(outra.exitCode, 2) << outra.out;
  EXPECT_NE(outra.err.find("57"), std::string::npos) << outra.err;
}

TEST_F(VendaCli, VendaRecusadaAntesDeAssinar) {
  // In order: a card paying more than the total, cash below the total, an unknown product, a
  // number that is not numeric and a JSON array cut short.
  const std::pair<std::string, std::string> casos[] = {
      {R"({"numero": 58, "cartao": "50", "itens": [{"codigo_produto": 2}]})",
       "Troco só em dinheiro"},
      {R"({"numero": 58, "dinheiro": "1", "itens": [{"codigo_produto": 2}]})",
       "Venda não pode Deixar Débito"},
      {R"({"numero": 58, "dinheiro": "1", "itens": [{"codigo_produto": 99}]})",
       "produto 99 não encontrado"},
      {R"({"numero": "x"})", "\"numero\""},
      {"[1, 2", "JSON inválido"},
  };
  for (const auto& [json, mensagem] : casos) {
    const CliResult r = Emitir(json);
    EXPECT_EQ(r.exitCode, 2) << json << r.out;
    EXPECT_NE(r.err.find(mensagem), std::string::npos) << json << "\n" << r.err;
    // No numbering file may appear, so a refused sale uses up no number and the rows can share 58.
    EXPECT_FALSE(std::filesystem::exists(pasta.Caminho() + "dados/numeracao.json")) << json;
  }
}

}  // namespace
