// Storage folders of the file settings: defaults, the order and form of the
// sub-folder levels, and the CNPJ taken from the loaded certificate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/component/ArquivosConf.h"
#include "fiscal/component/Configuracoes.h"
#include "support/AmbienteTeste.h"

namespace balcao {
namespace {

using teste::DonoComFacade;
using teste::PastaPrograma;

const TDateTime k20181005 = EncodeDate(2018, 10, 5);

class PastasDeArquivos : public ::testing::Test {
 protected:
  PastasDeArquivos() : cfg(&dono) { arq().PathNFe = pasta.Caminho() + "Transmitidas"; }
  TArquivosConfNFe& arq() { return cfg.Arquivos(); }
  std::string Sob(const std::string& resto) { return pasta.Caminho() + resto; }

  PastaPrograma pasta;
  DonoComFacade dono;  // model name "NFCe"
  TConfiguracoesNFe cfg;
};

TEST_F(PastasDeArquivos, DefaultFoldersUnderTheProgramFolder) {
  EXPECT_EQ(arq().PathSalvar(), Sob("Docs/"));
  EXPECT_EQ(arq().PathSchemas(), Sob("Schemas/"));
  EXPECT_EQ(arq().IniServicos(), Sob("NFeServicos.ini"));
  arq().SetPathSalvar("  /tmp/saida  ");
  EXPECT_EQ(arq().PathSalvar(), "/tmp/saida/");
  arq().SetIniServicos("/etc/tabela.ini");
  EXPECT_EQ(arq().IniServicos(), "/etc/tabela.ini");

  // Without an owner there is no default folder to fill in.
  TConfiguracoesNFe semDono(nullptr);
  EXPECT_EQ(semDono.Arquivos().PathSalvar(), "");
  EXPECT_EQ(semDono.Arquivos().PathSchemas(), "");
}

TEST_F(PastasDeArquivos, MonthAndDayFlagsPullEachOther) {
  arq().SetSepararPorDia(true);
  EXPECT_TRUE(arq().SepararPorMes());
  arq().SetSepararPorMes(false);
  EXPECT_FALSE(arq().SepararPorDia());
  arq().SetSepararPorMes(true);
  EXPECT_FALSE(arq().SepararPorDia());
}

TEST_F(PastasDeArquivos, DateLevels) {
  struct Caso {
    bool ano, mes, dia;
    const char* sufixo;
  };
  const Caso casos[] = {
      {false, true, false, "/201810"},   {true, true, false, "/2018/10"},
      {true, true, true, "/2018/10/05"}, {false, true, true, "/201810/05"},
      {true, false, false, "/2018"},     {false, false, false, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sufixo);
    arq().OrdenacaoPath.Clear();
    arq().SepararPorAno = c.ano;
    arq().SetSepararPorMes(c.mes);
    arq().SetSepararPorDia(c.dia);
    std::string obtida = arq().GetPathNFe(k20181005);
    EXPECT_EQ(obtida, Sob("Transmitidas") + c.sufixo);
    EXPECT_TRUE(std::filesystem::is_directory(obtida));
  }
}

TEST_F(PastasDeArquivos, OptionsCombineInTheirFixedOrder) {
  arq().SepararPorCNPJ = true;
  arq().SepararPorModelo = true;
  arq().SetSepararPorMes(true);
  arq().AdicionarLiteral = true;
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06.157.250/0001-16", 65),
            Sob("Transmitidas/06157250000116/NFCe/201810/NFCe"));
  // The collection was filled by the first call, in this order.
  ASSERT_EQ(arq().OrdenacaoPath.Count(), 4);
  EXPECT_EQ(arq().OrdenacaoPath.Items(0).GetDisplayName(), "CNPJ");
  EXPECT_EQ(arq().OrdenacaoPath.Items(3).GetDisplayName(), "Literal");
  // Model 55 names both the literal and the model level; 0 takes the owner's model.
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116", 55),
            Sob("Transmitidas/06157250000116/NFe/201810/NFe"));
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116", 0),
            Sob("Transmitidas/06157250000116/NFCe/201810/NFCe"));
}

TEST_F(PastasDeArquivos, ExplicitOrderIsFollowed) {
  arq().SetSepararPorMes(true);
  arq().OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
  arq().OrdenacaoPath.Add(TTagOrdenacaoPath::opData);
  arq().OrdenacaoPath.Add(TTagOrdenacaoPath::opNenhum);
  arq().OrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116", 65),
            Sob("Transmitidas/NFCe/201810/06157250000116"));
}

