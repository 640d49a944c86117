/*
 * Shows certificates in a modal grid and hands back the one the user picks.
 * CertificadosDisponiveis gathers rows from the system store and from a PKCS#12 file, turning read
 * failures into warnings, and EscolherCertificado runs the dialog over such a list. Preencher
 * leaves out rows without a CNPJ and keeps the rest in FListados, whose positions match the grid
 * rows, so that Selecionado can map the current row back to a full record. Preencher has to run
 * before the dialog opens, since the constructor only builds an empty one-row grid.
 */
#include "app/FrSelecionarCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <exception>

#include "fiscal/model/UtilDatas.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao::app {

TfrSelecionarCertificado::TfrSelecionarCertificado(QWidget* dono) : QDialog(dono) {
  setWindowTitle("Selecione o Certificado Digital");
  auto* raiz = new QVBoxLayout(this);
  StringGrid1 = new QTableWidget(1, 5, this);
  StringGrid1->setHorizontalHeaderLabels(
      {"Num.Série", "Razão Social", "CNPJ", "Validade", "Certificadora"});
  const int larguras[] = {220, 250, 120, 80, 150};
  for (int i = 0; i < 5; ++i) StringGrid1->setColumnWidth(i, larguras[i]);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  raiz->addWidget(StringGrid1);
  auto* botoes = new QHBoxLayout;
  btnCancel = new QPushButton("Cancelar", this);
  btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  botoes->addStretch();
  botoes->addWidget(btnCancel);
  botoes->addWidget(btnOK);
  raiz->addLayout(botoes);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  // The press that starts a double click already makes its row current, so accepting here returns
  // that row.
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  resize(860, 300);
}

void TfrSelecionarCertificado::Preencher(const std::vector<TLinhaCertificado>& certificados) {
  StringGrid1->setRowCount(1);
  // Blank items in row 0 wipe what a previous list left there; the loop below replaces them with
  // the first certificate kept.
  for (int c = 0; c < 5; ++c) StringGrid1->setItem(0, c, new QTableWidgetItem);
  FListados.clear();
  int linha = 0;
  for (const TLinhaCertificado& cert : certificados) {
    if (cert.CNPJ.trimmed().isEmpty()) continue;
    // `linha` advances only for certificates kept, so grid row n is FListados[n]. With three
    // certificates, the second lacking a CNPJ, the third lands in row 1 and in FListados[1].
    FListados.push_back(cert);
    if (linha > 0) StringGrid1->setRowCount(linha + 1);
    const QString celulas[] = {cert.NumeroSerie, cert.RazaoSocial, cert.CNPJ, cert.Validade,
                               cert.Certificadora};
    for (int c = 0; c < 5; ++c) StringGrid1->setItem(linha, c, new QTableWidgetItem(celulas[c]));
    ++linha;
  }
  StringGrid1->selectRow(0);
}

QString TfrSelecionarCertificado::NumeroSerieSelecionado() const {
  const int linha = StringGrid1->currentRow();
  if (linha < 0) return {};
  const QTableWidgetItem* item = StringGrid1->item(linha, 0);
  return item ? item->text() : QString();
}

std::optional<TLinhaCertificado> TfrSelecionarCertificado::Selecionado() const {
  const int linha = StringGrid1->currentRow();
  // With nothing listed the blank row 0 is still the current one; 0 >= size 0 then gives nullopt
  // instead of an access past the end.
  if (linha < 0 || linha >= static_cast<int>(FListados.size())) return std::nullopt;
  return FListados[linha];
}

std::vector<TLinhaCertificado> CertificadosDisponiveis(const QString& arquivoPfx,
                                                       const QString& senhaPfx,
                                                       QStringList& avisos) {
  std::vector<TLinhaCertificado> lista;
  auto linhaDe = [](const TDadosCertificado& d) {
    return TLinhaCertificado{QString::fromStdString(d.NumeroSerie),
                             QString::fromStdString(d.RazaoSocial), QString::fromStdString(d.CNPJ),
                             QString::fromStdString(FormatDateBr(d.DataVenc)),
                             QString::fromStdString(d.Certificadora)};
  };
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  try {
    // Store and file are read in separate try blocks, so a failure here still leaves the file to
    // be tried.
    ssl.LerCertificadosStore();
    TListaCertificados& certs = ssl.ListaCertificados();
    for (std::size_t i = 0; i < certs.Count(); ++i) lista.push_back(linhaDe(certs.Objects(i)));
  } catch (const std::exception&) {
    // Without a system store the certificate comes from a PKCS#12 file; the
    // user is told so only when none is named.
    if (arquivoPfx.trimmed().isEmpty())
      avisos << QString::fromUtf8(
          "Não há repositório de certificados disponível neste sistema. Informe o Arquivo do "
          "Certificado (PFX) e a Senha do Certificado.");
  }
  if (!arquivoPfx.trimmed().isEmpty()) {
    try {
      ssl.SetArquivoPFX(arquivoPfx.trimmed().toStdString());
      ssl.SetSenha(senhaPfx.toStdString());
      ssl.CarregarCertificado();
      lista.push_back(linhaDe(ssl.DadosCertificado()));
    } catch (const std::exception& e) {
      // The exception's own text goes to the user, and rows already taken from the store stay in
      // the list.
      avisos << QString::fromUtf8(e.what());
    }
  }
  return lista;
}

std::optional<TLinhaCertificado> EscolherCertificado(
    QWidget* dono, const std::vector<TLinhaCertificado>& certificados) {
  TfrSelecionarCertificado janela(dono);
  janela.Preencher(certificados);
  if (janela.exec() != QDialog::Accepted) return std::nullopt;
  return janela.Selecionado();
}

}  // namespace balcao::app
