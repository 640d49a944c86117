// "Pesquisa de": modal picker of one client or product, used by the sale screen.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelaModel.h"

namespace balcao::app {

class TFrmPesquisa : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPesquisa(QWidget* pai = nullptr);
  ~TFrmPesquisa() override;

  // Set by the caller: 1 clients, 2 products.
  int pesquisade = 0;
  // Read by the caller after the window closes.
  bool cancelou = true;
  int codigo = 0;
  QString nome, cpf, un, ncm, cfop, cst_icms, cst_pis, cst_cofins, cst_ipi;
  QString cst_ibscbs, cclasstrib;  // empty with a product table older than them
  qlonglong valor = 0;             // ten-thousandths

  TTabela Tabela;
  QLineEdit* txtPesquisa;
  QPushButton* btnPesquisar;
  QTableView* grid;
  QPushButton* btnConfirmar;
  QPushButton* btnCancelar;

  void FormShow();
  void Pesquisar();
  void Confirmar();
  void Cancelar();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool FMostrada = false;
  TTabelaModel* FModelo;
};

}  // namespace balcao::app
