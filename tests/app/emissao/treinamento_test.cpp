// The training mode from a fresh program folder: the first start makes the
// demonstration data and the certificate, the program starts its own
// simulator and its component talks to it over mutual TLS and issues a sale; the guard keeps a
// training folder on loopback whatever its tables or options say; leaving
// training takes a real certificate; the simulator ends with the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "app/FrmMenu.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/EmissaoNFCe.h"
#include "app/emissao/Treinamento.h"
#include "app/emissao/Venda.h"
#include "app/emissao/support/PastaDoPrograma.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "cli/RunCli.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/security/support/Certificados.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/WebServices.h"
#include "validators/Validador.h"

using namespace balcao;
using namespace balcao::app;

namespace {

// Drives training mode end to end on a fresh folder per test, with a real simulator process rather
// than a mocked server. The first and last tests start that simulator, through the main window and
// directly, and then query it. The two between work on the folder alone: they alter its emitter
// table or try certificates, then configure new components from it to see what the change did.
// State passes between steps through the files on disk, so a table already in memory has to be
// loaded again after the program rewrites it.
const QString kShared = BALCAO_SHARED_DIR;

// Signal 0 delivers nothing and just asks whether the process exists. An error other than ESRCH,
// such as EPERM, still means that it does. The test for a positive pid comes first because kill()
// takes 0 and negative values as process groups. A child that has ended but was not waited for
// still counts as alive.
bool ProcessoVivo(qint64 pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// Loads into a new table, so the count is of the rows saved on disk and not of those held by an
// open screen.
int Linhas(const QString& arquivo) {
  TTabela t;
  t.Carregar(arquivo);
  return t.Count();
}

class Treinamento : public teste::PastaDoPrograma {};

TEST_F(Treinamento, PrimeiroInicioCriaOTreinamentoEConsultaOSimulador) {
  resposta = true;  // takes the training offer
  // Declared outside the block so that it outlives the menu and can be checked once the menu is
  // destroyed.
  qint64 pid = 0;
  {
    TFrmMenu menu;
    // Must be set before events are processed, since the start-up that launches the simulator runs
    // there.
    menu.ProgramaSimulador = SEFAZ_SIM;
    menu.show();
    QApplication::processEvents();  // the start-up runs once the window is up
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(EmTreinamento(pasta));
    EXPECT_TRUE(menu.lblTreinamento->isVisible());
    EXPECT_TRUE(menu.lblTreinamento->text().contains("MODO TREINAMENTO"));
    EXPECT_TRUE(menu.windowTitle().contains("TREINAMENTO"));
    EXPECT_TRUE(menu.ActSairTreinamento->isVisible());
    ASSERT_TRUE(menu.FrmCadastroEmitente) << "the emitter screen opens with the demonstration data";

    // Demonstration data the authority's rules accept.
    ASSERT_EQ(menu.Emitente.Count(), 1);
    const std::string cnpj = menu.Emitente.AsString("cnpj").toStdString();
    EXPECT_EQ(ValidarCNPJ(cnpj), "");
    EXPECT_EQ(ValidarIE(menu.Emitente.AsString("ie").toStdString(), "SP"), "");
    EXPECT_EQ(menu.Emitente.AsInteger("ambiente"), 1);
    // The secrets are checked in the form the table holds them, which must be the protected one
    // and not plain text.
    EXPECT_TRUE(SegredoProtegido(menu.Emitente.AsString("senha_pfx")));
    EXPECT_TRUE(SegredoProtegido(menu.Emitente.AsString("token_csc")));
    EXPECT_GE(Linhas(ArquivoDados("produtos.xml")), 3);
    EXPECT_EQ(Linhas(ArquivoDados("clientes.xml")), 1);

    // The menu owns this component, so the reference is valid only inside the block.
    TComponenteNFeCompleto& c = *menu.ComponenteNFe1;
    EXPECT_EQ(c.Configuracoes().WebServices().Ambiente, TTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.SSL().CertCNPJ(), kCnpjTreinamento);
    EXPECT_EQ(c.Configuracoes().Geral().CSC().size(), 32u);
    EXPECT_EQ(c.Configuracoes().Geral().VersaoQRCode, TVersaoQrCode::veqr300);

    ASSERT_TRUE(menu.Simulador && menu.Simulador->Ativo());
    pid = menu.Simulador->Pid();
    // A 107 is the authority's "service in operation" answer, so it proves a full round trip and
    // not just an open connection.
    ASSERT_TRUE(c.WebServices().StatusServico().Executar());
    EXPECT_EQ(c.WebServices().StatusServico().cStat, 107);

    // A sale of the demonstration products, issued as the sale screen does.
    TTabela produtos;
    AbrirTabela(produtos, ArquivoDados("produtos.xml"), CamposProdutos());
    // The JSON gives product codes and no names or prices; those have to come from the table
    // passed along, which is why it is loaded first.
    const TVenda venda = VendaDeJson(
        R"({"numero": 1, "dinheiro": "50.00",
            "itens": [{"codigo_produto": 1, "qtd": "2"}, {"codigo_produto": 3}]})",
        &produtos);
    TEmissaoNFCe emissao(c, pasta);
    emissao.Imprimir = false;
    const TResultadoEmissao r = emissao.Emitir(venda, menu.Emitente);
    EXPECT_TRUE(r.autorizada) << r.cStat << " - " << r.xMotivo;
    EXPECT_EQ(r.cStat, 100);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(r.arquivo))) << r.arquivo;
    EXPECT_TRUE(QString::fromStdString(r.arquivo).startsWith(pasta + "/Transmitidas/"));
    // Online, with today's QR code: key, version 3, homologation, nothing more.
    QFile autorizada(QString::fromStdString(r.arquivo));
    ASSERT_TRUE(autorizada.open(QIODevice::ReadOnly));
    // Exactly 44 digits, "|3|2" and then the closing tag, with an optional CDATA end between them.
    // Any further field, as an offline sale or an older QR code version carries, breaks the match.
    // The 2 is homologation in the authority's numbering, where the emitter table has 1.
    EXPECT_TRUE(QRegularExpression(R"(\?p=[0-9]{44}\|3\|2(\]\]>)?</qrCode>)")
                    .match(QString::fromUtf8(autorizada.readAll()))
                    .hasMatch());
    EXPECT_EQ(Linhas(ArquivoDados("vendas.xml")), 1);

    // Even with the real endpoint table the component stays on loopback.
    c.Configuracoes().Arquivos().SetIniServicos((pasta + "/nenhuma.ini").toStdString());
    // The parameters already loaded from the training table are dropped before reading again, or
    // the simulator's addresses could survive and the guard would not be put to the test.
    c.Configuracoes().WebServices().Params.clear();
    c.LerParamsIni(false);
    TWebServices real(c);
    try {
      real.StatusServico().Executar();
      ADD_FAILURE() << "a training component reached " << real.StatusServico().URL;
    } catch (const std::exception& e) {
      // The text matters: a DNS or connection failure would also throw, but only the guard's own
      // refusal shows that the request was stopped before being sent.
      EXPECT_NE(std::string(e.what()).find("Envio recusado"), std::string::npos) << e.what();
    }
  }
  // The block's end has destroyed the menu, and the simulator must be gone by the time that
  // destructor returns.
  EXPECT_FALSE(ProcessoVivo(pid)) << "the simulator ends with the program";

  // The next start finds the training folder and starts the simulator again.
  resposta = false;
  // Drops the question recorded at the first start, so that the emptiness check below speaks of
  // the second start alone.
  perguntas.clear();
  TFrmMenu menu;
  menu.ProgramaSimulador = SEFAZ_SIM;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  EXPECT_TRUE(perguntas.isEmpty());
  EXPECT_TRUE(menu.lblTreinamento->isVisible());
  ASSERT_TRUE(menu.Simulador && menu.Simulador->Ativo());
  EXPECT_TRUE(menu.ComponenteNFe1->WebServices().StatusServico().Executar());
}

