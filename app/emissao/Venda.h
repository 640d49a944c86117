// The sale as the sale screen holds it, kept apart from the widgets: header,
// item lines, discount, surcharge and payments, with the sums the screen
// shows. The NFC-e assembly, the issuing flow and the command line read it;
// its JSON form (docs/json-venda.md) is what `balcao-cli venda emitir` takes
// and what the number journal keeps of a sale until it is stored.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"

namespace balcao::app {

class TTabela;

// A sale that cannot be issued as it stands; the message is for the user.
class EVenda : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TTipoCartao { tcCredito, tcDebito };

// One item line (the fields of vendas2).
struct TItemVenda {
  int codigo_produto = 0;
  std::string nome_produto;
  std::string un;
  Currency valor_un;
  Currency qtd = Currency(1);  // four decimals, as the document keeps it
  Currency valor_total;
  std::string cfop;
  std::string ncm;
  std::string cst_icms;
  std::string cst_pis;
  std::string cst_cofins;
  std::string cst_ipi;
  // IBS/CBS of the product: CST (3 digits) and class code (6 digits); empty
  // takes the fully taxed "000" / "000001".
  std::string cst_ibscbs;
  std::string cclasstrib;

  bool operator==(const TItemVenda&) const = default;
};

struct TVenda {
  int numero = 0;
  TDateTime emissao = 0;  // the day the sale was started
  int tipo_venda = 0;     // 0 cash, 1 on credit
  int codigo_cliente = 0;
  std::string nome_cliente = "CONSUMIDOR";
  std::string cpf;  // CPF or CNPJ as typed, with or without its mask
  Currency desconto;
  Currency acrescimo;
  Currency dinheiro;
  Currency cheque;
  Currency cartao;
  Currency outros;
  TTipoCartao tipo_cartao = TTipoCartao::tcDebito;
  std::vector<TItemVenda> itens;

  // The sum of the item totals.
  Currency subtotal() const;
  // subtotal + acrescimo - desconto.
  Currency totalVenda() const;
  Currency pago() const { return dinheiro + cheque + cartao + outros; }
  // What is still due (0 when paid) and the change (0 when none).
  Currency debito() const;
  Currency troco() const;

  bool operator==(const TVenda&) const = default;
};

// One unit of the product at the current row of the product table: code,
// name cut to 20 characters, unit, price (also the line total), CFOP, NCM
// and tax codes.
TItemVenda ItemDoProduto(const TTabela& produtos);

// The checks made before anything is signed; EVenda with the user's message
// at the first that fails: no items, no value, a total not above zero,
// negative amounts, a sale leaving a debt, and change that would have to
// come from cheque, card or other means (change is given only in cash).
void ConferirVenda(const TVenda& venda);

// The sale's JSON text (UTF-8) and back. Money is written as decimal text;
// reading accepts text or numbers. Items without `nome_produto` are filled
// from the product table `produtos` by `codigo_produto` (name, unit, price,
// CFOP, NCM and tax codes; `valor_total` = quantity x price when not given)
// when a table is passed. EVenda names the property that is wrong.
std::string VendaParaJson(const TVenda& venda);
TVenda VendaDeJson(const std::string& json, TTabela* produtos = nullptr);

}  // namespace balcao::app
