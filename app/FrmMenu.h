// The main window: a multiple-document frame with the commands of the
// program, the emitter record loaded at start, and the child windows.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

class TFrmMenu : public QMainWindow {
  Q_OBJECT
 public:
  TFrmMenu();
  ~TFrmMenu() override;

  // The emitter record, read once when the window is first shown.
  TTabela Emitente;
  // Set-up of the fiscal component from the emitter record; run after the
  // record is loaded, its errors are discarded.
  std::function<void(TFrmMenu&)> AjustarNFCe;

  QMdiArea* mdiArea;
  QLabel* lblmensagens;
  QLabel* lblAvisoIBPT;
  QLabel* lblAvisoEmitente;  // "Favor Configure os dados do Emitente!" while none is stored
  QAction* ActCadastroClientes;
  QAction* ActCadastroProdutos;
  QAction* ActEmitente;
  QAction* ActImportaNCM;
  QAction* ActVerificaStatus;
  QAction* ActSAT;
  QAction* ActEnviaPorEmail;
  QAction* ActCalculadora;
  QAction* ActCalendario;
  QAction* ActSair;
  QAction* ActStatusOperacional;
  QAction* ActConfigurarSAT;
  QAction* ActEfetuarLogOf;

  // Child windows of the actions (empty when closed).
  QPointer<QMdiSubWindow> FrmCadastroClientes, FrmCadastroProdutos, FrmCadastroEmitente,
      FrmCalendario, FrmStatusOperacional, FrmCadastroNCM;

  void FormShow();
  // Whether dados/emitente.xml holds the emitter; the status bar says so
  // while it does not.
  bool EmitenteCadastrado() const;
  void AvisarEmitente();
  // Shows in the message line what is wrong with the local IBPT table
  // (missing, expired, another state); the sale goes on regardless.
  void AvisarTabelaIBPT();
  // Starts the platform's calculator; false (after a message) when none.
  bool Calculadora();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Creates the child window on the first execution, brings it forward on
  // the next ones.
  QMdiSubWindow* AbrirFilha(QPointer<QMdiSubWindow>& ref, const std::function<QWidget*()>& criar,
                            bool cadastro);
  void NaoDisponivel();
  bool FMostrada = false;
};

// The global reference to the main window (null before it is created).
TFrmMenu* FrmMenu();

}  // namespace balcao::app
