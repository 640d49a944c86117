// "Controle de Clientes": the client registration screen.
#pragma once

#include <QComboBox>
#include <QLabel>

#include "app/FrmCadastro.h"

namespace balcao::app {

class TFrmCadastroClientes : public TFrmCadastro {
  Q_OBJECT
 public:
  explicit TFrmCadastroClientes(QWidget* pai = nullptr);

  QLineEdit* telefone;
  QLineEdit* celular;
  QComboBox* pessoa;  // 0 "Física", 1 "Juridica"
  QLabel* lblCpf;
  QLineEdit* cpf;
  QLabel* lblRg;
  QLineEdit* rg;
  QLineEdit* endereco;
  QLineEdit* numero;
  QLineEdit* complemento;
  QLineEdit* bairro;
  QComboBox* estado;
  QComboBox* cidade;

  // Captions and CPF/CNPJ mask for the chosen kind of person.
  void AjustarPessoa();

 protected:
  TDefCampos CamposTabela() const override;
  QString ArquivoTabela() const override;
  bool ConferirCampos() override;
  void GravarCampos() override;
  void CarregarCampos() override;
  void LimparCampos() override;
};

}  // namespace balcao::app
