/*
 * Computes a sale's sums, decides whether it may be issued, and carries it to JSON text and back.
 * Amounts stay in Currency, a fixed-point type with four decimals, and are rounded to cents only
 * for messages and for line totals worked out from quantity and price. VendaDeJson builds the
 * header first, then each item from its own properties or from the product table. It does not look
 * at signs or compare payments with the total, so a sale just read still has to pass
 * ConferirVenda, which judges it through the sums of TVenda.
 */
#include "app/emissao/Venda.h"

#include <nlohmann/json.hpp>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

namespace {

using nlohmann::json;

// "R$ 12,50" for messages.
std::string Reais(Currency valor) {
  // ToString gives four decimals, so after rounding to cents the last two digits are zeros and can
  // be dropped: 12.5 becomes "12.5000", then "12.50", then "12,50".
  std::string t = valor.Round(2).ToString();
  t = t.substr(0, t.size() - 2);
  for (char& c : t) {
    if (c == '.') c = ',';
  }
  return "R$ " + t;
}

// Keeps at least two decimals and never drops a digit that counts: "12.5000" is cut to "12.50",
// where the point is third from the end and stops the loop, while "0.1250" stops at "0.125"
// because its last digit is not zero.
std::string Texto(Currency valor) {
  std::string t = valor.ToString();
  // Trailing zeros after the second decimal say nothing.
  while (t.size() > 3 && t[t.size() - 3] != '.' && t.back() == '0') t.pop_back();
  return t;
}

// An absent or null property reads as zero. `onde` is the path put before the name in the error,
// so an item's quantity is reported as "itens[0].qtd".
Currency Dinheiro(const json& j, const char* nome, const std::string& onde = {}) {
  const std::string campo = onde + nome;
  if (!j.contains(nome) || j.at(nome).is_null()) return Currency();
  const json& v = j.at(nome);
  try {
    if (v.is_string()) return Currency::FromString(v.get<std::string>());
    // A whole number goes straight to the raw form, 12 to 120000, without passing through a
    // double.
    if (v.is_number_integer()) return Currency::FromRaw(v.get<std::int64_t>() * 10000);
    if (v.is_number()) return Currency::FromDouble(v.get<double>());
  } catch (const std::exception&) {
  }
  // Reached when a conversion threw and also when no branch takes the type, such as a boolean or a
  // list, so both end in the same message.
  throw EVenda("Venda: valor inválido em \"" + campo + "\".");
}

// Absent and null both give `padrao`; a value the library cannot convert to T, such as text where
// a number is expected, becomes an EVenda naming its path.
template <typename T>
T Valor(const json& j, const char* nome, T padrao, const std::string& onde = {}) {
  if (!j.contains(nome) || j.at(nome).is_null()) return padrao;
  try {
    return j.at(nome).get<T>();
  } catch (const std::exception&) {
    throw EVenda("Venda: valor inválido em \"" + onde + nome + "\".");
  }
}

// A date as "YYYY-MM-DD".
std::string DataTexto(TDateTime d) {
  // Zero stands for no date and is written as empty text, which DataDeTexto turns back into zero.
  if (d == 0) return {};
  int a = 0, m = 0, dia = 0;
  DecodeDate(d, a, m, dia);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a, m, dia);
  return buf;
}

TDateTime DataDeTexto(const std::string& t) {
  int a = 0, m = 0, d = 0;
  TDateTime r = 0;
  if (t.empty()) return 0;
  // Three numbers are not enough: TryEncodeDate also has to accept them, so "2025-02-30" is
  // refused although it scans.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d", &a, &m, &d) != 3 || !TryEncodeDate(a, m, d, r)) {
    throw EVenda("Venda: data inválida em \"emissao\" (use AAAA-MM-DD).");
  }
  return r;
}

