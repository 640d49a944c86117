// Every NF-e / NFC-e among the fixtures makes the round trip a user makes
// with balcao-cli: `nfe json` of the file, `nfe gerar` of that JSON, and the
// result signed again with `nfe assinar` and a certificate made here. The
// generated document keeps every element and value of the original (only
// the changes the writer deliberately makes, listed with the fixtures, are
// applied to the original first), and the signed one passes the
// authority's schema and xmlsec1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/RunCli.h"
#include "fiscal/xml/nfer_arvore.h"
#include "fiscal/xml/normalizacoes_fixtures.h"

namespace balcao::teste {
namespace {

namespace fs = std::filesystem;

const std::string kShared = BALCAO_SHARED_DIR;

int Shell(const std::string& comando, std::string& saida) {
  saida.clear();
  FILE* p = popen(("(" + comando + ") 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) saida.append(buf.data(), n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first element of that name, depth first; null when there is none.
const teste::Elemento* Achar(const teste::Elemento& e, const std::string& nome) {
  if (e.nome == nome) return &e;
  for (const auto& f : e.filhos)
    if (const auto* r = Achar(f, nome)) return r;
  return nullptr;
}

// The date-times without their UTC offset.
teste::Elemento SemFuso(teste::Elemento e) {
  if ((e.nome == "dhEmi" || e.nome == "dhSaiEnt" || e.nome == "dhCont") && e.texto.size() == 25)
    e.texto.resize(19);
  for (auto& f : e.filhos) f = SemFuso(f);
  return e;
}

std::string ReplaceAllTexto(std::string s, const std::string& de, const std::string& para) {
  for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size()))
    s.replace(p, de.size(), para);
  return s;
}

class NfeIdaEVoltaCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pasta = fs::temp_directory_path() / ("balcao-cli-ida-volta-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    // A self-signed certificate of our own: it names no CNPJ, so it may
    // sign documents of any emitter.
    const std::string chave = (pasta / "chave.pem").string();
    certificado = (pasta / "cert.pem").string();
    pfx = (pasta / "teste.pfx").string();
    std::string saida;
    const int r = Shell(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "
        "'/CN=BALCAO TESTE DE ASSINATURA' -keyout " +
            chave + " -out " + certificado + " && openssl pkcs12 -export -inkey " + chave +
            " -in " + certificado + " -out " + pfx + " -passout pass:senha-de-teste",
        saida);
    ASSERT_EQ(r, 0) << saida;
  }
  static void TearDownTestSuite() { fs::remove_all(pasta); }
  void SetUp() override { setenv("BALCAO_HOME", pasta.c_str(), 1); }
  void TearDown() override { unsetenv("BALCAO_HOME"); }

  static fs::path pasta;
  static std::string certificado;
  static std::string pfx;
};

fs::path NfeIdaEVoltaCli::pasta;
std::string NfeIdaEVoltaCli::certificado;
std::string NfeIdaEVoltaCli::pfx;

TEST_F(NfeIdaEVoltaCli, CadaDocumentoDasFixturesVoltaInteiroEAssinaDeNovo) {
  int documentos = 0;
  for (const auto& entrada : fs::directory_iterator(kShared + "/fixtures/xml")) {
    const std::string original = ReadAll(entrada.path().string());
    if (original.find("<infNFe") == std::string::npos) continue;  // answers, events
    const std::string nome = entrada.path().filename().string();
    SCOPED_TRACE(nome);
    ++documentos;

    // Each fixture with a document has its list of deliberate changes.
    const teste::NormalizacoesDoArquivo* normalizacoes = nullptr;
    for (const auto& n : teste::NormalizacoesDasFixtures())
      if (nome == n.nome) normalizacoes = &n;
    ASSERT_NE(normalizacoes, nullptr) << "fixture sem a lista de normalizações";

    const CliResult json = RunCli({"nfe", "json", entrada.path().string()});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::string arquivoJson = (pasta / (nome + ".json")).string();
    std::ofstream(arquivoJson, std::ios::binary) << json.out;

    // The offset the issuer wrote: the JSON keeps local times only.
    const std::size_t fimDhEmi = original.find("</dhEmi>");
    ASSERT_NE(fimDhEmi, std::string::npos);
    const std::string fuso = original.substr(fimDhEmi - 6, 6);
    const std::string gerado = (pasta / (nome + ".gerado.xml")).string();
    const CliResult gerar = RunCli({"nfe", "gerar", arquivoJson, "-o", gerado, "--fuso", fuso});
    ASSERT_TRUE(gerar.exitCode == 0 || gerar.exitCode == 1) << gerar.err;
    const std::string xml = ReadAll(gerado);
    ASSERT_FALSE(xml.empty()) << gerar.err;

    // The document and its protocol, element by element. The signature and
    // the QR-code supplement belong to the signing, rebuilt below.
    std::string esperado = original;
    for (const auto& [de, para] : normalizacoes->mudancas) {
      ASSERT_NE(esperado.find(de), std::string::npos) << de;
      esperado = ReplaceAllTexto(esperado, de, para);
    }
    const teste::Elemento antes = teste::LerArvore(esperado);
    const teste::Elemento depois = teste::LerArvore(xml);
    for (const char* grupo : {"infNFe", "protNFe"}) {
      const teste::Elemento* a = Achar(antes, grupo);
      const teste::Elemento* d = Achar(depois, grupo);
      if (!a) {
        EXPECT_EQ(d, nullptr) << grupo;
        continue;
      }
      ASSERT_NE(d, nullptr) << grupo;
      EXPECT_EQ(teste::Diferenca(*a, *d), "") << grupo;
    }

    // Signed again. An authorized document's protocol belongs to its old
    // signature, so the document is signed as a bare NFe.
    std::string semProtocolo = json.out;
    const std::size_t proc = semProtocolo.find("\"procNFe\"");
    if (proc != std::string::npos) {
      const std::size_t inicio = semProtocolo.rfind(',', proc);
      const std::size_t fim = semProtocolo.find('}', proc);
      ASSERT_TRUE(inicio != std::string::npos && fim != std::string::npos);
      semProtocolo.erase(inicio, fim + 1 - inicio);
    }
    const std::string arquivoNFe = (pasta / (nome + ".nfe.json")).string();
    std::ofstream(arquivoNFe, std::ios::binary) << semProtocolo;
    const std::string assinado = (pasta / (nome + ".assinado.xml")).string();
    const CliResult assinar =
        RunCli({"nfe", "assinar", arquivoNFe, "--pfx", pfx, "--senha", "senha-de-teste", "--csc-id",
                "000001", "--csc", "CSC-DE-TESTE", "-o", assinado});
    ASSERT_EQ(assinar.exitCode, 0) << assinar.err;

    std::string saida;
    EXPECT_EQ(
        Shell("xmllint --noout --nonet --schema " + kShared + "/schemas/nfe_v4.00.xsd " + assinado,
              saida),
        0)
        << saida;
    EXPECT_EQ(Shell("xmlsec1 --verify --id-attr:Id infNFe --trusted-pem " + certificado +
                        " --pubkey-cert-pem " + certificado + " " + assinado,
                    saida),
              0)
        << saida;
    // The document signed is still the one of the file; `nfe assinar` writes
    // the UTC offset of the emitter's state (it has no --fuso).
    const teste::Elemento arvoreAssinada = SemFuso(teste::LerArvore(ReadAll(assinado)));
    const teste::Elemento semFuso = SemFuso(antes);
    const teste::Elemento* a = Achar(semFuso, "infNFe");
    const teste::Elemento* s = Achar(arvoreAssinada, "infNFe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(teste::Diferenca(*a, *s), "");
  }
  EXPECT_GE(documentos, 2);
}

}  // namespace
}  // namespace balcao::teste
