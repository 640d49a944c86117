// "Emissão de NFCe": the sale screen. The tab "Emitir NFCe" rings up a sale
// (client, CPF/CNPJ, item lines by code, bar code or search, discount,
// surcharge, payments) and issues it; the tab "NFCe Emitidos" lists the
// stored sales, cancels the last coupon and reprints receipts. The issuing
// itself (document, signature, journal, stock and stored sale) is
// TEmissaoNFCe's; this screen gathers the sale and shows the outcome.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/Entradas.h"
#include "app/ItensVendaModel.h"
#include "app/RadioGroup.h"
#include "app/emissao/EmissaoNFCe.h"
#include "app/emissao/Venda.h"
#include "app/tabelas/Tabela.h"

namespace balcao {
class TComponenteNFeCompleto;
}

namespace balcao::app {

class TFrmVendas : public QWidget {
  Q_OBJECT
 public:
  // The main window's fiscal component (with its receipt printer) and the
  // emitter record.
  TFrmVendas(TComponenteNFeCompleto& componente, TTabela& emitente, QWidget* pai = nullptr);
  ~TFrmVendas() override;

  // Tables: stored sale headers and the products (lookup of the lines).
  TTabela vendas1;
  TTabela produtos;

  QTabWidget* PageControl;
  QWidget* tabEmitir;    // "Emitir NFCe"
  QWidget* tabEmitidos;  // "NFCe Emitidos"

  QDateEdit* emissao;
  QLineEdit* numero;
  QPushButton* Button2;  // "+"
  TRadioGroup* tipo_venda;
  QLineEdit* codigo_cliente;
  QPushButton* Button1;  // client search
  QLineEdit* nome_cliente;
  QLineEdit* cpf;
  QPushButton* BtnIncluir;
  QPushButton* BtnExcluir;
  QTableView* GridTmpVendas2;
  TItensVendaModel* Itens;
  QLineEdit* subtotal;
  QLabel* debitotroco;
  QLineEdit* debito;
  QLineEdit* totalVenda;
  TEditMoeda* desconto;
  TEditMoeda* acrescimo;
  TEditMoeda* dinheiro;
  TEditMoeda* cheque;
  TEditMoeda* cartao;
  TEditMoeda* outros;
  QLabel* lblTipoCartao;
  QComboBox* tipo_cartao;  // 0 "Crédito", 1 "Débito"
  QPushButton* BtnSalvar;
  // Red line above the sale when the IBPT table is missing, expired or of
  // another state.
  QLabel* lblAvisoIBPT;

  // The issued list: one row per stored sale, in the order of vendas1.
  QTableWidget* GridVendas1;
  enum TColunaEmitidos {
    ceNumero,
    ceNumeroCfe,
    ceEmissao,
    ceCodigo,
    ceCliente,
    ceCpf,
    ceTotal,
    ceCancelar,
    ceReimprimir
  };

  // How an authorized receipt is printed: through the main window's printer
  // (`Imprimir`) and/or as a PDF file (`GerarPDF`).
  bool Imprimir = true;
  bool GerarPDF = false;
  // The outcome of the last "Finalizar Venda" that reached the authority,
  // and the last receipt PDF written (sale or reprint).
  std::optional<TResultadoEmissao> UltimaEmissao;
  std::string UltimoPDF;

  void FormShow();
  void AvisarTabelaIBPT();
  void IniciaVenda();
  void AtualizaValores();

  // Client code left: its name and CPF/CNPJ, or "Código Não Encontrado!".
  void SairCodigoCliente();
  // Button1: the client chosen in the search window.
  void PesquisarCliente();
  // CPF/CNPJ left: checked and shown with its mask; false when refused.
  bool SairCpf();
  // "+": the next number, the lines entered going with it.
  void ProximoNumero();
  void Incluir();
  void Excluir();
  // F6 or the button of "Código": the product chosen in the search window
  // goes to the current line.
  void PesquisarProduto();
  // "Finalizar Venda".
  void Finalizar();

  // The sale as the screen holds it.
  TVenda VendaDaTela() const;

  // Issued list.
  void AtualizarEmitidos();
  void CancelarCupom(int linha);
  void Reimprimir(int linha);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  void MontarEmitir();
  void MontarEmitidos();
  void EditarCodigo(int linha);
  // After a product went to a line: the "Código" of an empty last line is
  // ready for the next code.
  void ProntoParaProximo();
  // Shows a CPF or CNPJ with its mask when its check digits are right.
  bool FormatarDocumento(const QString& texto);
  // The product of a code typed on a line.
  std::optional<TItemVenda> ProcurarProduto(const QString& codigo, bool porEan);
  // The stored document of a sale row, looked for where the document set
  // files it.
  QString ArquivoDaVenda(int linha) const;
  TEmissaoNFCe& Emissao();
  // The emitter record, refused while none is stored.
  TTabela& Emitente();

  TComponenteNFeCompleto& FComponente;
  TTabela& FEmitente;
  bool FMostrada = false;
  QDateTime FProdutosLidos;
  std::unique_ptr<TEmissaoNFCe> FEmissao;
};

// The global reference to the open sale screen (null when none).
TFrmVendas* FrmVendas();

}  // namespace balcao::app