// The product's data into a line, as the sale screen fills a line from a
// product code.
void PreencherDoProduto(TItemVenda& item, TTabela& t, const json& j) {
  if (!t.Ativa() || !t.Localizar("Codigo", item.codigo_produto)) {
    throw EVenda("Venda: produto " + std::to_string(item.codigo_produto) + " não encontrado.");
  }
  // ItemDoProduto returns a whole new line, so what was read from the JSON must be copied before
  // the assignment or the quantity would fall back to 1.
  const TItemVenda dado = item;
  item = ItemDoProduto(t);
  item.qtd = dado.qtd;
  item.valor_total =
      j.contains("valor_total") ? dado.valor_total : item.qtd.Multiply(item.valor_un).Round(2);
}

}  // namespace

// Reads the row the table stands on and does not move it; the caller must have found the product
// first, as PreencherDoProduto does with Localizar.
TItemVenda ItemDoProduto(const TTabela& t) {
  TItemVenda item;
  item.codigo_produto = t.AsInteger("Codigo");
  // The cut is made on the QString, before the conversion to UTF-8, so it cannot split the bytes
  // of an accented letter.
  item.nome_produto = t.AsString("Nome").left(20).toStdString();
  item.un = t.AsString("UN").toStdString();
  // AsMoeda already gives the amount in ten-thousandths, the raw scale of Currency, so it must not
  // be scaled again.
  item.valor_un = Currency::FromRaw(t.AsMoeda("Valor"));
  item.valor_total = item.valor_un;
  item.cfop = t.AsString("CFOP").toStdString();
  item.ncm = t.AsString("NCM").toStdString();
  item.cst_icms = t.AsString("CST_ICMS").toStdString();
  item.cst_pis = t.AsString("CST_PIS").toStdString();
  item.cst_cofins = t.AsString("CST_COFINS").toStdString();
  item.cst_ipi = t.AsString("CST_IPI").toStdString();
  // A product table older than these fields reads them empty.
  if (t.TemCampo("CST_IBSCBS")) item.cst_ibscbs = t.AsString("CST_IBSCBS").toStdString();
  if (t.TemCampo("cClassTrib")) item.cclasstrib = t.AsString("cClassTrib").toStdString();
  return item;
}

// Adds the stored line totals, not quantity times price, so a line total given in the JSON counts
// even when it differs from that product.
Currency TVenda::subtotal() const {
  Currency s;
  for (const TItemVenda& i : itens) s += i.valor_total;
  return s;
}

Currency TVenda::totalVenda() const {
  return subtotal() + acrescimo - desconto;
}

// With a total of 30.00 and 50.00 paid, the debt is 0 and troco gives 20.00; the two subtract in
// opposite directions, so at most one of them is above zero.
Currency TVenda::debito() const {
  const Currency d = totalVenda() - pago();
  return d > Currency() ? d : Currency();
}

Currency TVenda::troco() const {
  const Currency d = pago() - totalVenda();
  return d > Currency() ? d : Currency();
}

