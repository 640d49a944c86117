// The sample sale shared by the test suites and the benchmarks: one NFC-e
// of the shop that passes the authority's schema and is signed with the test
// certificate of ../shared/fixtures.
#pragma once

#include <string>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"

namespace balcao::teste {

// One NFC-e sale of the shop (Simples Nacional, cash), emitter matching the
// test certificate and passing the authority's schema. With `itens` above 1
// the same bread line repeats (nItem and cProd counting up), totals and
// payment following.
inline void PreencherVenda(TNFe& nfe, int nNF = 101, int itens = 1) {
  nfe.infNFe.SetVersao(4.00);
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  ide.cNF = 20304050;
  ide.natOp = "VENDA AO CONSUMIDOR";
  ide.modelo = 65;
  ide.serie = 1;
  ide.nNF = nNF;
  ide.dEmi = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.idDest = TDestinoOperacao::doInterna;
  ide.cMunFG = 3550308;
  ide.tpImp = TTipoImpressao::tiNFCe;
  ide.tpEmis = TTipoEmissao::teNormal;
  ide.tpAmb = TTipoAmbiente::taHomologacao;
  ide.finNFe = TFinalidadeNFe::fnNormal;
  ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
  ide.indPres = TPresencaComprador::pcPresencial;
  ide.verProc = "Balcao";

  TEmit& e = nfe.Emit;
  e.CNPJCPF = "06157250000116";
  e.xNome = "LOJA DE TESTE LTDA";
  e.EnderEmit.xLgr = "RUA DAS FLORES";
  e.EnderEmit.nro = std::string("5");  // a literal here trips a false -Wrestrict of GCC 12
  e.EnderEmit.xBairro = "CENTRO";
  e.EnderEmit.cMun = 3550308;
  e.EnderEmit.xMun = "SAO PAULO";
  e.EnderEmit.UF = "SP";
  e.EnderEmit.CEP = 1001000;
  e.IE = "110042490114";
  e.CRT = TCRT::crtSimplesNacional;
  nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;

  Currency total;
  for (int i = 1; i <= itens; ++i) {
    TDetCollectionItem& det = nfe.Det.Add();
    TProd& p = det.Prod;
    p.nItem = i;
    p.cProd = i == 1 ? std::string("0001") : std::to_string(1000 + i);
    p.cEAN = "SEM GTIN";
    p.xProd = "PAO FRANCES";
    p.NCM = "19052090";
    p.CFOP = "5102";
    p.uCom = "UN";
    p.qCom = Currency(2);
    p.vUnCom = 6.25;
    p.vProd = Currency::FromString("12.50");
    p.cEANTrib = "SEM GTIN";
    p.uTrib = "UN";
    p.qTrib = Currency(2);
    p.vUnTrib = 6.25;
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCstPis::pis99;
    det.Imposto.COFINS.CST = TCstCofins::cof99;
    total += p.vProd;
  }
  nfe.Total.ICMSTot.vProd = total;
  nfe.Total.ICMSTot.vNF = total;
  nfe.Transp.modFrete = TModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = nfe.pag.Add();
  pag.tPag = TFormaPagamento::fpDinheiro;
  pag.vPag = total;
}

}  // namespace balcao::teste
