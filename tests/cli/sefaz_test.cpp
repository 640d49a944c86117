// balcao-cli sefaz status, nfe enviar/consultar/cancelar and inutilizar, run
// as a user would: wrong usage is exit 2 before anything is sent, a server
// that cannot be reached is exit 2 with the transport's message, and the
// password never reaches the output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wrestrict"
#include "cli/RunCli.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace {

using balcao::teste::CliResult;
using balcao::teste::RunCli;

// Strings at namespace scope in one file are initialised from top to bottom, so this one has to
// stay above kPfx, which is built from it.
const std::string kShared = BALCAO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
// The package the build copies beside the program.
const std::string kSchemas = std::filesystem::path(BALCAO_CLI).parent_path().string() + "/SCHEMAS";
// A well-formed 44-digit key: 35, 2403, a 14-digit CNPJ, 65, series 001, number 000000101, 1, code
// 20304050 and check digit 1. The modulo 11 sum over the first 43 digits is 439, which leaves 10,
// and 11 - 10 gives the final 1. The wrong-usage cases need a key that passes this check, so that
// what they refuse is the other argument.
const std::string kChave = "35240306157250000116650010000001011203040501";

// Gives each test a new empty folder and passes it to the program through BALCAO_HOME, so what one
// run leaves on disk cannot influence another test or the user's own files.
class SefazCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the template must end in them and be held in a
    // writable string.
    std::string modelo = (std::filesystem::temp_directory_path() / "balcao-sefaz-XXXXXX").string();
    // A failed ASSERT in SetUp makes gtest skip the test body, so no command runs without its
    // folder.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta = modelo;
    setenv("BALCAO_HOME", pasta.c_str(), 1);
    // The commands receive the name of this variable in --senha-env, which keeps the password
    // itself off the command line.
    setenv("BALCAO_TESTE_SENHA", "minhasenha", 1);
  }
  void TearDown() override {
    unsetenv("BALCAO_HOME");
    unsetenv("BALCAO_TESTE_SENHA");
    // Takes along whatever the run wrote under the folder, subfolders included.
    std::filesystem::remove_all(pasta);
  }
  std::string pasta;
};

TEST_F(SefazCli, UsoErradoSaiCom2SemEnviar) {
  // Each row breaks one rule. The short justification has 12 characters and the long one 256, one
  // on either side of the accepted length. The altered key keeps 43 digits and swaps the last 1
  // for a 9, so its length is right and only the check digit fails. The second voiding has its
  // range reversed, from 12 down to 10.
  const std::vector<std::vector<std::string>> casos = {
      {"sefaz"},
      {"sefaz", "estado"},
      {"sefaz", "status", "--ambiente", "teste"},
      {"sefaz", "status", "--uf", "XX"},
      {"nfe", "enviar"},
      {"nfe", "enviar", "venda.xml", "--sincrono", "--assincrono"},
      {"nfe", "enviar", "venda.xml", "--lote", "abc"},
      {"nfe", "cancelar", kChave, "--protocolo", "135240000000001", "--justificativa",
       "curta demais"},
      {"nfe", "cancelar", kChave, "--protocolo", "135240000000001", "--justificativa",
       std::string(256, 'x')},
      {"nfe", "cancelar", kChave.substr(0, 43) + "9", "--protocolo", "135240000000001",
       "--justificativa", "Venda desfeita pelo cliente"},
      {"nfe", "cancelar", kChave, "--justificativa", "Venda desfeita pelo cliente"},
      {"inutilizar", "--serie", "1", "--inicio", "10", "--fim", "12"},
      {"inutilizar", "--serie", "1", "--inicio", "12", "--fim", "10", "--justificativa",
       "Numeracao pulada por falha"},
      {"nfe", "consultar", "123"},
  };
  for (const auto& args : casos) {
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << "\n" << r.out << r.err;
    // A missing GERADAS folder stands as the proof that the command stopped before producing a
    // request. The cases share one folder, so a row that created it would make the rows after it
    // fail here too.
    EXPECT_FALSE(std::filesystem::exists(pasta + "/GERADAS")) << args.back();
  }
}