TEST_F(PastasDeArquivos, OrderIsKeptOnceFilled) {
  arq().SetSepararPorMes(true);
  EXPECT_EQ(arq().GetPathNFe(k20181005), Sob("Transmitidas/201810"));
  arq().SepararPorAno = true;   // read by the date level still present
  arq().SepararPorCNPJ = true;  // no level for it: the order is already filled
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116"), Sob("Transmitidas/2018/10"));
  arq().SetSepararPorMes(false);
  arq().SepararPorAno = false;
  // The date level stays in the order but writes nothing now.
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116"), Sob("Transmitidas"));
  arq().OrdenacaoPath.Clear();
  EXPECT_EQ(arq().GetPathNFe(k20181005, "06157250000116"), Sob("Transmitidas/06157250000116"));
}

TEST_F(PastasDeArquivos, LiteralIsNotAddedTwice) {
  arq().AdicionarLiteral = true;
  struct Caso {
    std::string base;
    std::string esperada;
  };
  const Caso casos[] = {
      {Sob("x/Evento"), Sob("x/Evento")},
      {Sob("x/Evento/"), Sob("x/Evento/")},
      {Sob("x/Eventos"), Sob("x/Eventos/Evento")},
      {Sob("x"), Sob("x/Evento")},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(arq().GetPath(c.base, "Evento"), c.esperada) << c.base;
  }
  // No literal given: nothing to add.
  EXPECT_EQ(arq().GetPath(Sob("y"), ""), Sob("y"));
}

TEST_F(PastasDeArquivos, EmptyBaseFallsBackToPathSalvar) {
  arq().SetSepararPorMes(true);
  EXPECT_EQ(arq().GetPath("", "", "", k20181005), Sob("Docs/201810"));
  arq().PathNFe.clear();
  EXPECT_EQ(arq().GetPathNFe(k20181005), Sob("Docs/201810"));
}

TEST_F(PastasDeArquivos, CnpjLevelFromTheCertificate) {
  arq().SepararPorCNPJ = true;
  // No CNPJ and no certificate: no level (PathSalvar keeps its delimiter).
  EXPECT_EQ(arq().GetPathInu(), Sob("Docs/"));

  cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  // An ICP-Brasil style certificate whose CN carries the CNPJ after a colon.
  cfg.Certificados().SetArquivoPFX(std::string(BALCAO_SHARED_DIR) +
                                   "/fixtures/certs/novo_expired_certificate.pfx");
  cfg.Certificados().SetSenha("associacao");
  arq().PathInu = Sob("Inutilizados");
  EXPECT_EQ(arq().GetPathInu(), Sob("Inutilizados/99999090910270"));
  // A CNPJ given wins over the certificate's.
  EXPECT_EQ(arq().GetPathInu("11.222.333/0001-81"), Sob("Inutilizados/11222333000181"));
}

TEST_F(PastasDeArquivos, EventInutAndDownloadFolders) {
  arq().PathEvento = Sob("Canceladas");
  EXPECT_EQ(arq().GetPathEvento(TTpEvento::teCancelamento), Sob("Canceladas"));
  arq().AdicionarLiteral = true;
  arq().OrdenacaoPath.Clear();
  const std::string evento = arq().GetPathEvento(TTpEvento::teCancelamento, "", k20181005);
  EXPECT_EQ(evento, Sob("Canceladas/Evento/Cancelamento"));
  EXPECT_TRUE(std::filesystem::is_directory(evento));

  EXPECT_EQ(arq().GetPathInu(), Sob("Docs/Inu"));

  arq().DownloadNFe.SepararPorNome = true;
  EXPECT_EQ(arq().GetPathDownload("Loja São José Ltda."), Sob("Docs/LojaSoJosLtda/Down"));
  EXPECT_EQ(arq().DownloadNFe.PathDownload, Sob("Docs/"));
  EXPECT_EQ(arq().GetPathDownload(""), Sob("Docs/Down"));
}

TEST_F(PastasDeArquivos, FolderThatCannotBeCreatedRaises) {
  pasta.Gravar("arquivo", "x");
  EXPECT_THROW(arq().GetPath(Sob("arquivo/sub"), ""), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace balcao
