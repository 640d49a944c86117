// "Selecione o Certificado Digital": a modal list of certificates from which
// the user picks one by its serial number.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <optional>
#include <vector>

namespace balcao::app {

struct TLinhaCertificado {
  QString NumeroSerie;
  QString RazaoSocial;
  QString CNPJ;
  QString Validade;  // "DD/MM/YYYY"
  QString Certificadora;
};

class TfrSelecionarCertificado : public QDialog {
  Q_OBJECT
 public:
  explicit TfrSelecionarCertificado(QWidget* dono);

  QTableWidget* StringGrid1;
  QPushButton* btnCancel;
  QPushButton* btnOK;

  // Lists the certificates that carry a CNPJ, in order; the grid keeps one
  // empty row when none is listed.
  void Preencher(const std::vector<TLinhaCertificado>& certificados);
  // First column of the selected row (empty when nothing is selected).
  QString NumeroSerieSelecionado() const;
  // The certificate of the selected row; nothing for the empty row.
  std::optional<TLinhaCertificado> Selecionado() const;

 private:
  std::vector<TLinhaCertificado> FListados;
};

// The certificates offered for choice: those of the system store (when the
// platform has one) followed by the PKCS#12 file configured on the emitter,
// when there is one. Problems reading either are described in `avisos`.
std::vector<TLinhaCertificado> CertificadosDisponiveis(const QString& arquivoPfx,
                                                       const QString& senhaPfx,
                                                       QStringList& avisos);

// Shows the choice modally over `dono`; the certificate of the selected row
// on OK, nothing when cancelled or when the empty row was taken.
std::optional<TLinhaCertificado> EscolherCertificado(
    QWidget* dono, const std::vector<TLinhaCertificado>& certificados);

}  // namespace balcao::app