// The endpoint table of the program folder points at a port where nobody
// listens: a transport failure, exit 2, with the failed address.
TEST_F(SefazCli, ServidorInalcancavelSaiCom2) {
  // The stream is a temporary, closed at the end of this statement, so the table is complete on
  // disk before the command starts. The section name has to agree with the SP and homologacao
  // given below, or the address would not be picked up. Port 1 on the loopback keeps the failure
  // local, with no outside network needed.
  std::ofstream(pasta + "/NFeServicos.ini")
      << "[NFCe_SP_H]\nNfeStatusServico_4.00=https://127.0.0.1:1/ws/NFeStatusServico4.asmx\n";
  const CliResult r = RunCli({"sefaz", "status", "--uf", "SP", "--ambiente", "homologacao", "--pfx",
                              kPfx, "--senha-env", "BALCAO_TESTE_SENHA", "--schemas", kSchemas});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("WebService Consulta Status serviço:"), std::string::npos) << r.err;
  // The address must come back exactly as written in the table, which also shows that the table in
  // BALCAO_HOME was the one read.
  EXPECT_NE(r.err.find("URL: https://127.0.0.1:1/ws/NFeStatusServico4.asmx"), std::string::npos)
      << r.err;
  EXPECT_EQ((r.out + r.err).find("minhasenha"), std::string::npos);
}

}  // namespace

