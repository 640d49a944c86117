// Schema packages: the shipped PL_010b files against the authority's hash
// list, the package setting choosing the folder each schema comes from (a
// newer package dropped in is picked by its name), validation with the real
// packages, and the local check stepping aside, with a warning, for letters
// in a CNPJ that the package in use refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/PacotesSchemas.h"
#include "fiscal/model/DFeException.h"
#include "support/AmbienteTeste.h"
#include "support/DocumentoTeste.h"

namespace balcao {
namespace {

namespace fs = std::filesystem;
using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;

const std::string kFonte = std::string(BALCAO_SOURCE_DIR) + "/data/schemas/";
const std::string kPL010b = "PL_010b_NT2025_002_v1.30";

TEST(PacoteDeSchemas, ArquivosDoPL010bConferemComALista) {
  std::string saida;
  EXPECT_EQ(
      Executar("cd " + kFonte + kPL010b + " && sha256sum --strict -c ../" + kPL010b + ".sha256",
               saida),
      0)
      << saida;
  // Every file shipped is on the list: nothing was added beside it.
  std::ifstream lista(kFonte + kPL010b + ".sha256");
  size_t linhas = 0;
  for (std::string linha; std::getline(lista, linha);) linhas += linha.empty() ? 0 : 1;
  size_t arquivos = 0;
  for (const auto& e : fs::directory_iterator(kFonte + kPL010b)) arquivos += e.is_regular_file();
  EXPECT_EQ(arquivos, linhas);
  EXPECT_EQ(linhas, 20u);
}

TEST(PacoteDeSchemas, OrdemPeloNumeroLetraEVersaoDoNome) {
  struct Caso {
    const char* nome;
    bool pacote;
    int numero;
    const char* letra;
    double versao;
  };
  const Caso casos[] = {
      {"PL_009_V4", true, 9, "", 4}, {"PL_010b_NT2025_002_v1.30", true, 10, "b", 1.30},
      {"PL_010b", true, 10, "b", 0}, {"PL_010H_NT2026_005_v1.03", true, 10, "h", 1.03},
      {"PL_009q", true, 9, "q", 0},  {"Schemas", false, 0, "", 0},
      {"PL_x", false, 0, "", 0},     {"PL_010bb", false, 0, "", 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    const auto ordem = OrdemPacoteSchemas(k.nome);
    ASSERT_EQ(ordem.has_value(), k.pacote);
    if (!ordem) continue;
    EXPECT_EQ(ordem->Numero, k.numero);
    EXPECT_EQ(ordem->Letra, k.letra);
    EXPECT_DOUBLE_EQ(ordem->Versao, k.versao);
  }
  const char* crescente[] = {"PL_009_V4",
                             "PL_009q",
                             "PL_010b",
                             "PL_010b_NT2025_002_v1.30",
                             "PL_010b_NT2025_002_v1.40",
                             "PL_010c_NT2022_002_v1.30",
                             "PL_010h_NT2026_005_v1.03"};
  for (size_t i = 1; i < std::size(crescente); ++i)
    EXPECT_LT(*OrdemPacoteSchemas(crescente[i - 1]), *OrdemPacoteSchemas(crescente[i]))
        << crescente[i - 1] << " < " << crescente[i];
}

class BuscaPorPacoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schemas = pasta.Caminho() + "SCHEMAS/";
    Criar("", {"nfe_v4.00.xsd", "enviNFe_v4.00.xsd", "e110111_v1.00.xsd"});
    Criar(kPL010b + "/", {"nfe_v4.00.xsd", "enviNFe_v4.00.xsd"});
    c.Configuracoes().Arquivos().SetPathSchemas(schemas);
  }
  void Criar(const std::string& sub, std::initializer_list<const char*> nomes) {
    fs::create_directories(schemas + sub);
    for (const char* nome : nomes) GravarArquivo(schemas + sub + nome, "<x/>");
  }
  // The file a component configured with `pacote` finds; a new component
  // each time, as a program started after the folder changed.
  std::string Achar(const std::string& pacote, const std::string& nome, double versao = 4.00) {
    TComponenteNFe novo;
    novo.Configuracoes().Arquivos().SetPathSchemas(schemas);
    novo.Configuracoes().Arquivos().PacoteSchemas = pacote;
    std::string arquivo;
    novo.AchaArquivoSchema(nome, versao, arquivo);
    return arquivo.empty() ? std::string() : arquivo.substr(schemas.size());
  }

