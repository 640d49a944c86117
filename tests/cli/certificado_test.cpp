// balcao-cli certificado info: the data of the fixture certificates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace {

using balcao::testing::RunCli;

const std::string kCerts = std::string(BALCAO_SHARED_DIR) + "/fixtures/certs/";

TEST(CliCertificado, MostraOsDados) {
  struct Caso {
    std::string arquivo, senha, saida;
  };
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
  const std::string ausente = kCerts + "nao_existe.pfx";
  const std::vector<Caso> casos = {
      {{"certificado", "info", kCerts + "novo_expired_certificate.pfx", "--senha", "errada"},
       1,
       "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\n"},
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
    if (!c.erro.empty()) {
      EXPECT_EQ(r.err, c.erro);
    }
  }
}

}  // namespace
