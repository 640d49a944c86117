// "Dados do Emitente": the shop's own record, one row of dados/emitente.xml.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <functional>

#include "app/FrSelecionarCertificado.h"
#include "app/RadioGroup.h"
#include "app/tabelas/Tabela.h"

namespace balcao::app {

class TFrmCadastroEmitente : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmCadastroEmitente(QWidget* pai = nullptr);

  TTabela Tabela;

  QTabWidget* PageControl;
  QLineEdit* nome;
  QLineEdit* cnpj;
  QLineEdit* ie;
  QLineEdit* telefone;
  QLineEdit* celular;
  QLineEdit* email;
  QLineEdit* endereco;
  QLineEdit* numero;
  QLineEdit* complemento;
  QLineEdit* bairro;
  QLineEdit* cep;
  QComboBox* estado;
  QComboBox* cidade;
  QLineEdit* codigo_cidade;
  TRadioGroup* rgAmbiente;  // 0 "Produção", 1 "Homologação"
  QComboBox* cbRegime;
  QLineEdit* certificado;
  QPushButton* Button1;       // certificate choice
  QComboBox* cbVersaoQRCode;  // "2.00" (with the CSC), "3.00" (no CSC)
  QLineEdit* ID_CSC;
  QLineEdit* token_csc;
  QLineEdit* arquivo_pfx;
  QPushButton* btnArquivoPfx;
  QLineEdit* senha_pfx;
  // The receipt printer: 0 the system printer, 1 an ESC/POS thermal printer
  // at porta_escpos (device, tcp://HOST[:PORTA] or cups:FILA).
  TRadioGroup* rgImpressora;
  QLineEdit* porta_escpos;
  QComboBox* cbLarguraPapel;  // "80 mm", "58 mm"
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  void FormShow();
  // The fields differ from what was loaded or last saved.
  bool TemAlteracoes() const;
  // Checks the entries; false (after a message naming the field) stops SALVAR.
  bool ConferirCampos();
  void Salvar();
  void EscolherCertificado();
  void ProcurarArquivoPfx();

  // Where the certificate choice gets its list; tests replace it.
  std::function<std::vector<TLinhaCertificado>(const QString& pfx, const QString& senha,
                                               QStringList& avisos)>
      ListarCertificados = CertificadosDisponiveis;

 signals:
  // The record was written to dados/emitente.xml.
  void Gravado();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CarregarCampos();
  void GarantirEdicao();
  // The IBGE code of the city named in `cidade`, empty when the state has none of that name.
  void AtualizarCodigoCidade();
  bool FMostrada = false;
  bool FCarregando = false;
  QStringList FRetrato;
  QString FCnpjCertificado;  // digits of the CNPJ of the certificate last chosen
};

}  // namespace balcao::app
