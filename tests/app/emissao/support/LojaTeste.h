// Helpers of the issuing suites: a program folder (BALCAO_HOME) with the
// shop's local tables — the emitter of the test certificate in São Paulo,
// homologation, Simples Nacional; three products with stock; an IBPT table
// with one rate — and sales made of those products.
#pragma once

#include <QDate>
#include <QString>
#include <string>
#include <vector>

#include "app/emissao/Venda.h"
#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/support/AmbienteTeste.h"

namespace balcao::teste {

// Supplies the shop data that the issuing tests share, in two forms. CriarTabelasLoja writes it to
// disk as the local tables, while Item and VendaTeste build sale lines and a paid sale in memory
// from the same goods. Both forms draw on the one list in ProdutosTeste, so code, name, price and
// NCM agree between the stored products and the sales. Prices and sale quantities are kept as
// decimal text and become Currency where they are used.
struct ProdutoTeste {
  int codigo;
  const char* nome;
  const char* valor;
  const char* ncm;
  int estoque;
};

// The list is built on the first call and handed out by reference afterwards. Its text pointers
// refer to literals, so they stay valid for the whole run.
inline const std::vector<ProdutoTeste>& ProdutosTeste() {
  static const std::vector<ProdutoTeste> p = {{1, "PAO FRANCES", "0.50", "19052090", 100},
                                              {2, "CAFE 500G", "12.00", "09012100", 20},
                                              {3, "LEITE 1L", "4.99", "04012010", 50}};
  return p;
}

inline QVariant Moeda(const char* texto) {
  // Table money is Currency's raw integer in ten-thousandths: "0.50" is stored as 5000 and "31.45"
  // as 314500. Naming qlonglong fixes the variant's type whatever integer type Raw() returns.
  return QVariant::fromValue<qlonglong>(Currency::FromString(texto).Raw());
}

// dados/ under `pasta` with the emitter, products and IBPT tables.
inline void CriarTabelasLoja(const std::string& pasta, const char* estado = "SP") {
  // The path is joined without a separator, so `pasta` must end in "/": "/tmp/loja" would give
  // "/tmp/lojadados/".
  const QString dados = QString::fromStdString(pasta) + "dados/";
  app::TTabela emitente;
  app::AbrirTabela(emitente, dados + "emitente.xml", app::CamposEmitente());
  emitente.Append();
  // Only the state follows the `estado` parameter; the city and its code stay those of São Paulo.
  const std::pair<const char*, const char*> campos[] = {{"Nome", "LOJA DE TESTE LTDA"},
                                                        {"cnpj", "06.157.250/0001-16"},
                                                        {"ie", "110.042.490.114"},
                                                        {"telefone", "1133334444"},
                                                        {"endereco", "RUA DAS FLORES"},
                                                        {"cep", "01001-000"},
                                                        {"numero", "5"},
                                                        {"bairro", "CENTRO"},
                                                        {"estado", estado},
                                                        {"codigo_cidade", "3550308"},
                                                        {"cidade", "SAO PAULO"}};
  for (const auto& [campo, valor] : campos) emitente.SetValor(campo, QString::fromUtf8(valor));
  // In this table 1 is homologation and 0 is production, unlike the authority's XML, where
  // homologation is 2.
  emitente.SetValor("ambiente", 1);
  emitente.SetValor("regime", 0);
  emitente.Post();
  app::SalvarTabela(emitente, dados + "emitente.xml");

  app::TTabela produtos;
  app::AbrirTabela(produtos, dados + "produtos.xml", app::CamposProdutos());
  for (const ProdutoTeste& p : ProdutosTeste()) {
    produtos.Append();
    produtos.SetValor("Codigo", p.codigo);
    produtos.SetValor("Nome", QString::fromUtf8(p.nome));
    produtos.SetValor("UN", "UN");
    produtos.SetValor("Valor", Moeda(p.valor));
    produtos.SetValor("NCM", p.ncm);
    produtos.SetValor("CFOP", "5102");
    produtos.SetValor("estoque", p.estoque);
    // The product table holds the code together with its description, while a sale line made by
    // Item carries the bare "102".
    produtos.SetValor("CST_ICMS", "102 - Tributada sem permissão de crédito");
    produtos.SetValor("CST_PIS", "99");
    produtos.SetValor("CST_COFINS", "99");
    produtos.Post();
  }
  app::SalvarTabela(produtos, dados + "produtos.xml");

  app::TTabela ncm;
  app::AbrirTabela(ncm, dados + "ncm.xml", app::CamposNcm());
  // Of the three products only code 1 has a rate here, through NCM 19052090. A sale of code 2 or 3
  // therefore exercises a lookup that finds no row.
  ncm.Append();
  ncm.SetValor("NCM", "19052090");
  ncm.SetValor("DESCRICAO", "PAES");
  ncm.SetValor("ALIQ_NACIONAL", Moeda("31.45"));
  ncm.Post();
  app::SalvarTabela(ncm, dados + "ncm.xml", false);
}

inline app::TItemVenda Item(int codigo, const char* qtd, const char* valorTotal = nullptr) {
  for (const ProdutoTeste& p : ProdutosTeste()) {
    if (p.codigo != codigo) continue;
    app::TItemVenda i;
    i.codigo_produto = codigo;
    i.nome_produto = p.nome;
    i.un = "UN";
    i.valor_un = Currency::FromString(p.valor);
    i.qtd = Currency::FromString(qtd);
    // Without an explicit total the line is quantity times unit price, rounded to cents: 0.335 of
    // product 1 at 0.50 is 0.1675, so 0.17. Pass `valorTotal` to get a line whose total differs
    // from that product.
    i.valor_total =
        valorTotal ? Currency::FromString(valorTotal) : i.qtd.Multiply(i.valor_un).Round(2);
    i.cfop = "5102";
    i.ncm = p.ncm;
    i.cst_icms = "102";
    i.cst_pis = "99";
    i.cst_cofins = "99";
    return i;
  }
  throw std::runtime_error("produto de teste inexistente");
}

// A cash sale of `numero` with the given lines, paid exactly.
inline app::TVenda VendaTeste(int numero, std::vector<app::TItemVenda> itens) {
  app::TVenda v;
  v.numero = numero;
  v.emissao = Date();
  v.itens = std::move(itens);
  // The lines must already be in the sale when the total is taken, so that the cash equals it and
  // no change is due.
  v.dinheiro = v.totalVenda();
  return v;
}

}  // namespace balcao::teste
