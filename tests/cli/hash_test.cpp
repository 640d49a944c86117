// balcao-cli hash: digests and signatures of a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/EntradaPadrao.h"
#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;
using balcao::teste::RunCliComEntrada;

// Checks the digests and RSA signatures that the hash subcommand prints for a small file, and the
// arguments it refuses. The fixture writes a new file for each test and removes it afterwards, and
// the tests pass its path as the last argument. Signing uses the certificate named here, whose
// password comes from --senha, standard input or the environment. Because the signature scheme
// gives the same result each time, outputs can be compared with fixed text and with one another.
const std::string kPfx = std::string(BALCAO_SHARED_DIR) +
                         "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";

class CliHash : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/balcao-hash-XXXXXX";
    int fd = mkstemp(modelo);
    ASSERT_GE(fd, 0);
    // Exactly three bytes with no newline; the expected digests below hold only for this content.
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    arquivo = modelo;
  }
  void TearDown() override { std::remove(arquivo.c_str()); }
  std::string arquivo;
};

TEST_F(CliHash, ResumosEAssinaturas) {
  struct Caso {
    std::vector<std::string> opcoes;
    std::string saida;
  };
  // Without --saida the result is uppercase hexadecimal; with base64 the same bytes are encoded
  // differently, as the two sha256 rows show.
  const std::vector<Caso> casos = {
      {{"--digest", "sha256"}, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {{"--digest", "sha256", "--saida", "base64"}, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      {{"--digest", "md5"}, "900150983CD24FB0D6963F7D28E17F72"},
      {{"--digest", "sha1"}, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      // RSA PKCS#1 v1.5 signatures are deterministic: these were made with
      // the fixture's key by another tool.
      {{"--digest", "sha256", "--saida", "base64", "--assinar", "--pfx", kPfx, "--senha",
        "minhasenha"},
       "pgiL++q8BuOilC5qTo8PiSftYsrTklG82mvscim0e/50NFkD4YAPGOfb7E563hzrPVdtUqidE0VFMLZV26SIo4KRJ"
       "uLjwTcRCCfW+5kv5j4V6WJ6Steu8xhkNmFqyCokHHwPHLjNcJQponCJuWS7m+I6OSOYy0whwybtf3v4u9cRb88AJp"
       "odoWJUUc0jCU2Tfk859dxXMK5dlsPrzix0JS5EAw/f8WMcqGys32enxjlDln+A+BsWxL1BqOoxUxjhUspXjfpACX5"
       "fk0fXyFRpsiQ88WrsPM2AxmqYEWj2PAmHpKseqxDivHzW1A80xcxZDuKS8FGzNtmVgDHFlaYXmw=="},
  };
  for (const auto& c : casos) {
    std::vector<std::string> args = {"hash"};
    args.insert(args.end(), c.opcoes.begin(), c.opcoes.end());
    args.push_back(arquivo);
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.saida + "\n");
  }
  // The hexadecimal signature starts as the other tool's does.
  const auto r = RunCli(
      {"hash", "--digest", "sha1", "--assinar", "--pfx", kPfx, "--senha", "minhasenha", arquivo});
  // rfind with position 0 can match only at the start, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(r.out.rfind("00A86AF6ED1060013D605243944591C609CE3A8EB58B5E9AFE4FE482D38F121D", 0), 0u);
  // The signature has 256 bytes, hence 512 hexadecimal digits, plus the newline.
  EXPECT_EQ(r.out.size(), 512u + 1u);
}

TEST_F(CliHash, ErrosEUso) {
  struct Caso {
    std::vector<std::string> args;
    int codigo;
    std::string erro;
  };
  // md2 passes the argument check and fails when the digest is loaded, with exit code 1, while
  // crc32 is refused as wrong usage with 2. The signing options go together: --assinar without
  // --pfx is refused, and so are --pfx or --senha-env without --assinar.
  const std::vector<Caso> casos = {
      {{"hash", "--digest", "md2", "ARQ"}, 1, "Erro ao carregar Digest: md2\n"},
      {{"hash", "--digest", "sha256", "--assinar", "--pfx", kPfx, "--senha", "errada", "ARQ"},
       1,
       "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n"
       "Causa: error:11800071:PKCS12 routines::mac verify failure\n"},
      {{"hash", "--digest", "sha256", "/nao/existe"},
       1,
       "Não foi possível abrir o arquivo: /nao/existe\n"},
      {{"hash", "--digest", "crc32", "ARQ"}, 2, ""},
      {{"hash", "--digest", "sha256", "--saida", "binario", "ARQ"}, 2, ""},
      {{"hash", "--digest", "sha256", "--assinar", "ARQ"}, 2, ""},
      {{"hash", "--digest", "sha256", "--pfx", kPfx, "ARQ"}, 2, ""},
      {{"hash", "--digest", "sha256", "--senha-env", "HOME", "ARQ"}, 2, ""},
      {{"hash", "ARQ"}, 2, ""},
  };
  // Taken by value because casos is const and the ARQ marker in each list has to be replaced by
  // the path of the fixture's file.
  for (auto c : casos) {
    for (auto& a : c.args) {
      if (a == "ARQ") a = arquivo;
    }
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.codigo) << r.err;
    EXPECT_EQ(r.out, "");
    if (!c.erro.empty()) {
      EXPECT_EQ(r.err, c.erro);
    }
  }
}

// The signing password may also come from standard input or from the
// environment; the signature must be the one made with --senha.
TEST_F(CliHash, SenhaForaDaLinhaDeComando) {
  const std::vector<std::string> base = {"hash",   "--digest",  "sha256", "--saida",
                                         "base64", "--assinar", "--pfx",  kPfx};
  // Puts the password options between the common ones and the file, so the commands compared below
  // differ only in where the password comes from.
  auto comando = [&](std::vector<std::string> opcoes) {
    std::vector<std::string> args = base;
    args.insert(args.end(), opcoes.begin(), opcoes.end());
    args.push_back(arquivo);
    return args;
  };
  const auto direta = RunCli(comando({"--senha", "minhasenha"}));
  ASSERT_EQ(direta.exitCode, 0) << direta.err;
  // A signature of 256 bytes takes 344 base64 characters. The lower bound rules out comparing the
  // other routes with an empty or truncated reference.
  ASSERT_GT(direta.out.size(), 300u);

  setenv("BALCAO_TESTE_SENHA_HASH", "minhasenha", 1);
  // The newline must not become part of the password, or the certificate would not open.
  const auto pelaEntrada = RunCliComEntrada(comando({"--senha", "-"}), "minhasenha\n");
  EXPECT_EQ(pelaEntrada.exitCode, 0) << pelaEntrada.err;
  EXPECT_EQ(pelaEntrada.out, direta.out);
  const auto peloAmbiente = RunCli(comando({"--senha-env", "BALCAO_TESTE_SENHA_HASH"}));
  EXPECT_EQ(peloAmbiente.exitCode, 0) << peloAmbiente.err;
  EXPECT_EQ(peloAmbiente.out, direta.out);
}

}  // namespace
