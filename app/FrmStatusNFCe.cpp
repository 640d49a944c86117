/*
 * Asks the tax authority's status service for its answer and shows the text in the window. A click
 * first makes sure the emitter record names a certificate, then hands that record to the
 * component, and then runs the query. The order matters because the certificate chosen by the user
 * reaches the component through the emitter record they share.
 */
#include "app/FrmStatusNFCe.h"

#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/Mensagens.h"
#include "app/TarefaSemCongelar.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/tabelas/Tabela.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/WebServices.h"

namespace balcao::app {

namespace {
const char* const kTextoBotao = "Clique Aqui para Verificar o Serviço";

// A closed table, a table without rows and a missing field give the same empty text as a blank
// field, so callers need a single test.
QString CampoDoEmitente(const TTabela& emitente, const char* campo) {
  if (!emitente.Ativa() || emitente.IsEmpty() || !emitente.TemCampo(campo)) return {};
  return emitente.AsString(campo).trimmed();
}
}  // namespace

TFrmStatusNFCe::TFrmStatusNFCe(TComponenteNFeCompleto& componente, TTabela& emitente,
                               const QString& pastaPrograma, QWidget* pai)
    : QWidget(pai), FComponente(componente), FEmitente(emitente), FPastaPrograma(pastaPrograma) {
  setObjectName("FrmStatusNFCe");
  setWindowTitle(QString::fromUtf8("Consultar Status do Serviço"));
  auto* layout = new QVBoxLayout(this);
  QFont grande = font();
  grande.setPointSize(16);
  grande.setBold(true);
  Label1 = new QLabel(QString::fromUtf8("Status Do Serviço:"), this);
  Label1->setObjectName("Label1");
  Label1->setFont(grande);
  Button1 = new QPushButton(QString::fromUtf8(kTextoBotao), this);
  Button1->setObjectName("Button1");
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->setFont(grande);
  lblStatus->setStyleSheet("color: red;");
  lblStatus->setWordWrap(true);
  lblStatus->setMinimumWidth(460);
  lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Label1);
  layout->addWidget(lblStatus, 1);
  layout->addWidget(Button1);
  FecharComEsc(this);
  connect(Button1, &QPushButton::clicked, this, &TFrmStatusNFCe::Button1Click);
}

void TFrmStatusNFCe::Button1Click() {
  Button1->setEnabled(false);
  Button1->setText("Consultando...");
  Protegido(this, [this] {
    GarantirCertificado();
    // The recorded certificate as the start-up takes it: the emitter's
    // PKCS#12 file when one is named, else the store's serial number.
    AjustarCertificado(FComponente, FEmitente, FPastaPrograma);
    TNFeStatusServico& status = FComponente.WebServices().StatusServico();
    ExecutarSemCongelar([&status] { status.Executar(); });
    // The reason, a line break and the observation (often empty).
    lblStatus->setText(QString::fromStdString(status.Msg).replace("\r\n", "\n").trimmed());
  });
  // Outside the lambda, so the button comes back however far the query got; this relies on
  // Protegido not letting an exception through.
  Button1->setText(QString::fromUtf8(kTextoBotao));
  Button1->setEnabled(true);
}

void TFrmStatusNFCe::GarantirCertificado() {
  if (!CampoDoEmitente(FEmitente, "certificado").isEmpty() ||
      !CampoDoEmitente(FEmitente, "arquivo_pfx").isEmpty())
    return;
  QStringList avisos;
  const auto lista = ListarCertificados({}, {}, avisos);
  if (!avisos.isEmpty()) Mensagem(this, avisos.join('\n'));
  // Warnings with an empty list end the choice here. An empty list without warnings still goes on
  // to the selection window.
  if (lista.empty() && !avisos.isEmpty()) return;  // the security layer decides
  const auto escolhido = EscolherCertificado(this, lista);
  // The table is tested again because CampoDoEmitente also answers empty when there is no record,
  // so getting this far does not prove there is a row to edit.
  if (!escolhido || !FEmitente.Ativa() || FEmitente.IsEmpty()) return;
  FEmitente.Edit();
  FEmitente.SetValor("certificado", escolhido->NumeroSerie);
  FEmitente.Post();  // in memory only: the emitter file is not written
}

}  // namespace balcao::app
