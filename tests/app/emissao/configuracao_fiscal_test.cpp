// The fiscal component's set-up from the emitter record and the program
// folder: what AjustarNFCe takes from the record (and what it keeps without
// one), the folders it makes, the certificate from the emitter's PKCS#12
// file, and the main window that runs it at each start.
// The cases name only the emitter fields they are about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/FrmMenu.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/support/PastaDoPrograma.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"

using namespace balcao;
using namespace balcao::app;

namespace {

// The same file serves two ways below: named by this path directly, and as the source of the copy
// placed under the program folder.
const QString kPfxLoja =
    QString(BALCAO_SHARED_DIR) + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
// Serial number of the certificate inside kPfxLoja. Comparing against it shows that this very file
// was opened with its password, so the two constants must change together.
const std::string kSeriePfxLoja = "1082E117E4D7811FCA45E4EDA0D757DD498C3F85";

// One emitter record in plain text, secrets included. The cases fill it with designated
// initializers, which C++ accepts only in declaration order, so moving a field here breaks them.
// Fields a case leaves out stay empty, and ambiente stays 0.
struct Emitente {
  QString estado;
  int ambiente = 0;
  QString idCsc;
  QString tokenCsc;
  QString arquivoPfx;
  QString senhaPfx;
  QString certificado;
  QString versaoQrCode;
};

// Builds a table holding a single posted row. Every field is written even when the case left it
// empty, so an unnamed field reaches the code under test as an empty value, not as a missing
// column.
TTabela TabelaEmitente(const Emitente& e) {
  TTabela t;
  t.DefinirCampos(CamposEmitente());
  t.Append();
  t.SetValor("Nome", "LOJA");
  t.SetValor("estado", e.estado);
  t.SetValor("ambiente", e.ambiente);
  t.SetValor("id_csc", e.idCsc);
  // The token and the PFX password go in through ProtegerSegredo, while the tests expect the plain
  // text back from the configuration. That makes each comparison also a check that the secret is
  // recovered on the way.
  t.SetValor("token_csc", ProtegerSegredo(e.tokenCsc));
  t.SetValor("arquivo_pfx", e.arquivoPfx);
  t.SetValor("senha_pfx", ProtegerSegredo(e.senhaPfx));
  t.SetValor("certificado", e.certificado);
  t.SetValor("versao_qrcode", e.versaoQrCode);
  t.Post();
  return t;
}

class ConfiguracaoFiscal : public teste::PastaDoPrograma {
 protected:
  // The trailing slash is part of the expected value: the configuration's folder paths are
  // compared as exact strings, and the schema test appends a file name straight to it.
  std::string Em(const char* nome) const { return (pasta + '/' + nome + '/').toStdString(); }
};

TEST_F(ConfiguracaoFiscal, AjustarNFCeTomaDoEmitenteOQueEleTemEGuardaAsPastas) {
  struct Caso {
    const char* descricao;
    bool temEmitente;
    Emitente emitente;
    // From here down the fields are the expected configuration, not input.
    std::string uf;
    TTipoAmbiente ambiente;
    std::string idCsc, csc;
    TVersaoQrCode versaoQrCode = TVersaoQrCode::veqr200;  // nothing said: the fixed 2.00
  };
  // Ambiente 0 gives production, while 1 and the out-of-range 7 both give homologation. The CSC id
  // is trimmed and zero-filled to six digits, so " 12 " becomes "000012", but an empty id stays
  // empty instead of turning into zeros. The token loses only its outer blanks: "  TOKEN 1  "
  // keeps the one inside. An empty state falls back to SP, as with no emitter at all.
  const Caso casos[] = {
      {"sem emitente", false, {}, "SP", TTipoAmbiente::taProducao, "", ""},
      {"ambiente 0",
       true,
       {.estado = "RS", .ambiente = 0, .idCsc = "1", .tokenCsc = "ABC"},
       "RS",
       TTipoAmbiente::taProducao,
       "000001",
       "ABC"},
      {"ambiente 1",
       true,
       {.estado = "SP", .ambiente = 1, .idCsc = "2", .tokenCsc = "ABC"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "000002",
       "ABC"},
      {"ambiente 7",
       true,
       {.estado = "SP", .ambiente = 7, .idCsc = "2", .tokenCsc = "ABC"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "000002",
       "ABC"},
      {"estado vazio",
       true,
       {.estado = "", .ambiente = 1, .idCsc = "3", .tokenCsc = "X"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "000003",
       "X"},
      {"brancos",
       true,
       {.estado = "MG", .ambiente = 1, .idCsc = " 12 ", .tokenCsc = "  TOKEN 1  "},
       "MG",
       TTipoAmbiente::taHomologacao,
       "000012",
       "TOKEN 1"},
      {"QR Code 3.00 sem CSC",
       true,
       {.estado = "SP", .ambiente = 1, .versaoQrCode = "3.00"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "",
       "",
       TVersaoQrCode::veqr300},
      {"QR Code 2.00",
       true,
       {.estado = "SP", .ambiente = 1, .idCsc = "4", .tokenCsc = "Y", .versaoQrCode = "2.00"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "000004",
       "Y"},
      {"versão desconhecida fica em 2.00",
       true,
       {.estado = "SP", .ambiente = 1, .idCsc = "5", .tokenCsc = "Z", .versaoQrCode = "1.00"},
       "SP",
       TTipoAmbiente::taHomologacao,
       "000005",
       "Z"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    // A new component for each case, so no value can survive from the case before. The program
    // folder is shared, though, so from the second case on AjustarNFCe runs over folders that
    // already exist.
    TComponenteNFe c;
    FixarConfiguracaoComponente(c);
    TTabela semEmitente;
    AjustarNFCe(c, caso.temEmitente ? TabelaEmitente(caso.emitente) : semEmitente, pasta);
    TConfiguracoesNFe& conf = c.Configuracoes();
    EXPECT_EQ(conf.WebServices().UF(), caso.uf);
    EXPECT_EQ(conf.WebServices().Ambiente, caso.ambiente);
    EXPECT_EQ(conf.Geral().IdCSC(), caso.idCsc);
    EXPECT_EQ(conf.Geral().CSC(), caso.csc);
    EXPECT_EQ(conf.Geral().VersaoQRCode, caso.versaoQrCode);
    EXPECT_EQ(conf.Arquivos().PathSalvar(), Em("GERADAS"));
    EXPECT_EQ(conf.Arquivos().PathSchemas(), Em("SCHEMAS"));
    EXPECT_EQ(conf.Arquivos().PathNFe, Em("Transmitidas"));
    EXPECT_EQ(conf.Arquivos().PathEvento, Em("Canceladas"));
    EXPECT_EQ(conf.Arquivos().PathInu, Em("Inutilizados"));
    EXPECT_TRUE(conf.Arquivos().SepararPorMes());
    EXPECT_TRUE(conf.Arquivos().EmissaoPathNFe);
  }
  // The loop compared only the configured strings; this looks for the folders on disk.
  for (const char* nome : {"GERADAS", "Transmitidas", "Canceladas", "Inutilizados"})
    EXPECT_TRUE(QFileInfo(pasta + '/' + nome).isDir()) << nome;
  // The installed schema package was copied into the fresh folder, so the
  // component finds the document's schema there.
  EXPECT_TRUE(QFileInfo::exists(pasta + "/SCHEMAS/nfe_v4.00.xsd"));
  TComponenteNFe c;
  FixarConfiguracaoComponente(c);
  AjustarNFCe(c, TTabela(), pasta);
  // Version 4.0 of "nfe" must resolve to nfe_v4.00.xsd, with two decimals in the name.
  double versao = 4.0;
  std::string arquivo;
  c.AchaArquivoSchema("nfe", versao, arquivo);
  EXPECT_EQ(arquivo, Em("SCHEMAS") + "nfe_v4.00.xsd");
}

TEST_F(ConfiguracaoFiscal, CertificadoVemDoPFXDoEmitenteOuDoNumeroDeSerie) {
  QDir().mkpath(pasta + "/certs");
  // QFile::copy returns false instead of overwriting, and without the copy the relative-path case
  // would fail for the wrong reason.
  ASSERT_TRUE(QFile::copy(kPfxLoja, pasta + "/certs/loja.pfx"));
  struct Caso {
    const char* descricao;
    Emitente emitente;
    bool carrega;
  };
  const Caso casos[] = {
      {"arquivo absoluto", {.arquivoPfx = kPfxLoja, .senhaPfx = "minhasenha"}, true},
      {"arquivo sob a pasta do programa",
       {.arquivoPfx = "certs/loja.pfx", .senhaPfx = "minhasenha"},
       true},
      {"senha errada", {.arquivoPfx = kPfxLoja, .senhaPfx = "outra"}, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    TComponenteNFe c;
    FixarConfiguracaoComponente(c);
    AjustarCertificado(c, TabelaEmitente(caso.emitente), pasta);
    // Holds for the wrong password too: AjustarCertificado stores it without complaint, and the
    // error appears only when the certificate is loaded.
    EXPECT_EQ(c.Configuracoes().Certificados().Senha(), caso.emitente.senhaPfx.toStdString());
    if (caso.carrega) {
      EXPECT_EQ(c.SSL().CertNumeroSerie(), kSeriePfxLoja);
    } else {
      EXPECT_ANY_THROW(c.SSL().CarregarCertificado());
    }
  }
  // No file: the system-store serial, cleaned.
  TComponenteNFe c;
  FixarConfiguracaoComponente(c);
  Emitente serie;
  serie.certificado = " 1a 2b ";
  AjustarCertificado(c, TabelaEmitente(serie), pasta);
  // Blanks go from the middle as well as the ends, and letters become upper case: " 1a 2b " gives
  // "1A2B".
  EXPECT_EQ(c.Configuracoes().Certificados().NumeroSerie(), "1A2B");
  EXPECT_TRUE(c.Configuracoes().Certificados().ArquivoPFX().empty());
}

TEST_F(ConfiguracaoFiscal, JanelaPrincipalAjustaEmCadaInicio) {
  {
    // The inner scope destroys this window before the record is saved, so the second one is a
    // start of its own.
    TFrmMenu menu;
    ASSERT_TRUE(menu.ComponenteNFe1 && menu.DANFEFR1);
    EXPECT_EQ(menu.ComponenteNFe1->DANFE(), menu.DANFEFR1.get());
    EXPECT_EQ(menu.DANFEFR1->ComponenteNFe(), menu.ComponenteNFe1.get());
    menu.show();                    // first start: no emitter, the training offer declined
    QApplication::processEvents();  // the start-up runs once the window is up
    // Asserted, not just expected, because the next line indexes the first question.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].contains("Modo treinamento"));
    const TConfiguracoesNFe& conf = menu.ComponenteNFe1->Configuracoes();
    EXPECT_EQ(conf.WebServices().UF(), "SP");
    EXPECT_EQ(conf.WebServices().Ambiente, TTipoAmbiente::taProducao);
    EXPECT_EQ(conf.Arquivos().PathSalvar(), Em("GERADAS"));
    EXPECT_EQ(conf.Arquivos().PathSchemas(), Em("SCHEMAS"));
    EXPECT_FALSE(menu.lblTreinamento->isVisible());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  }
  // The emitter screen saved the record meanwhile; the next start takes it.
  const Emitente e{.estado = "RS",
                   .ambiente = 1,
                   .idCsc = "7",
                   .tokenCsc = "SEGREDO",
                   .arquivoPfx = kPfxLoja,
                   .senhaPfx = "minhasenha"};
  SalvarTabela(TabelaEmitente(e), ArquivoDados("emitente.xml"));
  // The first start's question is still in the list and would fail the check that this start asks
  // nothing.
  perguntas.clear();
  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  EXPECT_TRUE(perguntas.isEmpty());
  const TConfiguracoesNFe& conf = menu.ComponenteNFe1->Configuracoes();
  EXPECT_EQ(conf.WebServices().UF(), "RS");
  EXPECT_EQ(conf.WebServices().Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(conf.Geral().IdCSC(), "000007");
  EXPECT_EQ(conf.Geral().CSC(), "SEGREDO");
  EXPECT_EQ(menu.ComponenteNFe1->SSL().CertNumeroSerie(), kSeriePfxLoja);
}

}  // namespace
