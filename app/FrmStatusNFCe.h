// "Consultar Status do Serviço": one button asks the authority of the
// configured state and environment whether its NFC-e service is answering
// and shows its reason. Without a recorded certificate the user picks one
// first.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/FrSelecionarCertificado.h"

namespace balcao {
class TComponenteNFeCompleto;
}

namespace balcao::app {

class TTabela;

class TFrmStatusNFCe : public QWidget {
  Q_OBJECT
 public:
  // `componente` and `emitente` are the main window's; `pastaPrograma` names
  // the folder a relative certificate file is taken under.
  TFrmStatusNFCe(TComponenteNFeCompleto& componente, TTabela& emitente,
                 const QString& pastaPrograma, QWidget* pai = nullptr);

  QLabel* Label1;
  QPushButton* Button1;
  QLabel* lblStatus;

  // The certificates offered when none is recorded (a seam for the tests).
  std::function<std::vector<TLinhaCertificado>(const QString& pfx, const QString& senha,
                                               QStringList& avisos)>
      ListarCertificados = CertificadosDisponiveis;

  void Button1Click();

 private:
  // Lets the user choose a certificate when the emitter has none; the
  // choice is kept in the record in memory.
  void GarantirCertificado();

  TComponenteNFeCompleto& FComponente;
  TTabela& FEmitente;
  QString FPastaPrograma;
};

}  // namespace balcao::app
