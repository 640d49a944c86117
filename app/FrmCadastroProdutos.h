// "Controle de Produtos": the product registration screen.
#pragma once

#include <QComboBox>

#include "app/Entradas.h"
#include "app/FrmCadastro.h"

namespace balcao::app {

class TFrmCadastroProdutos : public TFrmCadastro {
  Q_OBJECT
 public:
  explicit TFrmCadastroProdutos(QWidget* pai = nullptr);

  QComboBox* UN;
  TEditMoeda* txtValor;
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
  QLineEdit* CST_IBSCBS;  // IBS/CBS: CST, 3 digits
  QLineEdit* cClassTrib;  // IBS/CBS: class code, 6 digits

 protected:
  TDefCampos CamposTabela() const override;
  QString ArquivoTabela() const override;
  void AposAbrir() override;
  bool ConferirCampos() override;
  void GravarCampos() override;
  void CarregarCampos() override;
  void LimparCampos() override;
};

}  // namespace balcao::app
