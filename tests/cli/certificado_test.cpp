// balcao-cli certificado info: the data of the fixture certificates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/EntradaPadrao.h"
#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;
using balcao::teste::RunCliComEntrada;

// Checks that certificado info prints a certificate's data, refuses bad input with the right exit
// code, and takes the password equally well from the command line, standard input or the
// environment. Each test walks a table of cases, starts the program once per row and compares exit
// code and output. Exit code 1 goes with a certificate that could not be read, 2 with arguments or
// a password source that could not be used. The BALCAO_TESTE_ variables set here reach the program
// because a child process inherits the environment.
const std::string kCerts = std::string(BALCAO_SHARED_DIR) + "/fixtures/certs/";

TEST(CliCertificado, MostraOsDados) {
  struct Caso {
    std::string arquivo, senha, saida;
  };
  // The first certificate expired in 2010 and is still read with exit code 0, so info reports the
  // expiry date without refusing it. The second belongs to a CPF holder: its CNPJ line is still
  // printed, with nothing after the label. The whole text is compared, which fixes the order of
  // the lines as well as their values.
  const std::vector<Caso> casos = {
      {"novo_expired_certificate.pfx", "associacao",
       "NumeroSerie: 313838\n"
       "RazaoSocial: NFe - Associacao NF-e\n"
       "CNPJ: 99999090910270\n"
       "DataVenc: 02/10/2010 17:07:03\n"
       "Certificadora: NFe - AC Intermediaria 1\n"
       "IssuerName: C=BR, ST=RS, L=Porto Alegre, O=Teste Projeto NFe RS, OU=Teste Projeto NFe "
       "RS, CN=NFe - AC Intermediaria 1\n"
       "ThumbPrint: DF46FA6245FA8DE38C86123D0CFFBAF6DFFBE326\n"},
      {"cert_cpf_90483926086_minhasenha.pfx", "minhasenha",
       "NumeroSerie: 1E08CBB1DB8CF169478AF794911A0A8A967593E7\n"
       "RazaoSocial: 904.839.260-86\n"
       "CNPJ: \n"
       "DataVenc: 03/06/2034 21:37:13\n"
       "Certificadora: 904.839.260-86\n"
       "IssuerName: C=BR, ST=S~ão Paulo, L=São Paulo, O=OneWeb, OU=TI, CN=904.839.260-86, "
       "emailAddress=email@suaempresa.com.br\n"
       "ThumbPrint: A5D8460D2ECDB7B8C422C96D3577297FD2E01A3B\n"},
  };
  for (const auto& c : casos) {
    const auto r = RunCli({"certificado", "info", kCerts + c.arquivo, "--senha", c.senha});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.saida);
  }
}

TEST(CliCertificado, ErrosEUso) {
  struct Caso {
    std::vector<std::string> args;
    int codigo;
    std::string erro;
  };
  // Kept in a variable because the expected message repeats the path exactly as it was given.
  const std::string ausente = kCerts + "nao_existe.pfx";
  const std::vector<Caso> casos = {
      {{"certificado", "info", kCerts + "novo_expired_certificate.pfx", "--senha", "errada"},
       1,
       "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n"
       "Causa: error:11800071:PKCS12 routines::mac verify failure\n"},
      {{"certificado", "info", ausente, "--senha", "x"},
       1,
       "Arquivo: " + ausente + " não encontrado, e DadosPFX não informado\n"},
      {{"certificado", "info", kCerts + "novo_expired_certificate.pfx"}, 2, ""},
      {{"certificado", "mostrar", "x.pfx", "--senha", "x"}, 2, ""},
      {{"certificado"}, 2, ""},
  };
  for (const auto& c : casos) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.codigo) << r.err;
    EXPECT_EQ(r.out, "");
    // The usage cases leave erro empty: for them only exit code 2 and an empty standard output are
    // required, not the wording.
    if (!c.erro.empty()) {
      EXPECT_EQ(r.err, c.erro);
    }
  }
}

// The password kept out of the process list: from standard input or from an
// environment variable. Each route must hand over exactly what was given.
TEST(CliCertificado, SenhaPelaEntradaPadraoOuPeloAmbiente) {
  const std::string pfx = kCerts + "cert_cpf_90483926086_minhasenha.pfx";
  // The output of the plain --senha route is the reference that the successful cases below must
  // reproduce byte for byte.
  const auto direta = RunCli({"certificado", "info", pfx, "--senha", "minhasenha"});
  ASSERT_EQ(direta.exitCode, 0) << direta.err;
  const std::string senhaErrada =
      "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n"
      "Causa: error:11800071:PKCS12 routines::mac verify failure\n";
  setenv("BALCAO_TESTE_SENHA_CERTA", "minhasenha", 1);
  // The trailing space makes this a different password. It must fail, which shows that the value
  // of the variable is not trimmed on its way to the certificate.
  setenv("BALCAO_TESTE_SENHA_ERRADA", "minhasenha ", 1);
  // Cleared in case the environment that started the tests already defines it.
  unsetenv("BALCAO_TESTE_SENHA_AUSENTE");

  struct Caso {
    std::vector<std::string> opcoes;
    std::string entrada;
    int codigo;
    std::string saida;
    std::string erro;  // start of standard error
  };
  // From standard input the password is the first line without its ending: \n and \r\n are both
  // dropped, later lines are ignored, and a last line without a newline still counts. Input one
  // letter short, "minhasenh", must give the wrong password error, while empty input is a usage
  // error.
  const std::vector<Caso> casos = {
      {{"--senha", "-"}, "minhasenha\n", 0, direta.out, ""},
      {{"--senha", "-"}, "minhasenha\r\nresto\n", 0, direta.out, ""},
      {{"--senha", "-"}, "minhasenha", 0, direta.out, ""},
      {{"--senha", "-"}, "minhasenh\n", 1, "", senhaErrada},
      {{"--senha", "-"}, "", 2, "", "balcao-cli certificado: nenhuma senha na entrada padrão\n"},
      {{"--senha-env", "BALCAO_TESTE_SENHA_CERTA"}, "", 0, direta.out, ""},
      {{"--senha-env", "BALCAO_TESTE_SENHA_ERRADA"}, "", 1, "", senhaErrada},
      {{"--senha-env", "BALCAO_TESTE_SENHA_AUSENTE"},
       "",
       2,
       "",
       "balcao-cli certificado: variável de ambiente não definida: BALCAO_TESTE_SENHA_AUSENTE\n"},
      {{"--senha", "minhasenha", "--senha-env", "BALCAO_TESTE_SENHA_CERTA"},
       "",
       2,
       "",
       "balcao-cli certificado: use --senha ou --senha-env, não os dois\n"},
  };
  for (const auto& c : casos) {
    std::vector<std::string> args = {"certificado", "info", pfx};
    args.insert(args.end(), c.opcoes.begin(), c.opcoes.end());
    const auto r = RunCliComEntrada(args, c.entrada);
    const std::string rotulo = c.opcoes[0] + " " + c.opcoes[1] + " <" + c.entrada + ">";
    EXPECT_EQ(r.exitCode, c.codigo) << rotulo << "\n" << r.err;
    EXPECT_EQ(r.out, c.saida) << rotulo;
    // Only the start of standard error is compared. With an empty erro, substr(0, 0) is also empty
    // and the check passes whatever was printed.
    EXPECT_EQ(r.err.substr(0, c.erro.size()), c.erro) << rotulo;
    // The password never reaches the output.
    EXPECT_EQ(r.err.find("minhasenha"), std::string::npos) << rotulo;
  }
}

}  // namespace