  teste::PastaPrograma pasta;
  TComponenteNFe c;
  std::string schemas;
};

TEST_F(BuscaPorPacoteTest, ConfiguracaoEscolheAPastaEUmPacoteMaisNovoEPego) {
  struct Caso {
    const char* pacote;
    const char* novaPasta;  // created before the lookups of this case
    const char* nfe;
    const char* enviNFe;
    const char* evento;
  };
  const Caso casos[] = {
      // No setting: the files straight in the folder, as always.
      {"", nullptr, "nfe_v4.00.xsd", "enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
      // The package; a file it lacks comes from the folder itself.
      {"PL_010b", nullptr, "PL_010b_NT2025_002_v1.30/nfe_v4.00.xsd",
       "PL_010b_NT2025_002_v1.30/enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
      {"PL_010b_NT2025_002_v1.30", nullptr, "PL_010b_NT2025_002_v1.30/nfe_v4.00.xsd",
       "PL_010b_NT2025_002_v1.30/enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
      // A later version of the same package is dropped in.
      {"PL_010b", "PL_010b_NT2025_002_v1.40", "PL_010b_NT2025_002_v1.40/nfe_v4.00.xsd",
       "PL_010b_NT2025_002_v1.30/enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
      // A later package with the layout files only: the messages still come
      // from the newest package that has them.
      {"PL_010b", "PL_010h_NT2026_005_v1.03", "PL_010h_NT2026_005_v1.03/nfe_v4.00.xsd",
       "PL_010b_NT2025_002_v1.30/enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
      // An older package never wins over the one chosen.
      {"PL_010b", "PL_010a_NT2025_002_v1.00", "PL_010h_NT2026_005_v1.03/nfe_v4.00.xsd",
       "PL_010b_NT2025_002_v1.30/enviNFe_v4.00.xsd", "e110111_v1.00.xsd"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.pacote) + " " + (k.novaPasta ? k.novaPasta : ""));
    if (k.novaPasta) Criar(std::string(k.novaPasta) + "/", {"nfe_v4.00.xsd"});
    EXPECT_EQ(Achar(k.pacote, "nfe"), k.nfe);
    EXPECT_EQ(Achar(k.pacote, "enviNFe"), k.enviNFe);
    EXPECT_EQ(Achar(k.pacote, "e110111", 1.00), k.evento);
  }
  // The version scan still works inside a package: no file above the asked
  // version.
  c.Configuracoes().Arquivos().PacoteSchemas = "PL_010b";
  double versao = 3.10;
  std::string arquivo;
  c.AchaArquivoSchema("nfe", versao, arquivo);
  EXPECT_EQ(arquivo, "");
  EXPECT_DOUBLE_EQ(versao, 0);
}

TEST_F(BuscaPorPacoteTest, PacoteAusenteOuNomeInvalidoEErro) {
  struct Caso {
    const char* pacote;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"PL_010h", "Pacote de esquemas PL_010h não encontrado na pasta: \n" + schemas},
      {"PL_010b_NT2025_002_v1.31",
       "Pacote de esquemas PL_010b_NT2025_002_v1.31 não encontrado na pasta: \n" + schemas},
      {"010b", "Pacote de esquemas inválido: 010b"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.pacote);
    c.Configuracoes().Arquivos().PacoteSchemas = k.pacote;
    double versao = 4.00;
    std::string arquivo = "?";
    try {
      c.AchaArquivoSchema("nfe", versao, arquivo);
      ADD_FAILURE() << "sem exceção";
    } catch (const EDFeException& e) {
      EXPECT_EQ(std::string(e.what()), k.mensagem);
    }
  }
}

// The real packages: the first one's files straight in SCHEMAS and PL_010b
// in its folder, as the program installs them.
class ValidacaoPorPacoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::ConfigurarComoLoja(c, pasta.Caminho());
    schemas = pasta.Caminho() + "SCHEMAS/";
    fs::copy(kFonte + "PL_009_V4", schemas, fs::copy_options::recursive);
    fs::copy(kFonte + kPL010b, schemas + kPL010b, fs::copy_options::recursive);
    c.Configuracoes().Arquivos().SetPathSchemas(schemas);
    c.OnGerarLog = [this](const std::string& msg, bool&) { log.push_back(msg); };
  }
  // Signed with the test certificate; an emitter of another CNPJ (the
  // certificate would refuse it) is only generated.
  NotaFiscal& NovaVenda(const std::string& cnpjEmitente = "06157250000116") {
    c.NotasFiscais().Clear();
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe());
    nota.NFe().Emit.CNPJCPF = cnpjEmitente;
    if (cnpjEmitente == "06157250000116")
      nota.Assinar();
    else
      nota.GerarXML();
    return nota;
  }

  teste::PastaPrograma pasta;
  TComponenteNFe c;
  std::string schemas;
  std::vector<std::string> log;
};

TEST_F(ValidacaoPorPacoteTest, CadaPacoteValidaOSeuENovoPacoteEUsado) {
  struct Caso {
    const char* pacote;
    const char* copiaRenomeada;  // the PL_010b folder copied under this name
    std::string pasta;           // where the document's schema comes from
  };
  const Caso casos[] = {
      {"", nullptr, schemas},
      {"PL_010b_NT2025_002_v1.30", nullptr, schemas + kPL010b + "/"},
      // The folders are read again when the setting changes.
      {"PL_010b", "PL_010c_NT2022_002_v1.30", schemas + "PL_010c_NT2022_002_v1.30/"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.pacote) + (k.copiaRenomeada ? k.copiaRenomeada : ""));
    if (k.copiaRenomeada)
      fs::copy(schemas + kPL010b, schemas + k.copiaRenomeada, fs::copy_options::recursive);
    c.Configuracoes().Arquivos().PacoteSchemas = k.pacote;
    EXPECT_EQ(c.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00), k.pasta + "nfe_v4.00.xsd");
    NotaFiscal& nota = NovaVenda();
    EXPECT_NO_THROW(nota.Validar());
    EXPECT_EQ(nota.AvisoValidacao, "");

