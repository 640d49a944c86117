// "Compactar XMLs do Mês": the user picks a month (the previous one by
// default) and a ZIP file; the month's authorized NFC-e, cancellations and
// voidings go into it with a CSV summary, under a progress bar. Sending the
// archive by e-mail is not available yet.
#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace balcao::app {

class TFrmExportarXml : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmExportarXml(const QString& pastaPrograma, QWidget* pai = nullptr);

  QDateEdit* edtMes;
  QLineEdit* edtArquivo;
  QPushButton* btnArquivo;
  QPushButton* btnExportar;
  QPushButton* btnFechar;

  void Exportar();

 private:
  void ProcurarArquivo();
  // The default file for the month, until the user names one.
  void SugerirArquivo();

  QString FPastaPrograma;
  bool FArquivoEscolhido = false;
};

}  // namespace balcao::app