TEST_F(Treinamento, PastaEmTreinamentoFicaNaHomologacaoENoLoopback) {
  TComponenteNFe fora;
  ConfigurarDaPasta(fora, pasta);
  // Baseline for the checks below: a folder without training leaves the loopback restriction off,
  // so a later true comes from the training folder.
  EXPECT_FALSE(fora.SSL().SomenteLoopback);

  CriarTreinamento(pasta);
  EXPECT_THROW(CriarTreinamento(pasta), ETreinamento) << "only a folder without an emitter";
  // The emitter screen switched the training emitter to production.
  TTabela e;
  e.Carregar(ArquivoDados("emitente.xml"));
  e.Edit();
  e.SetValor("ambiente", 0);
  e.Post();
  SalvarTabela(e, ArquivoDados("emitente.xml"));

  TComponenteNFe c;
  ConfigurarDaPasta(c, pasta);
  // The table now says production (0), yet the component gets homologation and the training
  // folder's endpoint file: the folder's training state outranks the table.
  EXPECT_TRUE(c.SSL().SomenteLoopback);
  EXPECT_EQ(c.Configuracoes().WebServices().Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(c.Configuracoes().Arquivos().IniServicos(),
            (PastaTreinamento(pasta) + "/NFeServicos.ini").toStdString());

  // A damaged CSC stops the set-up; the guard is in place all the same.
  e.Edit();
  e.SetValor("token_csc", "enc1:estragado");
  e.Post();
  SalvarTabela(e, ArquivoDados("emitente.xml"));
  TComponenteNFe d;
  EXPECT_THROW(ConfigurarDaPasta(d, pasta), ESegredo);
  // `d` is a new component, so the flag cannot be left over from `c`. It is set although the call
  // threw, which means the restriction must be applied before the secrets are opened; moving it
  // after them would break this.
  EXPECT_TRUE(d.SSL().SomenteLoopback);
}

TEST_F(Treinamento, SairDoTreinamentoExigeOCertificadoDaEmpresa) {
  CriarTreinamento(pasta);
  TTabela e;
  e.Carregar(ArquivoDados("emitente.xml"));
  // Taken from the folder before any attempt, so the first case offers a file and password that do
  // open. What it must be refused for is being the training certificate itself.
  const QString pfxTreino = e.AsString("arquivo_pfx");
  const QString senhaTreino = AbrirSegredo(e.AsString("senha_pfx"));
  struct Caso {
    const char* descricao;
    QString pfx, senha;
    const char* motivo;
  };
  const QString fixtures = kShared + "/fixtures/certs/";
  // Each case is meant to stop at a different check, and the message fragment tells which one did.
  // The wrong password goes with a file of the shop's own CNPJ, so that case cannot be refused for
  // its holder.
  const Caso recusas[] = {
      {"o do treinamento", pfxTreino, senhaTreino, "certificado do treinamento"},
      {"senha errada", fixtures + "cert_cnpj_06157250000116_senha_minhasenha.pfx", "errada",
       "não pôde ser aberto"},
      {"de uma pessoa", fixtures + "cert_cpf_90483926086_minhasenha.pfx", "minhasenha",
       "não traz um CNPJ"},
      {"vencido", fixtures + "novo_expired_certificate.pfx", "associacao", "venceu em"},
  };
  for (const Caso& caso : recusas) {
    SCOPED_TRACE(caso.descricao);
    try {
      EncerrarTreinamento(pasta, caso.pfx, caso.senha);
      ADD_FAILURE() << "accepted";
    } catch (const ETreinamento& erro) {
      EXPECT_NE(std::string(erro.what()).find(caso.motivo), std::string::npos) << erro.what();
    }
    // A refusal must leave the folder in training. The cases share one folder, so an attempt that
    // got through would also spoil those after it.
    EXPECT_TRUE(EmTreinamento(pasta));
  }

  // The shop's certificate, from another authority.
  teste::OpcoesCertificado opcoes;
  opcoes.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "EMPRESA REAL LTDA:06157250000116"}};
  opcoes.otherNameCNPJ = "06157250000116";
  // A separate authority signs the shop's certificate, so its issuer is not the training one. It
  // is passed by pointer and must outlive the call that signs with it.
  const teste::Certificado ac = teste::GerarCertificado(
      {.subject = {{"CN", "AC REAL"}}, .serialHexa = "0A", .autoridade = true});
  const QString real = pasta + "/empresa.pfx";
  QFile arquivo(real);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write(QByteArray::fromStdString(
      teste::GerarPFX(teste::GerarCertificado(opcoes, &ac), "minhasenha")));
  // Closing flushes the buffered bytes; the next call opens the file by its path and could
  // otherwise find it incomplete.
  arquivo.close();
  EncerrarTreinamento(pasta, real, "minhasenha");
  EXPECT_FALSE(EmTreinamento(pasta));
  // `e` still holds the rows read before training ended, so it is loaded again. The CNPJ expected
  // next is the certificate's 06157250000116 with its punctuation, and the CSC is empty because
  // the training one does not carry over.
  e.Carregar(ArquivoDados("emitente.xml"));
  EXPECT_EQ(e.AsString("cnpj"), "06.157.250/0001-16");
  EXPECT_EQ(e.AsString("arquivo_pfx"), QFileInfo(real).absoluteFilePath());
  EXPECT_EQ(AbrirSegredo(e.AsString("senha_pfx")), "minhasenha");
  EXPECT_TRUE(e.AsString("token_csc").isEmpty());
  EXPECT_EQ(e.AsInteger("ambiente"), 1) << "production stays the user's own choice";
  TComponenteNFe c;
  ConfigurarDaPasta(c, pasta);
  EXPECT_FALSE(c.SSL().SomenteLoopback);
}

TEST_F(Treinamento, LinhaDeComandoUsaAPastaDoPrograma) {
  CriarTreinamento(pasta);
  TSimuladorTreinamento simulador;
  // No main window exists here to launch the simulator, so it has to be started before the
  // commands that query it.
  simulador.Iniciar(SEFAZ_SIM, pasta);
  const std::string p = pasta.toStdString();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sefaz", "status", "--pasta", p},
        // The options do not take a training folder out of the simulator.
        std::vector<std::string>{"sefaz", "status", "--pasta", p, "--ambiente", "producao"}}) {
    const teste::CliResult r = teste::RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("cStat: 107"), std::string::npos) << r.out;
  }
  const teste::CliResult r = teste::RunCli({"sefaz", "status", "--pasta", p + "/nao-existe"});
  // A folder that does not exist is reported as a usage error naming the option, and is not
  // treated as an empty program folder.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--pasta"), std::string::npos) << r.err;
}

}  // namespace