    // A fault is still caught under every package.
    nota.NFe().Det.Items(0).Prod.NCM = "1";
    nota.Assinar();
    EXPECT_THROW(nota.Validar(), ENFeException);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(ValidacaoPorPacoteTest, CNPJAlfanumericoRecusadoPeloPacotePulaAValidacaoComAviso) {
  for (const char* pacote : {"", "PL_010b"}) {
    SCOPED_TRACE(pacote);
    log.clear();
    c.Configuracoes().Arquivos().PacoteSchemas = pacote;
    NotaFiscal& nota = NovaVenda("12ABC34501DE35");
    ASSERT_NE(nota.NumID().find("12ABC34501DE35"), std::string::npos);
    EXPECT_NO_THROW(nota.Validar());
    const std::string quem =
        *pacote ? "o pacote de esquemas " + kPL010b : "o pacote de esquemas da pasta " + schemas;
    EXPECT_EQ(nota.AvisoValidacao, "Validação pelo esquema não realizada para a nota 101: " + quem +
                                       " não aceita CNPJ alfanumérico (requer o PL_010d ou "
                                       "posterior).");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "AVISO: " + nota.AvisoValidacao);

    // The same document with a numeric CNPJ is judged again, warning gone.
    NotaFiscal& numerica = NovaVenda();
    EXPECT_NO_THROW(numerica.Validar());
    EXPECT_EQ(numerica.AvisoValidacao, "");
  }
}

TEST_F(ValidacaoPorPacoteTest, PacoteQueAceitaLetrasNaoPulaAValidacao) {
  // A package whose key and CNPJ patterns take letters (as from PL_010d on):
  // PL_010b with those two patterns widened.
  const std::string aceita = schemas + "PL_010d_teste_v1.03/";
  fs::copy(schemas + kPL010b, aceita, fs::copy_options::recursive);
  // Replaces the first `de` after `marca`.
  const auto trocar = [](const std::string& arquivo, const std::string& marca,
                         const std::string& de, const std::string& para) {
    std::string texto = LerArquivo(arquivo);
    const size_t p = texto.find(de, texto.find(marca));
    ASSERT_NE(p, std::string::npos) << de;
    texto.replace(p, de.size(), para);
    GravarArquivo(arquivo, texto);
  };
  trocar(aceita + "leiauteNFe_v4.00.xsd", "", "\"NFe[0-9]{44}\"",
         "\"NFe[0-9]{6}[0-9A-Z]{12}[0-9]{26}\"");
  trocar(aceita + "tiposBasico_v4.00.xsd", "name=\"TCnpj\"", "\"[0-9]{14}\"",
         "\"[0-9A-Z]{12}[0-9]{2}\"");

  const std::string chaveLetras = "35240312ABC34501DE35650010000001011203040501";
  const std::string chaveNumeros = "35240306157250000116650010000001011203040501";
  struct Caso {
    std::string pasta;
    std::string chave;
    std::vector<std::string> cnpjs;
    bool aceita;
  };
  const Caso casos[] = {
      {schemas + kPL010b + "/", chaveLetras, {"12ABC34501DE35"}, false},
      {schemas + kPL010b + "/", chaveNumeros, {"06157250000116", "12ABC34501DE35"}, false},
      {schemas + kPL010b + "/", chaveNumeros, {"06157250000116"}, true},
      {schemas, chaveLetras, {"12ABC34501DE35"}, false},
      {aceita, chaveLetras, {"12ABC34501DE35"}, true},
      {aceita, chaveNumeros, {"06157250000116", "12ABC34501DE35"}, true},
      // A pattern the package lacks cannot refuse: the check itself judges.
      {pasta.Caminho(), chaveLetras, {"12ABC34501DE35"}, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.pasta + " " + k.chave);
    EXPECT_EQ(PacoteAceitaCNPJAlfanumerico(k.pasta + "nfe_v4.00.xsd", k.chave, k.cnpjs), k.aceita);
  }

  // Chosen by the setting, the widened package judges the document itself:
  // unsigned, it is refused by the schema instead of being let through.
  c.Configuracoes().Arquivos().PacoteSchemas = "PL_010d";
  NotaFiscal& nota = NovaVenda("12ABC34501DE35");
  EXPECT_THROW(nota.Validar(), ENFeException);
  EXPECT_NE(nota.ErroValidacaoCompleto.find("Signature"), std::string::npos)
      << nota.ErroValidacaoCompleto;
  EXPECT_EQ(nota.AvisoValidacao, "");
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace balcao