// Throws at the first rule broken and changes nothing. Negative amounts are refused first, because
// one could offset another in the sums that the later checks rely on.
void ConferirVenda(const TVenda& venda) {
  const std::pair<const char*, Currency> valores[] = {
      {"desconto", venda.desconto}, {"acréscimo", venda.acrescimo}, {"dinheiro", venda.dinheiro},
      {"cheque", venda.cheque},     {"cartão", venda.cartao},       {"outros", venda.outros}};
  for (const auto& [nome, valor] : valores) {
    if (valor < Currency()) throw EVenda(std::string("Valor negativo em ") + nome + ".");
  }
  for (const TItemVenda& i : venda.itens) {
    if (i.qtd < Currency() || i.valor_total < Currency() || i.valor_un < Currency()) {
      throw EVenda("Item " + std::to_string(i.codigo_produto) + " com valor negativo.");
    }
  }
  if (venda.subtotal() <= Currency()) throw EVenda("Cupom Sem Valor! Favor confira!");
  if (venda.itens.empty()) throw EVenda("Cupom Sem Itens, favor verifique!");
  // A surcharge counts here too: items of 10.00 with a discount of 10.00 fail, but pass this check
  // once a surcharge of 1.00 is added.
  if (venda.totalVenda() <= Currency()) {
    throw EVenda("O desconto (" + Reais(venda.desconto) + ") não deixa valor a pagar.");
  }
  if (venda.debito() > Currency()) throw EVenda("Venda não pode Deixar Débito");
  // With the debt check already passed, this limit keeps the change within the cash received. For
  // a total of 30.00, card 20.00 and cash 50.00 give 40.00 of change and pass; card 40.00 alone is
  // refused.
  const Currency outrosMeios = venda.cheque + venda.cartao + venda.outros;
  if (outrosMeios > venda.totalVenda()) {
    throw EVenda("Troco só em dinheiro: cheque, cartão e outros somam " + Reais(outrosMeios) +
                 ", mais que o total da venda (" + Reais(venda.totalVenda()) + ").");
  }
}

// Writes `nome_produto` for every item, even when empty, so VendaDeJson can read the text back
// without a product table. Amounts go out as decimal text to keep them clear of binary rounding.
std::string VendaParaJson(const TVenda& v) {
  json itens = json::array();
  for (const TItemVenda& i : v.itens) {
    itens.push_back({{"codigo_produto", i.codigo_produto},
                     {"nome_produto", i.nome_produto},
                     {"un", i.un},
                     {"valor_un", Texto(i.valor_un)},
                     {"qtd", Texto(i.qtd)},
                     {"valor_total", Texto(i.valor_total)},
                     {"cfop", i.cfop},
                     {"ncm", i.ncm},
                     {"cst_icms", i.cst_icms},
                     {"cst_pis", i.cst_pis},
                     {"cst_cofins", i.cst_cofins},
                     {"cst_ipi", i.cst_ipi},
                     {"cst_ibscbs", i.cst_ibscbs},
                     {"cclasstrib", i.cclasstrib}});
  }
  const json j = {{"numero", v.numero},
                  {"emissao", DataTexto(v.emissao)},
                  {"tipo_venda", v.tipo_venda},
                  {"codigo_cliente", v.codigo_cliente},
                  {"nome_cliente", v.nome_cliente},
                  {"cpf", v.cpf},
                  {"desconto", Texto(v.desconto)},
                  {"acrescimo", Texto(v.acrescimo)},
                  {"dinheiro", Texto(v.dinheiro)},
                  {"cheque", Texto(v.cheque)},
                  {"cartao", Texto(v.cartao)},
                  {"outros", Texto(v.outros)},
                  {"tipo_cartao", v.tipo_cartao == TTipoCartao::tcCredito ? "credito" : "debito"},
                  {"itens", itens}};
  // The library throws here if a string is not valid UTF-8.
  return j.dump(2);
}

