// The XML of a 100-item NFC-e, as the till generates it for every sale
// (twice: before and after the QR code is known).
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeW.h"

namespace {

using namespace balcao;

void MontarVenda(TNFe& nfe, int itens) {
  nfe.infNFe.SetVersao(4.00);
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  ide.cNF = 12345678;
  ide.natOp = "VENDA AO CONSUMIDOR";
  ide.modelo = 65;
  ide.serie = 1;
  ide.nNF = 123;
  ide.dEmi = EncodeDateTime(2018, 11, 5, 10, 30, 0, 0);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.cMunFG = 3550308;
  ide.tpImp = TTipoImpressao::tiNFCe;
  ide.tpAmb = TTipoAmbiente::taHomologacao;
  ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
  ide.indPres = TPresencaComprador::pcPresencial;
  ide.verProc = "Balcao 0.1.0";
  TEmit& e = nfe.Emit;
  e.CNPJCPF = "11222333000181";
  e.xNome = "LOJA EXEMPLO COMERCIO LTDA";
  e.EnderEmit.xLgr = "RUA DAS FLORES";
  e.EnderEmit.nro = std::string("5");  // a literal here trips a false -Wrestrict of GCC 12
  e.EnderEmit.xBairro = "CENTRO";
  e.EnderEmit.cMun = 3550308;
  e.EnderEmit.xMun = "SAO PAULO";
  e.EnderEmit.UF = "SP";
  e.EnderEmit.CEP = 1001000;
  e.IE = "110042490114";
  e.CRT = TCRT::crtSimplesNacional;
  for (int i = 1; i <= itens; ++i) {
    TDetCollectionItem& det = nfe.Det.Add();
    TProd& p = det.Prod;
    p.nItem = i;
    const std::string numero = std::to_string(i);
    p.cProd = numero;
    p.cEAN = "7891000315507";
    p.cEANTrib = "7891000315507";
    p.xProd = "PRODUTO DE MERCEARIA NUMERO ";
    p.xProd += numero;
    p.NCM = "22021000";
    p.CFOP = "5102";
    p.uCom = p.uTrib = "UN";
    p.qCom = p.qTrib = Currency(2);
    p.vUnCom = p.vUnTrib = 4.99;
    p.vProd = Currency::FromString("9.98");
    det.Imposto.vTotTrib = Currency::FromString("2.51");
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCstPis::pis99;
    det.Imposto.COFINS.CST = TCstCofins::cof99;
  }
  nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vNF = Currency::FromString("998.00");
  nfe.Transp.modFrete = TModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = nfe.pag.Add();
  pag.vPag = Currency(1000);
  nfe.pag.vTroco = Currency(2);
}

void BM_XmlNFCe100Itens(benchmark::State& state) {
  TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  TNFe nfe;
  MontarVenda(nfe, 100);
  TNFeW escritor(nfe);
  for (auto _ : state) {
    escritor.GerarXml();
    benchmark::DoNotOptimize(escritor.Gerador.ArquivoFormatoXML.data());
  }
  state.counters["bytes"] = static_cast<double>(escritor.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_XmlNFCe100Itens)->Unit(benchmark::kMillisecond);

}  // namespace
