// "Controle de Produtos": the product registration screen.
#pragma once

#include <QComboBox>

#include "app/FrmCadastro.h"

namespace balcao::app {

class TFrmCadastroProdutos : public TFrmCadastro {
  Q_OBJECT
 public:
  explicit TFrmCadastroProdutos(QWidget* pai = nullptr);

  QComboBox* UN;
  QLineEdit* txtValor;
  QLineEdit* estoque;
  QLineEdit* NCM;
  QLineEdit* CEST;
  QLineEdit* codigo_ean;
  QLineEdit* codigo_cfop;
  QComboBox* ComboBox1;  // "Origem": shown, not stored
  QComboBox* CST_ICMS;
  QComboBox* CST_PIS;
  QComboBox* CST_COFINS;
  QComboBox* CST_IPI;

  // Money entry: the digits typed so far read as cents, shown as "#,##0.00".
  void AjustarValor();

 protected:
  TDefCampos CamposTabela() const override;
  QString ArquivoTabela() const override;
  void AposAbrir() override;
  void GravarCampos() override;
  void CarregarCampos() override;
  void LimparCampos() override;
};

// Reads a number shown in the user's locale (grouping separators ignored)
// as decimal text with a point; an error naming the text when it is not a number.
QString NumeroDaTela(const QString& texto);

}  // namespace balcao::app
