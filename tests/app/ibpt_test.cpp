// The IBPT import screen and the local IBPT table: a file import fills the
// grid and stores the table's data, a damaged file, a failed save and a
// failed download leave the old dados/ncm.xml byte for byte, and the local
// table answers the sale's lookups and warnings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/Aplicacao.h"
#include "app/FrmCadastroNCM.h"
#include "app/Mensagens.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/model/UtilArquivos.h"
#include "ibpt/ServidorHTTPTeste.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

const QString kTabelaSP = QString(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv";
const char* const kSucesso = "Tabela Atualizada com Sucesso";

QByteArray Ler(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Gravar(const QString& caminho, const QByteArray& bytes) {
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class IBPTTelaTest : public teste::TelasTeste {
 protected:
  void SetUp() override {
    TelasTeste::SetUp();
    tela = std::make_unique<TFrmCadastroNCM>();
    tela->EstadoEmitente = [this] { return estado; };
    tela->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    tela.reset();
    balcao::detail::AoGravarMetade = nullptr;
    TelasTeste::TearDown();
  }

  // Imports `arquivo` through the "Arquivo" choice.
  void ImportarArquivo(const QString& arquivo) {
    tela->tipo->SetItemIndex(0);
    tela->EscolherArquivo = [arquivo](QWidget*) { return arquivo; };
    mensagens.clear();
    tela->BtnAtualizaNCM->click();
  }
  // A small table file of the IBPT's shape, named as the IBPT names it.
  QString TabelaPequena() {
    const QString caminho = dir.path() + "/TabelaIBPTaxSP24.2.B.csv";
    Gravar(caminho,
           "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
           "vigenciainicio;vigenciafim;chave;versao;fonte\r\n"
           "22030000;;0;\"Cervejas de malte\";13.97;18.07;22.00;0.00;01/01/2025;31/01/2025;"
           "ABC123;24.2.B;IBPT\r\n");
    return caminho;
  }

  QString estado = "SP";
  std::unique_ptr<TFrmCadastroNCM> tela;
};

TEST_F(IBPTTelaTest, FileImportFillsTheGridAndStoresTheTableData) {
  // The real file under its own name, so the state comes from the name.
  const QString copia = dir.path() + "/TabelaIBPTaxSP25.1.E.csv";
  ASSERT_TRUE(QFile::copy(kTabelaSP, copia));
  EXPECT_EQ(tela->grid->model()->rowCount(), 0);
  ImportarArquivo(copia);
  EXPECT_EQ(mensagens, QStringList{kSucesso});
  EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_EQ(tela->grid->model()->rowCount(), 12147);
  EXPECT_THAT(tela->lblDadosTabela->text().toStdString(),
              ::testing::AllOf(::testing::HasSubstr("251E"), ::testing::HasSubstr("8AFAC7"),
                               ::testing::HasSubstr("IBPT/empresometro.com.br"),
                               ::testing::HasSubstr("20/04/2025 a 31/05/2025")));
  // The table of 2025 has expired today.
  EXPECT_THAT(tela->lblAvisos->text().toStdString(), ::testing::HasSubstr("venceu em 31/05/2025"));

  TTabela t;
  t.Carregar(ArquivoDados("ncm.xml"));
  ASSERT_TRUE(t.Localizar("NCM", "22030000"));
  EXPECT_EQ(t.AsString("EX"), "");
  EXPECT_EQ(t.AsString("VERSAO"), "251E");
  EXPECT_EQ(t.AsString("CHAVE"), "8AFAC7");
  EXPECT_EQ(t.AsString("UF"), "SP");
  EXPECT_EQ(t.Valor("FIM_VIGENCIA").toDate(), QDate(2025, 5, 31));
  EXPECT_EQ(t.AsMoeda("ALIQ_NACIONAL"), 139700);
  EXPECT_EQ(t.AsMoeda("ALIQ_ESTADUAL"), 220000);
  t.Next();
  EXPECT_EQ(t.AsString("EX"), "01");
  // A long description is stored cut to 45 characters.
  ASSERT_TRUE(t.Localizar("NCM", "02109200"));
  EXPECT_EQ(t.AsString("DESCRICAO").size(), 45);

  // The same table again: one copy of each row.
  ImportarArquivo(copia);
  EXPECT_EQ(mensagens, QStringList{kSucesso});
  EXPECT_EQ(tela->grid->model()->rowCount(), 12147);
}

TEST_F(IBPTTelaTest, DamagedFilesAndAFailedSaveKeepTheOldTable) {
  ImportarArquivo(TabelaPequena());
  ASSERT_EQ(mensagens, QStringList{kSucesso});
  const QByteArray antes = Ler(ArquivoDados("ncm.xml"));
  ASSERT_FALSE(antes.isEmpty());

  struct Caso {
    const char* nome;
    QByteArray bytes;
    const char* mensagem;
  } casos[] = {
      {"planilha.xlsx",
       QByteArray("PK\x03\x04\x14\x00\x06\x00"
                  "binario",
                  15),
       "não é uma tabela IBPT"},
      // Cut in the middle of its second row.
      {"cortada.csv", Ler(kTabelaSP).left(300),
       "Linha 2: Registro inválido, quantidade de colunas"},
      {"so_cabecalho.csv", Ler(kTabelaSP).left(Ler(kTabelaSP).indexOf('\n') + 1),
       "nenhuma linha de tabela IBPT"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const QString caminho = dir.path() + "/" + c.nome;
    Gravar(caminho, c.bytes);
    ImportarArquivo(caminho);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_THAT(mensagens[0].toStdString(), ::testing::HasSubstr(c.mensagem));
    EXPECT_EQ(Ler(ArquivoDados("ncm.xml")), antes);
  }

  // The save breaks halfway: the old file stays whole.
  balcao::detail::AoGravarMetade = [] { throw std::runtime_error("disco cheio"); };
  ImportarArquivo(kTabelaSP);
  balcao::detail::AoGravarMetade = nullptr;
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_THAT(mensagens[0].toStdString(), ::testing::StartsWith("Erro ao Importar"));
  EXPECT_EQ(Ler(ArquivoDados("ncm.xml")), antes);

  // Cancelling the file dialog does nothing.
  ImportarArquivo(QString());
  EXPECT_TRUE(mensagens.isEmpty());
  EXPECT_EQ(Ler(ArquivoDados("ncm.xml")), antes);
}

TEST_F(IBPTTelaTest, OnlineImportUsesTheStateTemplateAndKeepsTheOldTableOnFailure) {
  teste::ServidorHTTPTeste servidor;
  servidor.Servir("/NCM/SP.csv", {200, Ler(kTabelaSP).toStdString(), "text/csv"});
  servidor.Servir("/NCM/RJ.csv", {503, "manutencao", "text/plain"});
  tela->tipo->SetItemIndex(1);
  tela->txtURLTabela->setText(QString::fromStdString(servidor.URL("/NCM/{UF}.csv")));
  tela->txtToken->setText("tok-secreto");

  mensagens.clear();
  tela->BtnAtualizaNCM->click();
  ASSERT_EQ(mensagens, QStringList{kSucesso});
  EXPECT_EQ(tela->grid->model()->rowCount(), 12147);
  EXPECT_EQ(Ler(PastaPrograma() + "/tabelancm.csv"), Ler(kTabelaSP));
  ASSERT_EQ(servidor.Pedidos().size(), 1u);
  EXPECT_EQ(servidor.Pedidos()[0], "/NCM/SP.csv?token=tok-secreto");
  // The token is kept protected in the settings file.
  EXPECT_FALSE(Ler(ArquivoConfiguracaoIBPT()).contains("tok-secreto"));
  const QByteArray antes = Ler(ArquivoDados("ncm.xml"));
  const QByteArray baixadoAntes = Ler(PastaPrograma() + "/tabelancm.csv");

  // The emitter moved to RJ, whose file the server cannot give.
  estado = "RJ";
  mensagens.clear();
  tela->BtnAtualizaNCM->click();
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_THAT(mensagens[0].toStdString(),
              ::testing::AllOf(::testing::StartsWith("Não Foi Possivel Fazer o download do novo "
                                                     "arquivo, tente novamente mais tarde!"),
                               ::testing::HasSubstr("503"),
                               ::testing::Not(::testing::HasSubstr("tok-secreto"))));
  EXPECT_EQ(Ler(ArquivoDados("ncm.xml")), antes);
  EXPECT_EQ(Ler(PastaPrograma() + "/tabelancm.csv"), baixadoAntes);
  // And the SP table now warns that it does not cover RJ.
  TTabelaIBPTLocal local;
  local.Carregar(ArquivoDados("ncm.xml"));
  EXPECT_THAT(local.Avisos(QDate(2025, 5, 1), "RJ").join(' ').toStdString(),
              ::testing::HasSubstr("não cobre o estado do emitente (RJ)"));

  // A state outside the list downloads nothing and says nothing.
  estado = "XX";
  mensagens.clear();
  tela->BtnAtualizaNCM->click();
  EXPECT_TRUE(mensagens.isEmpty());
  EXPECT_EQ(servidor.Pedidos().size(), 2u);
}

TEST_F(IBPTTelaTest, OnlineImportGoesThroughTheConfiguredProxy) {
  // The loopback server plays the shop's proxy: the table's host is never
  // resolved, the request reaches the proxy in absolute form.
  teste::ServidorHTTPTeste proxy;
  const QUrl enderecoProxy(QString::fromStdString(proxy.URL()));
  proxy.Servir("http://tabela.ibpt.invalid/NCM/SP.csv", {200, Ler(TabelaPequena()).toStdString()});
  tela->tipo->SetItemIndex(1);
  tela->txtURLTabela->setText("http://tabela.ibpt.invalid/NCM/{UF}.csv");
  tela->txtProxyHost->setText(enderecoProxy.host());
  tela->txtProxyPorta->setText(QString::number(enderecoProxy.port()));
  tela->txtProxyUsuario->setText("loja");
  tela->txtProxySenha->setText("s3nh@-proxy");

  mensagens.clear();
  tela->BtnAtualizaNCM->click();
  ASSERT_EQ(mensagens, QStringList{kSucesso});
  EXPECT_EQ(tela->grid->model()->rowCount(), 1);
  ASSERT_EQ(proxy.Pedidos().size(), 1u);
  EXPECT_EQ(proxy.Pedidos()[0], "http://tabela.ibpt.invalid/NCM/SP.csv");
  EXPECT_EQ(proxy.AutorizacoesProxy()[0],
            "Basic " + QByteArray("loja:s3nh@-proxy").toBase64().toStdString());

  // Kept for the next import, the password protected in the settings file.
  EXPECT_FALSE(Ler(ArquivoConfiguracaoIBPT()).contains("s3nh@-proxy"));
  TFrmCadastroNCM outra;
  outra.show();
  QApplication::processEvents();
  EXPECT_EQ(outra.txtProxyHost->text(), enderecoProxy.host());
  EXPECT_EQ(outra.txtProxyPorta->text(), QString::number(enderecoProxy.port()));
  EXPECT_EQ(outra.txtProxyUsuario->text(), "loja");
  EXPECT_EQ(outra.txtProxySenha->text(), "s3nh@-proxy");
}

TEST_F(IBPTTelaTest, LocalTableAnswersTheSaleLookups) {
  TTabelaIBPTLocal vazia;
  vazia.Carregar(ArquivoDados("ncm.xml"));
  EXPECT_EQ(vazia.AliquotaNacional("22030000"), Currency());
  EXPECT_EQ(vazia.Avisos(QDate(2025, 1, 1), "SP").size(), 1);

  ImportarArquivo(TabelaPequena());
  TTabelaIBPTLocal local;
  local.Carregar(ArquivoDados("ncm.xml"));
  EXPECT_EQ(local.Versao, "242B");
  EXPECT_TRUE(local.Avisos(QDate(2025, 1, 31), "SP").isEmpty());
  EXPECT_EQ(local.Avisos(QDate(2025, 2, 1), "SP").size(), 1);
  // 13.97 % of 12.00 is 1.6764: 1.68. Independently: cents × basis points.
  const long long centavos = 1200, pontos = 1397;
  const long long esperado = (centavos * pontos + 5000) / 10000;  // no tie here
  EXPECT_EQ(local.ValorTributos("22030000", Currency(12)).Raw(), esperado * 100);
  // A code with dots, as a product may have been registered, does not match.
  EXPECT_EQ(local.ValorTributos("2203.00.00", Currency(12)), Currency());
  EXPECT_EQ(UFDoArquivoIBPT("/x/TabelaIBPTaxMG25.1.E.csv"), "MG");
  EXPECT_EQ(UFDoArquivoIBPT("/x/TabelaIBPTax_26.1.E.csv"), "");
}

}  // namespace