TVenda VendaDeJson(const std::string& texto, TTabela* produtos) {
  json j;
  try {
    j = json::parse(texto);
  } catch (const json::exception& e) {
    throw EVenda(std::string("Venda: JSON inválido: ") + e.what());
  }
  if (!j.is_object()) throw EVenda("Venda: o JSON deve ser um objeto.");
  TVenda v;
  v.numero = Valor<int>(j, "numero", 0);
  // An absent number reads as 0, so this also makes the property mandatory.
  if (v.numero <= 0) throw EVenda("Venda: \"numero\" deve ser maior que zero.");
  v.emissao = DataDeTexto(Valor<std::string>(j, "emissao", ""));
  // A sale without a date takes today's, so reading the same text on another day gives another
  // sale.
  if (v.emissao == 0) v.emissao = Date();
  v.tipo_venda = Valor<int>(j, "tipo_venda", 0);
  v.codigo_cliente = Valor<int>(j, "codigo_cliente", 0);
  v.nome_cliente = Valor<std::string>(j, "nome_cliente", "");
  // The default name is only for a sale without a client code; a coded client with no name keeps
  // the name empty.
  if (v.codigo_cliente == 0 && v.nome_cliente.empty()) v.nome_cliente = "CONSUMIDOR";
  v.cpf = Valor<std::string>(j, "cpf", "");
  v.desconto = Dinheiro(j, "desconto");
  v.acrescimo = Dinheiro(j, "acrescimo");
  v.dinheiro = Dinheiro(j, "dinheiro");
  v.cheque = Dinheiro(j, "cheque");
  v.cartao = Dinheiro(j, "cartao");
  v.outros = Dinheiro(j, "outros");
  const std::string cartao = Valor<std::string>(j, "tipo_cartao", "debito");
  if (cartao == "credito" || cartao == "Crédito") {
    v.tipo_cartao = TTipoCartao::tcCredito;
  } else if (cartao == "debito" || cartao == "Débito") {
    v.tipo_cartao = TTipoCartao::tcDebito;
  } else {
    // An unknown word is refused instead of falling back to debit, which is the value taken only
    // when the property is absent.
    throw EVenda("Venda: \"tipo_cartao\" deve ser \"credito\" ou \"debito\".");
  }
  // An absent list gives a sale without items, but a null one is an error, unlike the scalar
  // properties.
  if (j.contains("itens") && !j.at("itens").is_array()) {
    throw EVenda("Venda: \"itens\" deve ser uma lista.");
  }
  int n = 0;
  for (const json& ji : j.value("itens", json::array())) {
    // The index counts from zero, so the second item is reported as "itens[1].".
    const std::string onde = "itens[" + std::to_string(n++) + "].";
    if (!ji.is_object()) throw EVenda("Venda: \"" + onde + "\" deve ser um objeto.");
    TItemVenda i;
    i.codigo_produto = Valor<int>(ji, "codigo_produto", 0, onde);
    // Tested before reading because Dinheiro gives zero for an absent property, which would
    // replace the default quantity of 1.
    if (ji.contains("qtd")) i.qtd = Dinheiro(ji, "qtd", onde);
    // The presence of the name decides the source of the whole line: with it, the table is not
    // consulted, and a missing unit, price or tax code stays empty or zero.
    if (ji.contains("nome_produto")) {
      i.nome_produto = Valor<std::string>(ji, "nome_produto", "", onde);
      i.un = Valor<std::string>(ji, "un", "", onde);
      i.valor_un = Dinheiro(ji, "valor_un", onde);
      // Without a given total, 0.125 at 9.99 is 1.24875 and the line total becomes 1.25.
      i.valor_total = ji.contains("valor_total") ? Dinheiro(ji, "valor_total", onde)
                                                 : i.qtd.Multiply(i.valor_un).Round(2);
      i.cfop = Valor<std::string>(ji, "cfop", "", onde);
      i.ncm = Valor<std::string>(ji, "ncm", "", onde);
      i.cst_icms = Valor<std::string>(ji, "cst_icms", "", onde);
      i.cst_pis = Valor<std::string>(ji, "cst_pis", "", onde);
      i.cst_cofins = Valor<std::string>(ji, "cst_cofins", "", onde);
      i.cst_ipi = Valor<std::string>(ji, "cst_ipi", "", onde);
      i.cst_ibscbs = Valor<std::string>(ji, "cst_ibscbs", "", onde);
      i.cclasstrib = Valor<std::string>(ji, "cclasstrib", "", onde);
    } else if (produtos != nullptr) {
      PreencherDoProduto(i, *produtos, ji);
    } else {
      throw EVenda("Venda: \"" + onde + "nome_produto\" ausente e sem tabela de produtos.");
    }
    v.itens.push_back(std::move(i));
  }
  return v;
}

}  // namespace balcao::app
