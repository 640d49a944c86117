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
#include <memory>

#include "app/tabelas/Tabela.h"

namespace balcao {
class TComponenteNFeCompleto;
class TNFeDANFEFR;
}  // namespace balcao

namespace balcao::app {

class TSimuladorTreinamento;

class TFrmMenu : public QMainWindow {
  Q_OBJECT
 public:
  TFrmMenu();
  ~TFrmMenu() override;

  // The emitter record, read once when the window is first shown.
  TTabela Emitente;
  // The fiscal component every screen uses and its receipt printer, linked
  // both ways; created with the window with their fixed settings.
  std::unique_ptr<TComponenteNFeCompleto> ComponenteNFe1;
  std::unique_ptr<TNFeDANFEFR> DANFEFR1;
  // The simulator of the training mode, running while the program folder is
  // in training; stopped with the window.
  std::unique_ptr<TSimuladorTreinamento> Simulador;
  // The sefaz-sim program the training mode starts (found beside the
  // program when the window is created).
  QString ProgramaSimulador;
  // Set-up of the fiscal component and its receipt printer from the emitter
  // record and the program folder; run after the record is loaded, its
  // errors are discarded.
  void AjustarNFCe();

  QMdiArea* mdiArea;
  QLabel* lblmensagens;
  QLabel* lblAvisoIBPT;
  QLabel* lblAvisoEmitente;  // "Favor Configure os dados do Emitente!" while none is stored
  // The training banner, shown all the time while in training.
  QLabel* lblTreinamento;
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
  QAction* ActSairTreinamento;

  // Child windows of the actions (empty when closed).
  QPointer<QMdiSubWindow> FrmCadastroClientes, FrmCadastroProdutos, FrmCadastroEmitente,
      FrmCalendario, FrmStatusOperacional, FrmCadastroNCM;
  QPointer<QMdiSubWindow> FrmStatusNFCe;
  QPointer<QMdiSubWindow> FrmExportarXml;
  QPointer<QMdiSubWindow> FrmVendas;  // "Emissão de NFCe"

  void FormShow();
  // Whether dados/emitente.xml holds the emitter; the status bar says so
  // while it does not.
  bool EmitenteCadastrado() const;
  // Shows or hides that warning, and gives the receipt printer the stored
  // printer choice (run at start and whenever the emitter screen saves).
  void AvisarEmitente();
  // Shows in the message line what is wrong with the local IBPT table
  // (missing, expired, another state); the sale goes on regardless.
  void AvisarTabelaIBPT();
  // Starts the platform's calculator; false (after a message) when none.
  bool Calculadora();
  // First start without an emitter: offers the training mode; true when the
  // user took it and the demonstration data was made.
  bool OferecerTreinamento();
  // Starts the simulator of a training folder (a failure is told to the user,
  // the guard stays) and shows the banner.
  void IniciarTreinamento();
  // Leaves training for the certificate the user chooses.
  void SairDoTreinamento();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Creates the child window on the first execution, brings it forward on
  // the next ones.
  QMdiSubWindow* AbrirFilha(QPointer<QMdiSubWindow>& ref, const std::function<QWidget*()>& criar,
                            bool cadastro);
  void NaoDisponivel();
  void MostrarTreinamento(const QString& aviso = {});
  bool FMostrada = false;
};

// The global reference to the main window (null before it is created).
TFrmMenu* FrmMenu();

}  // namespace balcao::app
