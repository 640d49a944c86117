// The IBPT import screen: replaces the local IBPT table dados/ncm.xml with
// a table downloaded for the emitter's state or read from a file, and shows
// the current table with its version, key, source, validity and warnings.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "app/RadioGroup.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelaModel.h"

namespace balcao::app {

class TFrmCadastroNCM : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmCadastroNCM(QWidget* pai = nullptr);
  ~TFrmCadastroNCM() override;

  TTabela Tabela;
  QLabel* Label1;
  TRadioGroup* tipo;  // 0 "Arquivo", 1 "Online"
  QPushButton* BtnAtualizaNCM;
  QLabel* Label2;
  QProgressBar* cxProgressBar1;
  QTableView* grid;
  QLabel* lblDadosTabela;  // version, key, source, validity
  QLabel* lblAvisos;       // expired table, other state
  // Download settings: the address with "{UF}" for the state (and
  // optionally "{TOKEN}"), and the IBPT's token, kept protected at rest.
  QLineEdit* txtURLTabela;
  QLineEdit* txtToken;
  // The proxy of the download, when the shop's network has one.
  QLineEdit* txtProxyHost;
  QLineEdit* txtProxyPorta;
  QLineEdit* txtProxyUsuario;
  QLineEdit* txtProxySenha;
  QString Dir;

  // The file dialog of the "Arquivo" choice; tests answer it.
  std::function<QString(QWidget*)> EscolherArquivo;
  // The emitter's state (from the main window's emitter record).
  std::function<QString()> EstadoEmitente;

  void FormShow();
  void BtnAtualizaNCMClick();
  void atualizaNCM();
  void RecriaXml();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void MostrarDadosTabela();
  void LerConfiguracao();
  void GravarConfiguracao();
  bool FMostrada = false;
  TTabelaModel* FModelo;
};

// The settings file of the IBPT download (dados/ibpt.xml, one row).
QString ArquivoConfiguracaoIBPT();

}  // namespace balcao::app
