// The component core: status-code classes, layout choice, schema of a text,
// error reporting, file writing, the contingency key and the schema search.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/model/DFeException.h"
#include "support/AmbienteTeste.h"
#include "support/DocumentoTeste.h"

namespace balcao {
namespace {

using teste::LerArquivo;
using teste::PastaPrograma;

// The component is built without an owner, and pasta is declared first so the folder outlives it.
class ComponenteTest : public ::testing::Test {
 protected:
  PastaPrograma pasta;
  TComponenteNFe c;
};

TEST_F(ComponenteTest, ClassesDeCStat) {
  struct Caso {
    int cStat;
    bool confirmada, cancelada;
  };
  // The two classes never overlap. 135 and 204 belong to neither: the first reports a registered
  // event and the second a duplicate, so neither states that this document was authorized or
  // cancelled.
  const Caso casos[] = {{100, true, false},  {110, true, false}, {150, true, false},
                        {301, true, false},  {302, true, false}, {303, true, false},
                        {101, false, true},  {151, false, true}, {155, false, true},
                        {204, false, false}, {135, false, false}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.cStat);
    EXPECT_EQ(c.CstatConfirmada(k.cStat), k.confirmada);
    // The processed class has to give the same answer as the confirmed one for these codes.
    EXPECT_EQ(c.CstatProcessado(k.cStat), k.confirmada);
    EXPECT_EQ(c.CstatCancelada(k.cStat), k.cancelada);
  }
}

TEST_F(ComponenteTest, LayoutDeAutorizacao) {
  struct Caso {
    TVersaoDF versao;
    TModeloDF modelo;
    int uf;
    bool autorizacao;
  };
  // Version 4.00 uses the authorization layout in both rows, and 2.00 and 3.00 do not. In 3.10 the
  // state decides for NFCe: 13 keeps the older layout while 35 takes the new one.
  const Caso casos[] = {
      {TVersaoDF::ve310, TModeloDF::moNFCe, 13, false},
      {TVersaoDF::ve310, TModeloDF::moNFCe, 35, true},
      {TVersaoDF::ve400, TModeloDF::moNFCe, 13, true},
      {TVersaoDF::ve400, TModeloDF::moNFe, 35, true},
      {TVersaoDF::ve300, TModeloDF::moNFe, 35, false},
      {TVersaoDF::ve200, TModeloDF::moNFCe, 35, false},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(c.EhAutorizacao(k.versao, k.modelo, k.uf), k.autorizacao)
        << VersaoDFToStr(k.versao) << " " << k.uf;
  }
}

TEST_F(ComponenteTest, SchemaDeUmTexto) {
  struct Caso {
    const char* xml;
    TSchemaNFe schema;
  };
  // The root element selects the schema, except for events, where the tpEvento code does; the
  // spaces around 110111 show that the code is trimmed. A text that matches nothing, such as
  // consStatServ, falls back to schNfe.
  const Caso casos[] = {
      {"<NFe><infNFe Id=\"NFe1\">", TSchemaNFe::schNfe},
      {"<cancNFe><infCanc>", TSchemaNFe::schcancNFe},
      {"<inutNFe><infInut>", TSchemaNFe::schInutNFe},
      {"<evento><infEvento><tpEvento> 110111 </tpEvento>", TSchemaNFe::schEnvEventoCancNFe},
      {"<evento><infEvento><tpEvento>210240</tpEvento>", TSchemaNFe::schEnvConfRecebto},
      {"<evento><infEvento><tpEvento>110140</tpEvento>", TSchemaNFe::schEnvEPEC},
      {"<evento><infEvento><tpEvento>110110</tpEvento>", TSchemaNFe::schEnvCCe},
      {"<consStatServ/>", TSchemaNFe::schNfe},
  };
  for (const Caso& k : casos) EXPECT_EQ(c.IdentificaSchema(k.xml), k.schema) << k.xml;
}

TEST_F(ComponenteTest, GerarExceptionLevantaSemPrefixoOuCedeAoGancho) {
  std::vector<std::string> log;
  bool tratar = false;
  // tratar is captured by reference, so changing it later changes the hook's answer without
  // installing it again.
  c.OnGerarLog = [&](const std::string& msg, bool& tratado) {
    log.push_back(msg);
    tratado = tratar;
  };
  const std::runtime_error causa("disco cheio");
  try {
    // The cause's text is added after a line break. The log entry gets the "ERRO: " prefix, while
    // the exception carries the message without it.
    c.GerarException("Falhou", &causa);
    FAIL() << "sem exceção";
  } catch (const EDFeException& e) {
    EXPECT_STREQ(e.what(), "Falhou\ndisco cheio");
  }
  // Once the hook reports the error as handled, GerarException logs it and returns instead of
  // throwing.
  tratar = true;
  EXPECT_NO_THROW(c.GerarException("Tratada"));
  EXPECT_EQ(log, (std::vector<std::string>{"ERRO: Falhou\ndisco cheio", "ERRO: Tratada"}));
}

// Three calls give two notices: the repeated status is silent, and the return to idle counts as a
// change.
TEST_F(ComponenteTest, StatusAvisaSoQuandoMuda) {
  int avisos = 0;
  c.OnStatusChange = [&](TComponenteDFe&) { ++avisos; };
  c.SetStatus(TStatusNFe::stNFeStatusServico);
  c.SetStatus(TStatusNFe::stNFeStatusServico);
  c.SetStatus(TStatusNFe::stIdle);
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(c.Status(), TStatusNFe::stIdle);
}

TEST_F(ComponenteTest, GravarEscolhePastaEDeclaracao) {
  const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  c.Configuracoes().Arquivos().SetPathSalvar(pasta.Caminho() + "salvar");

  // With no folder given, the file goes to PathSalvar, which is created on demand. The "<-><->"
  // marks are dropped and the missing declaration is put in front.
  ASSERT_TRUE(c.Gravar("a.xml", "<a>ç<-><-></a>"));
  EXPECT_EQ(LerArquivo(pasta.Caminho() + "salvar/a.xml"), declaracao + "<a>ç</a>");

  // A folder passed in the call takes precedence over PathSalvar.
  ASSERT_TRUE(c.Gravar("b.xml", "<b/>", pasta.Caminho() + "outra"));
  EXPECT_EQ(LerArquivo(pasta.Caminho() + "outra/b.xml"), declaracao + "<b/>");

  const std::string declarado = declaracao + "<c/>";
  // A name that carries its own path wins over the folder argument, and a text that already has a
  // declaration does not get a second one.
  ASSERT_TRUE(c.Gravar(pasta.Caminho() + "propria/c.xml", declarado, pasta.Caminho() + "outra"));
  EXPECT_EQ(LerArquivo(pasta.Caminho() + "propria/c.xml"), declarado);
}

TEST_F(ComponenteTest, GravarRelataFalhas) {
  EXPECT_THROW(
      {
        try {
          // The path ends in a slash, so it names a folder and leaves no file name.
          c.Gravar(pasta.Caminho(), "<a/>");
        } catch (const EDFeException& e) {
          EXPECT_STREQ(e.what(), "Nome de arquivo não informado");
          // Rethrown so that EXPECT_THROW still sees the exception after its text has been
          // compared.
          throw;
        }
      },
      EDFeException);

  // A file where the folder should be.
  teste::GravarArquivo(pasta.Caminho() + "arquivo", "x");
  try {
    c.Gravar(pasta.Caminho() + "arquivo/d.xml", "<d/>");
    FAIL() << "sem exceção";
  } catch (const EDFeException& e) {
    // Only the start is fixed, as the rest comes from the system's own error.
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao salvar.\n", 0), 0u) << e.what();
  }
  // With the hook handling the error, the same failure comes back as false instead of an
  // exception.
  c.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
  EXPECT_FALSE(c.Gravar(pasta.Caminho() + "arquivo/d.xml", "<d/>"));
}

// Builds the key from its parts: state, emission type, document padded to 14, total in cents
// padded to 14, two flags for the tax amounts, and the day.
TEST_F(ComponenteTest, ChaveDeContingencia) {
  TNFe nfe;
  nfe.Ide.tpNF = TTipoNFe::tnSaida;
  nfe.Ide.tpEmis = TTipoEmissao::teFSDA;
  nfe.Ide.dEmi = EncodeDateTime(2024, 3, 5, 9, 0, 0, 0);
  // An outgoing sale takes the state from the recipient's city, 3550308, giving 35. The emitter's
  // 41 is there to show that it is not used yet.
  nfe.Dest.EnderDest.cMun = 3550308;
  nfe.Emit.EnderEmit.cMun = 4106902;
  nfe.Dest.CNPJCPF = "123.456.789-09";
  // The half cent is lost: 1234.565 enters the key as 123456.
  nfe.Total.ICMSTot.vNF = Currency::FromString("1234.565");
  nfe.Total.ICMSTot.vICMS = Currency::FromString("10");

  // 35 | 5 | 00012345678909 | 00000000123456 | 1 | 2 | 05, then the digit.
  const std::string corpo = "35500012345678909000000001234561205";
  // The eleven weights run from the left and start again at 4 after each 2. For this body the sum
  // is 433, which leaves 4 modulo 11, so the digit is 7. Remainders 0 and 1 give 0, since 11 less
  // either would not fit in one digit.
  static constexpr int kPesos[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int soma = 0;
  for (size_t i = 0; i < corpo.size(); ++i) soma += (corpo[i] - '0') * kPesos[i % 11];
  const int resto = soma % 11;
  EXPECT_EQ(c.GerarChaveContingencia(nfe), corpo + std::to_string(resto < 2 ? 0 : 11 - resto));

  // An incoming document takes the state from the emitter instead, 41, and normal emission puts 0
  // after it.
  nfe.Ide.tpNF = TTipoNFe::tnEntrada;
  nfe.Ide.tpEmis = TTipoEmissao::teNormal;
  EXPECT_EQ(c.GerarChaveContingencia(nfe).substr(0, 3), "410");

  // A recipient abroad gives state 99 and a document of 14 zeros, even though the CPF is still
  // filled in and the document is incoming.
  nfe.Dest.EnderDest.UF = "EX";
  EXPECT_EQ(c.GerarChaveContingencia(nfe).substr(0, 17), "990" + std::string(14, '0'));
}

class BuscaDeSchemaTest : public ComponenteTest {
 protected:
  void SetUp() override {
    schemas = pasta.Caminho() + "Schemas/";
    std::filesystem::create_directories(schemas);
    for (const char* nome : {"Nfe_v3.10.xsd", "Nfe_v4.00.xsd", "nfe_v2.00.xsd",
                             "consStatServ_v4.00.xsd", "leiaute.xsd", "notas.txt"}) {
      teste::GravarArquivo(schemas + nome, "<x/>");
    }
    c.Configuracoes().Arquivos().SetPathSchemas(schemas);
  }
  std::string schemas;
};

TEST_F(BuscaDeSchemaTest, VersaoExataOuAMaiorQueNaoPassaDaPedida) {
  struct Caso {
    const char* nome;
    double versao;
    const char* arquivo;
    double versaoAchada;
  };
  // 3.50 has no file of its own and falls to 3.10, and 5.00 falls to 4.00. 2.50 finds nothing: the
  // only lower version is nfe_v2.00.xsd, which the scan passes over for its letter case. Version 0
  // looks for the plain name without a suffix.
  const Caso casos[] = {
      {"Nfe", 4.00, "Nfe_v4.00.xsd", 4.00},
      {"Nfe", 3.10, "Nfe_v3.10.xsd", 3.10},
      {"Nfe", 3.50, "Nfe_v3.10.xsd", 3.10},
      {"Nfe", 5.00, "Nfe_v4.00.xsd", 4.00},
      // Exact names ignore letter case; the version scan does not.
      {"NFE", 4.00, "Nfe_v4.00.xsd", 4.00},
      {"Nfe", 2.00, "nfe_v2.00.xsd", 2.00},
      {"Nfe", 2.50, "", 0},
      {"leiaute", 0, "leiaute.xsd", 0},
      {"consCad", 2.00, "", 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.nome) + " " + std::to_string(k.versao));
    double versao = k.versao;
    std::string arquivo = "?";
    // Both arguments are also results: versao receives the version found, or 0, and arquivo its
    // path. Starting from "?" shows that a miss clears the path rather than leaving it alone.
    c.AchaArquivoSchema(k.nome, versao, arquivo);
    // An empty name in the row means no match, so the folder must not be put in front of it.
    EXPECT_EQ(arquivo, *k.arquivo ? schemas + k.arquivo : std::string());
    EXPECT_DOUBLE_EQ(versao, k.versaoAchada);
  }
  EXPECT_EQ(c.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00), schemas + "Nfe_v4.00.xsd");
  EXPECT_EQ(c.GerarNomeArqSchema(TLayOut::LayNfeStatusServico, 4.00),
            schemas + "consStatServ_v4.00.xsd");
}

// A folder that exists but holds no schema is an error, unlike a name that is not found among
// others, which only gives an empty path.
TEST_F(BuscaDeSchemaTest, PastaSemSchemasEMensagemEEnderecosSemSchemaSeguemValendo) {
  const std::string vazia = pasta.Caminho() + "vazia/";
  std::filesystem::create_directories(vazia);
  c.Configuracoes().Arquivos().SetPathSchemas(vazia);
  double versao = 4.00;
  std::string arquivo;
  try {
    c.AchaArquivoSchema("Nfe", versao, arquivo);
    FAIL() << "sem exceção";
  } catch (const EDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Nenhum arquivo de Schema encontrado na pasta: \n" + vazia);
  }
  c.Configuracoes().Geral().SetModeloDF(TModeloDF::moNFCe);
  // The parameter version depends on the schema search, so the empty folder stops it as well.
  EXPECT_THROW(c.LerVersaoDeParams(TLayOut::LayNfeStatusServico), EDFeException);
  // The NFCe consultation address still resolves, as it does not depend on the schema folder.
  EXPECT_FALSE(c.GetURLConsultaNFCe(35, TTipoAmbiente::taProducao, 4.00).empty());
}

}  // namespace
}  // namespace balcao
