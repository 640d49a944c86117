/*
 * Builds the export form and drives ExportarMes with the month and path typed into it. The path
 * follows the month until the user types or picks one; from then on month changes leave it alone.
 * Exportar reads both fields afresh on each click and reports either the counts or the reason
 * nothing was written. Errors other than EExportacao leave Exportar for the Protegido wrapper on
 * the button.
 */
#include "app/FrmExportarXml.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/Mensagens.h"
#include "app/emissao/ExportacaoMensal.h"

namespace balcao::app {

TFrmExportarXml::TFrmExportarXml(const QString& pastaPrograma, QWidget* pai)
    : QWidget(pai), FPastaPrograma(pastaPrograma) {
  setObjectName("FrmExportarXml");
  setWindowTitle(QString::fromUtf8("Compactar XMLs do Mês"));
  auto* raiz = new QVBoxLayout(this);
  auto* explicacao = new QLabel(
      QString::fromUtf8("As NFC-e autorizadas, os cancelamentos e as inutilizações do mês vão "
                        "para um arquivo ZIP, com um resumo em planilha (CSV), para o contador."),
      this);
  explicacao->setWordWrap(true);
  raiz->addWidget(explicacao);
  auto* form = new QFormLayout;
  edtMes = new QDateEdit(this);
  edtMes->setObjectName("edtMes");
  edtMes->setDisplayFormat("MM/yyyy");
  edtMes->setCalendarPopup(false);
  const QDate hoje = QDate::currentDate();
  // The year goes in with the month because the month before January belongs to the year before.
  const TMesExportacao anterior = MesAnterior(hoje.year(), hoje.month());
  edtMes->setDate(QDate(anterior.ano, anterior.mes, 1));
  form->addRow(QString::fromUtf8("Mês"), edtMes);
  edtArquivo = new QLineEdit(this);
  edtArquivo->setObjectName("edtArquivo");
  btnArquivo = new QPushButton("...", this);
  btnArquivo->setToolTip(QString::fromUtf8("Escolher onde gravar o arquivo ZIP"));
  auto* linha = new QHBoxLayout;
  linha->addWidget(edtArquivo, 1);
  linha->addWidget(btnArquivo);
  form->addRow(QString::fromUtf8("Arquivo ZIP"), linha);
  raiz->addLayout(form);
  auto* botoes = new QHBoxLayout;
  btnExportar = new QPushButton(QString::fromUtf8("Compactar"), this);
  btnFechar = new QPushButton(QString::fromUtf8("Fechar"), this);
  botoes->addStretch();
  botoes->addWidget(btnExportar);
  botoes->addWidget(btnFechar);
  raiz->addLayout(botoes);
  LarguraEmCaracteres(edtArquivo, 50);
  // The date was set before dateChanged is connected, so the first suggestion has to be asked for
  // here.
  SugerirArquivo();
  FecharComEsc(this);

  connect(edtMes, &QDateEdit::dateChanged, this, [this] { SugerirArquivo(); });
  // textEdited fires for the user's typing but not for setText. With textChanged, the suggestion
  // written on a month change would count as the user's choice and freeze the path.
  connect(edtArquivo, &QLineEdit::textEdited, this, [this] { FArquivoEscolhido = true; });
  connect(btnArquivo, &QPushButton::clicked, this, [this] { ProcurarArquivo(); });
  connect(btnExportar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Exportar(); }); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { FecharJanelaFilha(this); });
}

void TFrmExportarXml::SugerirArquivo() {
  if (FArquivoEscolhido) return;
  const QDate d = edtMes->date();
  const QString nome = QString("NFCe-%1.zip").arg(TMesExportacao{d.year(), d.month()}.Texto());
  // Shown with the platform's separators; Exportar turns them back before using the path.
  edtArquivo->setText(QDir::toNativeSeparators(QDir(QDir::homePath()).filePath(nome)));
}

void TFrmExportarXml::ProcurarArquivo() {
  const QString arquivo =
      QFileDialog::getSaveFileName(this, QString::fromUtf8("Gravar os XMLs do mês"),
                                   edtArquivo->text(), QString::fromUtf8("Arquivo ZIP (*.zip)"));
  // An empty name means the dialog was cancelled: the field and the flag stay as they were.
  if (arquivo.isEmpty()) return;
  edtArquivo->setText(QDir::toNativeSeparators(arquivo));
  // setText does not emit textEdited, so the flag is set by hand; otherwise the next month change
  // would overwrite the picked path.
  FArquivoEscolhido = true;
}

void TFrmExportarXml::Exportar() {
  const QString arquivo = QDir::fromNativeSeparators(edtArquivo->text().trimmed());
  if (arquivo.isEmpty()) {
    Mensagem(this, QString::fromUtf8("Informe o arquivo ZIP a gravar."));
    edtArquivo->setFocus();
    return;
  }
  const QDate d = edtMes->date();
  const TMesExportacao mes{d.year(), d.month()};
  // The range 0 to 0 shows a busy bar until the first callback brings the real total.
  QProgressDialog progresso(
      QString::fromUtf8("Compactando os XMLs de %1...").arg(d.toString("MM/yyyy")),
      QString::fromUtf8("Cancelar"), 0, 0, this);
  progresso.setWindowTitle(windowTitle());
  // Once shown, the dialog blocks its parent window, so the events pumped in the callback cannot
  // start a second export.
  progresso.setWindowModality(Qt::WindowModal);
  progresso.setMinimumDuration(500);
  TResultadoExportacao r;
  try {
    r = ExportarMes(FPastaPrograma, mes, arquivo, [&progresso](int feitos, int total) {
      progresso.setMaximum(total);
      progresso.setValue(feitos);
      // Lets the dialog repaint and take a click on Cancelar while the export is still running;
      // the returned false then asks ExportarMes to stop.
      QApplication::processEvents();
      return !progresso.wasCanceled();
    });
  } catch (const EExportacao& e) {
    progresso.reset();
    Mensagem(this, QString::fromUtf8(e.what()));  // nothing in the month, or cancelled
    return;
  }
  progresso.reset();
  Mensagem(this, QString::fromUtf8("Arquivo gravado: %1\n\n"
                                   "NFC-e autorizadas: %2\nNFC-e canceladas: %3\n"
                                   "Eventos de cancelamento: %4\nInutilizações: %5\n\n"
                                   "O envio por e-mail ainda não está disponível nesta versão: "
                                   "entregue o arquivo ao contador.")
                     .arg(QDir::toNativeSeparators(arquivo))
                     .arg(r.autorizadas)
                     .arg(r.canceladas)
                     .arg(r.eventos)
                     .arg(r.inutilizacoes));
}

}  // namespace balcao::app
