// Municipality files (data/MunIBGE) and the writer's NormatizarMunicipios.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/xml/NFeWMunicipios.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;
using ::testing::HasSubstr;

// The path comes from the BALCAO_SOURCE_DIR macro, so the tests read the repository's own tables
// whatever the working directory is.
const std::string kPasta = std::string(BALCAO_SOURCE_DIR) + "/data/MunIBGE";

// Lookup ignores case and accents, so "São Paulo" and "SAO PAULO" both give 3550308. It must
// compare whole names: accepting a mere beginning would let "São Domingos" stop at 2513943 instead
// of reaching 2513968. An unknown name or an unknown state gives 0 and does not throw.
TEST(Municipios, CodigoPeloNome) {
  struct {
    const char* nome;
    const char* uf;
    int codigo;
  } casos[] = {
      {"São Paulo", "SP", 3550308},
      {"SAO PAULO", "SP", 3550308},
      {"rio de janeiro", "RJ", 3304557},
      {"Brasília", "DF", 5300108},
      // A name that begins another one of the same state listed before it.
      {"São Domingos", "PB", 2513968},
      {"São Domingos do Cariri", "PB", 2513943},
      {"Cidade Que Nao Existe", "SP", 0},
      {"São Paulo", "XX", 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ObterCodigoMunicipio(c.nome, c.uf, kPasta), c.codigo) << c.nome << "/" << c.uf;
}

// The reverse lookup returns the name with its accents and searches only the given state, so
// 3550308 is found under SP but not under RJ. A zero code and a missing folder also give an empty
// string.
TEST(Municipios, NomePeloCodigo) {
  EXPECT_EQ(ObterNomeMunicipio("SP", 3550308, kPasta), "São Paulo");
  EXPECT_EQ(ObterNomeMunicipio("RJ", 3304557, kPasta), "Rio de Janeiro");
  EXPECT_EQ(ObterNomeMunicipio("RJ", 3550308, kPasta), "");
  EXPECT_EQ(ObterNomeMunicipio("SP", 0, kPasta), "");
  EXPECT_EQ(ObterNomeMunicipio("SP", 3550308, "/pasta/que/nao/existe"), "");
}

TEST(Municipios, LinhaSemCodigoNumericoEhErroDeConversao) {
  const auto pasta = std::filesystem::temp_directory_path() / "balcao-munibge-teste";
  std::filesystem::create_directories(pasta);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // lookup reads it. 35 is the IBGE number of SP, the first two digits of 3550308, which makes
  // this the table searched below.
  std::ofstream(pasta / "MunIBGE-UF35.txt") << "ABCDEFG Sao Paulo\n";
  EXPECT_THROW(ObterCodigoMunicipio("Sao Paulo", "SP", pasta.string()), EConvertError);
  std::filesystem::remove_all(pasta);
}

class NormatizarMunicipios : public ::testing::Test {
 protected:
  void SetUp() override { VendaNFCe(nfe); }
  // Builds a new writer on each call and replaces alertas with that run's list, so a test must
  // look at alertas after calling this.
  std::string Xml(bool normatizar) {
    TNFeW w(nfe);
    w.Opcoes.TimeZone = FusoDaUF();
    w.Opcoes.NormatizarMunicipios = normatizar;
    w.Opcoes.PathArquivoMunicipios = kPasta;
    w.GerarXml();
    alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
  }
  TNFe nfe;
  std::vector<std::string> alertas;
};

TEST_F(NormatizarMunicipios, PreencheCodigoOuNomeQueFaltam) {
  nfe.Emit.EnderEmit.cMun = 0;
  nfe.Emit.EnderEmit.xMun = "São Paulo";
  // The table holds "São Paulo" with its accent, but the XML is expected to carry "Sao Paulo".
  EXPECT_THAT(Xml(true), HasSubstr("<cMun>3550308</cMun><xMun>Sao Paulo</xMun>"));
  EXPECT_TRUE(alertas.empty());

  nfe.Emit.EnderEmit.cMun = 3304557;
  nfe.Emit.EnderEmit.xMun = "";
  // The state has to change along with the code, because 3304557 is not found in the SP table.
  nfe.Emit.EnderEmit.UF = "RJ";
  EXPECT_THAT(Xml(true), HasSubstr("<cMun>3304557</cMun><xMun>Rio de Janeiro</xMun>"));
}

TEST_F(NormatizarMunicipios, DesligadoEscreveOQueEstaNoDocumento) {
  nfe.Emit.EnderEmit.cMun = 0;
  EXPECT_THAT(Xml(false), HasSubstr("<cMun>0</cMun><xMun>SAO PAULO</xMun>"));
  EXPECT_THAT(alertas, ::testing::Contains("TAG:<emit><enderEmit> ID:C10/cMun(Código do "
                                           "Município) - Conteúdo inválido."));
}

}  // namespace
}  // namespace balcao