namespace {

// The commands against the local authority: status, a signed sale sent
// (exit 0, the nfeProc stored), a consultation, the same sale again refused
// (exit 1 with the authority's code and reason), its cancellation and a
// number-range voiding, each with a refusal.
TEST_F(SefazCli, ComandosContraAAutoridadeLocal) {
  // The trailing slash is needed because file names are appended to this string directly.
  const std::string home = pasta + "/";
  balcao::teste::SimuladorLocal sim(home, BALCAO_SOURCE_DIR);
  setenv("BALCAO_TESTE_SENHA_SIM", balcao::teste::SimuladorLocal::kSenhaPfx, 1);
  // Options shared by the commands below. The root certificates come from the simulator, since its
  // server certificate is not one a system store would know.
  const std::vector<std::string> comuns = {"--uf",        "SP",
                                           "--ambiente",  "homologacao",
                                           "--pfx",       sim.Pfx(),
                                           "--senha-env", "BALCAO_TESTE_SENHA_SIM",
                                           "--raizes",    sim.PastaRaizes(),
                                           "--schemas",   kSchemas};
  // Takes the arguments by value, so appending the common options leaves the caller's vector as it
  // was. The cancellation relies on this, as its vector is passed twice.
  auto comando = [&](std::vector<std::string> args) {
    args.insert(args.end(), comuns.begin(), comuns.end());
    return RunCli(args);
  };

  const CliResult status = comando({"sefaz", "status"});
  EXPECT_EQ(status.exitCode, 0) << status.out << status.err;
  // 107 is the authority's code for a service in operation.
  EXPECT_NE(status.out.find("cStat: 107"), std::string::npos) << status.out;

  // A sale of the shop issued now, signed by this program.
  const std::string assinada = home + "assinada.xml";
  std::ofstream(assinada, std::ios::binary)
      << balcao::teste::NFCeAssinadaPeloCli(77, "20304050", home);

  // The steps from here on depend on each other: the key and protocol printed by this run feed the
  // consultation and the cancellation, and number 77 becomes taken for the voiding at the end.
  const CliResult enviar = comando({"nfe", "enviar", assinada, "--sincrono", "--lote", "9"});
  EXPECT_EQ(enviar.exitCode, 0) << enviar.out << enviar.err;
  EXPECT_NE(enviar.out.find("Status: 100 - "), std::string::npos) << enviar.out;
  // The label has 9 characters, so the path starts at arquivo + 9 and its length is the newline
  // position less arquivo less 9. With the label at 100 and the newline at 150, that is 41
  // characters from 109.
  const size_t arquivo = enviar.out.find("Arquivo: ");
  ASSERT_NE(arquivo, std::string::npos) << enviar.out;
  const std::string nfeProc =
      enviar.out.substr(arquivo + 9, enviar.out.find('\n', arquivo) - arquivo - 9);
  EXPECT_NE(balcao::teste::ReadAll(nfeProc).find("<protNFe"), std::string::npos) << nfeProc;

  // Skips the 7 characters of the label and takes the fixed 44 digits of a key.
  const std::string chave = enviar.out.substr(enviar.out.find("Chave: ") + 7, 44);
  const CliResult consultar = comando({"nfe", "consultar", chave});
  EXPECT_EQ(consultar.exitCode, 0) << consultar.out << consultar.err;

  // Scripts a single 225 reply for the authorization service, so the code expected below is set by
  // the test and not by how the simulator judges a repeated sale.
  sim.Cenario(R"({"servicos": {"NFeAutorizacao4": {"cStat": 225, "vezes": 1}}})");
  const CliResult recusa = comando({"nfe", "enviar", assinada, "--lote", "10"});
  EXPECT_EQ(recusa.exitCode, 1) << recusa.out << recusa.err;
  // rfind with position 0 can only match at the start, so this demands that the error text begins
  // with the code.
  EXPECT_EQ(recusa.err.rfind("225 - ", 0), 0u) << recusa.err;

  // The sale cancelled (exit 0, the procEventoNFe path printed), then the
  // same cancellation again refused by the authority (exit 1, 573).
  const std::string protocolo = enviar.out.substr(enviar.out.find("Protocolo: ") + 11, 15);
  // Built once so that the second attempt repeats the first word for word, and the refusal can
  // only come from the event being registered already.
  const std::vector<std::string> cancelamento = {"nfe",
                                                 "cancelar",
                                                 chave,
                                                 "--protocolo",
                                                 protocolo,
                                                 "--justificativa",
                                                 "Cliente desistiu da compra"};
  const CliResult cancelar = comando(cancelamento);
  EXPECT_EQ(cancelar.exitCode, 0) << cancelar.out << cancelar.err;
  // 135 is the code for an event registered and linked to its document.
  EXPECT_NE(cancelar.out.find("Status: 135 - "), std::string::npos) << cancelar.out;
  const size_t evento = cancelar.out.find("Arquivo: ");
  ASSERT_NE(evento, std::string::npos) << cancelar.out;
  EXPECT_NE(balcao::teste::ReadAll(
                cancelar.out.substr(evento + 9, cancelar.out.find('\n', evento) - evento - 9))
                .find("<procEventoNFe"),
            std::string::npos);
  const CliResult repetido = comando(cancelamento);
  EXPECT_EQ(repetido.exitCode, 1) << repetido.out << repetido.err;
  EXPECT_EQ(repetido.err.rfind("573 - ", 0), 0u) << repetido.err;

  // A range voided (exit 0, ProcInutNFe stored), then one holding the
  // authorized number 77 refused (exit 1, 241).
  const CliResult inutilizar = comando({"inutilizar", "--serie", "1", "--inicio", "80", "--fim",
                                        "82", "--justificativa", "Numeracao pulada por falha"});
  EXPECT_EQ(inutilizar.exitCode, 0) << inutilizar.out << inutilizar.err;
  const size_t inu = inutilizar.out.find("Arquivo: ");
  ASSERT_NE(inu, std::string::npos) << inutilizar.out;
  EXPECT_NE(balcao::teste::ReadAll(
                inutilizar.out.substr(inu + 9, inutilizar.out.find('\n', inu) - inu - 9))
                .find("<ProcInutNFe"),
            std::string::npos);
  // The range 76 to 78 has 77 in the middle. That sale is cancelled by now, yet its number still
  // counts as used; the earlier range 80 to 82 stays clear of it.
  const CliResult usado = comando({"inutilizar", "--serie", "1", "--inicio", "76", "--fim", "78",
                                   "--justificativa", "Numeracao pulada por falha"});
  EXPECT_EQ(usado.exitCode, 1) << usado.out << usado.err;
  EXPECT_EQ(usado.err.rfind("241 - ", 0), 0u) << usado.err;

  // Both streams of the four main successful commands are joined, so one search covers them.
  EXPECT_EQ((status.out + status.err + enviar.out + enviar.err + cancelar.out + cancelar.err +
             inutilizar.out + inutilizar.err)
                .find(balcao::teste::SimuladorLocal::kSenhaPfx),
            std::string::npos);
}

}  // namespace
