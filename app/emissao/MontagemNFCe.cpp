/*
 * Builds one NFC-e in memory from a sale, the emitter's row and the IBPT table, with the money
 * arithmetic and the random code the document needs. GerarVendaNFCe checks the sale and reads the
 * emitter's numbers first, and only then empties the document set. It fills the header, the
 * parties, the lines, the totals and the payments in that order. Discount and surcharge are split
 * by Ratear before the line loop, and the loop gathers the tax sums used in the totals. Bad sale
 * or emitter data surfaces as EVenda, with a message for the user.
 */
#include "app/emissao/MontagemNFCe.h"

#include <openssl/rand.h>

#include <QString>

#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/Tabela.h"
#include "app/tabelas/Utilitarios.h"
#include "fiscal/component/ArquivosConf.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/PacotesSchemas.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"

#ifndef BALCAO_VERSAO
#define BALCAO_VERSAO "0"
#endif

namespace balcao::app {

namespace {

constexpr const char* kSemGTIN = "SEM GTIN";

// A whole number of the emitter record; EVenda naming the field otherwise.
int Inteiro(const QString& texto, const char* campo) {
  // Empty text fails the conversion, so a blank CEP is refused rather than read as 0. Leading
  // zeros are dropped: "01001000" gives 1001000.
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  if (!ok) {
    throw EVenda(std::string("Emitente: \"") + campo + "\" não é um número: \"" +
                 texto.toStdString() + "\".");
  }
  return n;
}

std::string Campo(TTabela& t, const char* nome) {
  return t.AsString(nome).toStdString();
}

std::string SemCaracteres(TTabela& t, const char* nome, const char* retirar) {
  return RetirarCaracteres(t.AsString(nome), QString::fromUtf8(retirar)).toStdString();
}

// The CSOSN of the first three digits of a product's ICMS code; any other
// number is 101.
constexpr std::pair<int, TCSOSNIcms> kCSOSN[] = {
    {102, TCSOSNIcms::csosn102}, {103, TCSOSNIcms::csosn103}, {201, TCSOSNIcms::csosn201},
    {202, TCSOSNIcms::csosn202}, {203, TCSOSNIcms::csosn203}, {300, TCSOSNIcms::csosn300},
    {400, TCSOSNIcms::csosn400}, {500, TCSOSNIcms::csosn500}, {900, TCSOSNIcms::csosn900}};

TCSOSNIcms CSOSNDoItem(const TItemVenda& item) {
  bool ok = false;
  // All of the first three characters must form the number: "102 - ..." gives 102, while "1x2" and
  // empty text are refused. A shorter "10" passes as 10, is not in the table and ends as 101.
  const int codigo = QString::fromStdString(item.cst_icms).left(3).trimmed().toInt(&ok);
  if (!ok) {
    throw EVenda("Item " + std::to_string(item.codigo_produto) + ": o CST/CSOSN do ICMS \"" +
                 item.cst_icms + "\" não começa com um número.");
  }
  for (const auto& [numero, csosn] : kCSOSN) {
    if (numero == codigo) return csosn;
  }
  return TCSOSNIcms::csosn101;
}

// The emitter's rate in percent; `padrao` when the record has none.
Currency Aliquota(TTabela& emitente, const char* campo, const char* padrao) {
  // A table without the column and a row with a blank value both lead to `padrao`.
  const QString texto = emitente.TemCampo(campo) ? emitente.AsString(campo).trimmed() : QString();
  try {
    return Currency::FromString(texto.isEmpty() ? padrao : texto.toStdString());
  } catch (const std::exception&) {
    throw EVenda(std::string("Emitente: \"") + campo + "\" não é um número: \"" +
                 texto.toStdString() + "\".");
  }
}

// Whether the package validation uses has the IBS/CBS groups.
bool PacoteComIBSCBS(const std::string& pacote) {
  // A package name that OrdemPacoteSchemas does not know has no order and counts as one without
  // the groups.
  const auto ordem = OrdemPacoteSchemas(pacote);
  return ordem && *ordem >= *OrdemPacoteSchemas("PL_010b");
}

std::string OuPadrao(const std::string& valor, const char* padrao) {
  // Trimming comes before the cut, so leading blanks do not use up the six characters kept. Text
  // made of blanks alone gives `padrao`.
  const std::string limpo = QString::fromStdString(valor).trimmed().left(6).toStdString();
  return limpo.empty() ? padrao : limpo;
}

}  // namespace

Currency ValorDaAliquota(Currency base, Currency aliquota) {
  // base and rate in ten-thousandths: base * rate / 100 in cents is their
  // product over 10^8.
  const __int128 produto = static_cast<__int128>(base.Raw()) * aliquota.Raw();
  // The product needs 128 bits because two 64-bit raw values can overflow 64. With base 5.00 and
  // rate 0.1 it is 50000 * 1000 = 50,000,000, exactly half a cent; adding the half gives
  // 100,000,000, so 1 cent.
  const __int128 escala = 100000000;
  const __int128 metade = escala / 2;
  // Integer division cuts toward zero, so the half is added to a positive product and subtracted
  // from a negative one.
  const __int128 centavos =
      produto >= 0 ? (produto + metade) / escala : (produto - metade) / escala;
  return Currency::FromRaw(static_cast<std::int64_t>(centavos * 100));
}

int UFToInt(const std::string& pUF) {
  return UFparaCodigo(pUF);
}

std::int64_t SortearCodigoNumerico(std::int64_t nNF) {
  for (;;) {
    std::uint32_t bruto = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bruto), sizeof bruto) != 1) {
      throw std::runtime_error("Gerador aleatório do sistema indisponível para o cNF.");
    }
    // Rejection sampling keeps every eight-digit code equally likely.
    if (bruto >= 4200000000u) continue;
    // 4,200,000,000 is 42 times 100,000,000, so each remainder has 42 source values. Without the
    // cut above, remainders below 94,967,296 would have 43.
    const std::int64_t cNF = bruto % 100000000u;
    // A code refused for this nNF is drawn again; it is not adjusted, which would favour its
    // neighbours.
    if (!CodigoNumericoInvalido(cNF, nNF)) return cNF;
  }
}

