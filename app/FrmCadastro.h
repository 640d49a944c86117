// Layout and handlers shared by the product and client screens: a search tab
// with a grid and a registration tab with five buttons and two field groups.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

#include "app/RadioGroup.h"
#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelaModel.h"

namespace balcao::app {

class TFrmCadastro : public QWidget {
  Q_OBJECT
 public:
  ~TFrmCadastro() override;

  TTabela Tabela;

  QLabel* lblTitulo;
  QTabWidget* PageControl;
  QWidget* tabPesquisar;
  QWidget* tabCadastrar;
  TRadioGroup* rgPesquisa;  // 0 "Código", 1 "Nome"
  QLineEdit* txtPesquisa;
  QPushButton* btnPesquisar;
  QTableView* grid;
  QPushButton* btnIncluir;
  QPushButton* btnEditar;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  QPushButton* btnExcluir;
  QGroupBox* grupo1;
  QGroupBox* grupo2;
  QLineEdit* codigo;
  QLineEdit* nome;

  // Opens the table and shows the search tab (done on the first show).
  void FormShow();
  void Incluir();
  void Editar();
  void Cancelar();
  void Salvar();
  void Excluir();
  void Pesquisar();
  void HabilitaBotoes();
  void carregaEdits();
  void LimpaEdits() { LimparCampos(); }
  // Opens a grid row in the "Cadastrar" tab (double click or Enter).
  void AbrirLinha(const QModelIndex& linha);
  // A row is being added or edited and its fields differ from when it was opened.
  bool TemAlteracoes() const;

 protected:
  TFrmCadastro(const QString& titulo, const QString& grupo1Titulo, const QString& grupo2Titulo,
               QWidget* pai);
  virtual TDefCampos CamposTabela() const = 0;
  virtual QString ArquivoTabela() const = 0;
  virtual void AposAbrir() {}
  // Checks the entries before they are stored; false (after a message
  // naming the field) stops SALVAR.
  virtual bool ConferirCampos() = 0;
  virtual void GravarCampos() = 0;
  virtual void CarregarCampos() = 0;
  virtual void LimparCampos() = 0;

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // The grid's columns: captions and meanings of coded fields.
  TTabelaModel& Modelo() { return *FModelo; }
  // Captions of the grid's columns, as {field, caption} pairs.
  void DefinirColunas(std::initializer_list<std::pair<const char*, const char*>> colunas);

 private:
  void SelecionarLinhaCorrente();
  bool LocalizarCodigo();
  bool FMostrada = false;
  TTabelaModel* FModelo;
  QStringList FRetrato;  // the fields when the row was opened
};

}  // namespace balcao::app