std::vector<Currency> Ratear(Currency valor, const std::vector<Currency>& totais) {
  std::vector<Currency> partes(totais.size());
  Currency soma;
  for (Currency t : totais) soma += t;
  // The parts start at zero, so this returns one zero per line. It also keeps the division by
  // `soma` and the use of back() below valid.
  if (valor <= Currency() || soma <= Currency() || totais.empty()) return partes;
  const Currency alvo = valor.Round(2);
  Currency distribuido;
  for (size_t j = 0; j + 1 < totais.size(); ++j) {
    // 10.00 over three equal lines gives 3.33 and 3.33 here; the last line then takes 3.34.
    partes[j] = totais[j].Multiply(alvo).Divide(soma).Round(2);
    // Shares rounded up can use up the amount early. With 0.03 over five equal lines each share is
    // 0.006, rounded to 0.01: three lines get 0.01 and the fourth is cut to 0. Without the cut the
    // last line would get -0.01.
    if (distribuido + partes[j] > alvo) partes[j] = alvo - distribuido;
    distribuido += partes[j];
  }
  partes.back() = alvo - distribuido;
  return partes;
}

std::string VersaoDoPrograma() {
  return std::string("Balcão ") + BALCAO_VERSAO;
}

void GerarVendaNFCe(TNotasFiscais& notas, const TVenda& venda, TTabela& emitente,
                    const TTabelaIBPTLocal& ibpt, TDateTime agora) {
  ConferirVenda(venda);
  if (!emitente.Ativa() || emitente.IsEmpty()) {
    throw EVenda("Cadastre o emitente antes de emitir a NFC-e.");
  }
  const int cep = Inteiro(RetirarCaracteres(emitente.AsString("cep"), "-"), "cep");
  const int cMun = Inteiro(emitente.AsString("codigo_cidade"), "codigo_cidade");
  const int regime = emitente.AsInteger("regime");
  // The package is looked at only outside the Simples Nacional regime, so its name does not matter
  // when `regime` is 0.
  const bool ibscbs =
      regime != 0 && PacoteComIBSCBS(notas.Configuracoes().Arquivos().PacoteSchemas);
  const Currency pCBS = Aliquota(emitente, "aliq_cbs", "0.9");
  const Currency pIBSUF = Aliquota(emitente, "aliq_ibs_uf", "0.1");
  const Currency pIBSMun = Aliquota(emitente, "aliq_ibs_mun", "0");

  // The checks above come before this, so a refused sale or emitter record leaves the previous
  // contents of the set in place.
  notas.Clear();
  TNFe& nfe = notas.Add().NFe();

  TIde& ide = nfe.Ide;
  ide.nNF = venda.numero;
  // The code is drawn anew on each call and is part of the access key, so building the same sale
  // twice gives two different keys.
  ide.cNF = SortearCodigoNumerico(venda.numero);
  ide.natOp = "VENDA";
  ide.indPag = TIndicadorPagamento::ipVista;
  ide.modelo = 65;
  ide.serie = 1;
  ide.dEmi = agora;
  ide.dSaiEnt = agora;
  ide.hSaiEnt = agora;
  ide.tpNF = TTipoNFe::tnSaida;
  ide.tpEmis = TTipoEmissao::teNormal;
  ide.verProc = VersaoDoPrograma();
  // Only 0 selects production; any other number issues in the test environment.
  ide.tpAmb = emitente.AsInteger("ambiente") != 0 ? TTipoAmbiente::taHomologacao
                                                  : TTipoAmbiente::taProducao;
  ide.cUF = UFToInt(Campo(emitente, "estado"));
  ide.cMunFG = cMun;
  ide.finNFe = TFinalidadeNFe::fnNormal;
  ide.tpImp = TTipoImpressao::tiNFCe;
  ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
  ide.indPres = TPresencaComprador::pcPresencial;

  TEmit& e = nfe.Emit;
  e.CNPJCPF = SemCaracteres(emitente, "cnpj", "./");
  e.IE = SemCaracteres(emitente, "ie", ".");
  e.xNome = Campo(emitente, "Nome");
  e.xFant = e.xNome;
  e.EnderEmit.fone = Campo(emitente, "telefone");
  e.EnderEmit.CEP = cep;
  e.EnderEmit.xLgr = Campo(emitente, "endereco");
  e.EnderEmit.nro = Campo(emitente, "numero");
  e.EnderEmit.xCpl = Campo(emitente, "complemento");
  e.EnderEmit.xBairro = Campo(emitente, "bairro");
  e.EnderEmit.cMun = cMun;
  e.EnderEmit.xMun = Campo(emitente, "cidade");
  e.EnderEmit.UF = Campo(emitente, "estado");
  e.EnderEmit.cPais = 1058;
  e.EnderEmit.xPais = "BRASIL";
  e.IEST.clear();
  // Any value other than 0 and 1 is taken as the normal regime.
  e.CRT = regime == 0   ? TCRT::crtSimplesNacional
          : regime == 1 ? TCRT::crtSimplesExcessoReceita
                        : TCRT::crtRegimeNormal;

  // A registered client, or an anonymous consumer who gave a CPF/CNPJ
  // (which then goes on the document without a name).
  const bool anonimo = venda.nome_cliente == "CONSUMIDOR";
  const std::string documento =
      RetirarCaracteres(QString::fromStdString(venda.cpf), "./-").trimmed().toStdString();
  // An anonymous sale without a document skips this block and leaves Dest as the new document had
  // it.
  if (!anonimo || !documento.empty()) {
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    nfe.Dest.CNPJCPF = documento;
    nfe.Dest.ISUF.clear();
    if (!anonimo) nfe.Dest.xNome = venda.nome_cliente;
  }

  std::vector<Currency> totais;
  // The totals keep the order of the items, so index j of both splits belongs to item j in the
  // loop below.
  for (const TItemVenda& i : venda.itens) totais.push_back(i.valor_total);
  const std::vector<Currency> descontos = Ratear(venda.desconto, totais);
  const std::vector<Currency> acrescimos = Ratear(venda.acrescimo, totais);

  Currency totalTributos;
  for (size_t j = 0; j < venda.itens.size(); ++j) {
    const TItemVenda& item = venda.itens[j];
    TDetCollectionItem& det = nfe.Det.Add();
    TProd& p = det.Prod;
    p.nItem = static_cast<int>(j + 1);
    p.cProd = std::to_string(item.codigo_produto);
    // The lines carry no bar code; the layout asks for "SEM GTIN" then.
    p.cEAN = kSemGTIN;
    p.cEANTrib = kSemGTIN;
    p.xProd = item.nome_produto;
    p.NCM = item.ncm;
    p.EXTIPI.clear();
    p.CFOP = item.cfop;
    p.uCom = item.un;
    p.uTrib = item.un;
    p.qCom = item.qtd;
    p.qTrib = item.qtd;
    p.vUnCom = item.valor_un.ToDouble();
    p.vUnTrib = item.valor_un.ToDouble();
    p.vProd = item.valor_total;
    p.vFrete = Currency();
    p.vSeg = Currency();
    p.vDesc = descontos[j];
    p.vOutro = acrescimos[j];
    // CSOSN codes belong to the Simples Nacional, so the item's ICMS code is read, and can be
    // refused, only for regime 0.
    if (regime == 0) det.Imposto.ICMS.CSOSN = CSOSNDoItem(item);
    // The IBPT estimate is taken on the line total before discount and surcharge.
    det.Imposto.vTotTrib = ibpt.ValorTributos(item.ncm, item.valor_total);
    totalTributos += det.Imposto.vTotTrib;
    if (ibscbs) {
      TIBSCBS& g = det.Imposto.IBSCBS;
      g.CST = OuPadrao(item.cst_ibscbs, "000");
      g.cClassTrib = OuPadrao(item.cclasstrib, "000001");
      TgIBSCBS& t = g.gIBSCBS;
      // With vProd 20.00, discount 1.00 and surcharge 0.50 the base is 19.50; CBS at 0.9 percent
      // is 0.1755, stored as 0.18, and state IBS at 0.1 percent is 0.0195, stored as 0.02.
      t.vBC = p.vProd - p.vDesc + p.vOutro;
      t.gIBSUF.pIBSUF = pIBSUF;
      t.gIBSUF.vIBSUF = ValorDaAliquota(t.vBC, pIBSUF);
      t.gIBSMun.pIBSMun = pIBSMun;
      t.gIBSMun.vIBSMun = ValorDaAliquota(t.vBC, pIBSMun);
      t.vIBS = t.gIBSUF.vIBSUF + t.gIBSMun.vIBSMun;
      t.gCBS.pCBS = pCBS;
      t.gCBS.vCBS = ValorDaAliquota(t.vBC, pCBS);
      TIBSCBSTot& tot = nfe.Total.IBSCBSTot;
      // The totals add amounts already rounded per line and do not apply the rate to the summed
      // base. Two lines of 5.00 at 0.1 percent give 0.02, where 10.00 at once would give 0.01.
      tot.vBCIBSCBS += t.vBC;
      tot.gIBS.gIBSUF.vIBSUF += t.gIBSUF.vIBSUF;
      tot.gIBS.gIBSMun.vIBSMun += t.gIBSMun.vIBSMun;
      tot.gIBS.vIBS += t.vIBS;
      tot.gCBS.vCBS += t.gCBS.vCBS;
    }
  }

  TICMSTot& t = nfe.Total.ICMSTot;
  t.vBC = t.vICMS = t.vBCST = t.vST = t.vFrete = t.vSeg = t.vII = t.vIPI = t.vPIS = t.vCOFINS =
      Currency();
  t.vProd = venda.subtotal();
  // Discount and surcharge come straight from the sale. They match the sums over the lines because
  // Ratear puts the remainder on the last line.
  t.vDesc = venda.desconto;
  t.vOutro = venda.acrescimo;
  t.vNF = venda.totalVenda();
  t.vTotTrib = totalTributos;
  TISSQNtot& iss = nfe.Total.ISSQNtot;
  iss.vServ = iss.vBC = iss.vISS = iss.vPIS = iss.vCOFINS = Currency();

  nfe.Transp.modFrete = TModalidadeFrete::mfSemFrete;

  // Change comes out of the cash only (ConferirVenda refused the rest).
  const Currency dinheiro = venda.dinheiro - venda.troco();
  const std::pair<TFormaPagamento, Currency> pagamentos[] = {
      {TFormaPagamento::fpDinheiro, dinheiro},
      {TFormaPagamento::fpCheque, venda.cheque},
      {venda.tipo_cartao == TTipoCartao::tcDebito ? TFormaPagamento::fpCartaoDebito
                                                  : TFormaPagamento::fpCartaoCredito,
       venda.cartao},
      {TFormaPagamento::fpOutro, venda.outros}};
  for (const auto& [forma, valor] : pagamentos) {
    // Means that were not used are left out. Cash of 50.00 with change of 7.70 enters as 42.30, so
    // the payments show what was kept and not what was handed over.
    if (valor <= Currency()) continue;
    TpagCollectionItem& pag = nfe.pag.Add();
    pag.tPag = forma;
    pag.vPag = valor;
    // Means 99 must say what they are.
    if (forma == TFormaPagamento::fpOutro) pag.xPag = "OUTROS";
  }

  nfe.InfAdic.infCpl.clear();
  nfe.InfAdic.infAdFisco.clear();
}

}  // namespace balcao::app
