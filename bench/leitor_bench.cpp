// Reading time against the number of repeated groups: an NFC-e with n autXML
// groups and an event answer with n retEvento groups. Both must grow in a
// straight line (the benchmark reports the fitted complexity, O(N) expected).
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/webservices/RetEventoNFe.h"
#include "fiscal/xml/NFeR.h"

namespace {

// Only the number of autXML groups, placed between emit and det, depends on n; the rest of the
// text is constant, so differences in reading time come from those groups.
std::string NFCeComAutXML(int n) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
      "<infNFe versao=\"4.00\" Id=\"NFe35181111222333000181650010000001231123456785\">"
      "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie>"
      "<nNF>123</nNF><dhEmi>2018-11-05T10:30:00-02:00</dhEmi><tpNF>1</tpNF></ide>"
      "<emit><CNPJ>11222333000181</CNPJ><xNome>LOJA</xNome></emit>";
  for (int i = 0; i < n; ++i) xml += "<autXML><CPF>52998224725</CPF></autXML>";
  xml +=
      "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>PAO</xProd><qCom>1.0000</qCom>"
      "<vProd>1.00</vProd></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN>"
      "</ICMSSN102></ICMS></imposto></det><total><ICMSTot><vNF>1.00</vNF></ICMSTot></total>"
      "</infNFe></NFe>";
  return xml;
}

// The n groups are identical, down to Id, chNFe and nSeqEvento, so the count check in the
// benchmark would also fail if the reader merged repeated events.
std::string RespostaComRetEvento(int n) {
  std::string xml =
      "<retEnvEvento versao=\"1.00\" "
      "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
      "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
      "<xMotivo>Lote de Evento Processado</xMotivo>";
  for (int i = 0; i < n; ++i)
    xml +=
        "<retEvento versao=\"1.00\"><infEvento Id=\"ID1\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
        "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
        "<chNFe>35181111222333000181650010000001231123456785</chNFe><tpEvento>110111</tpEvento>"
        "<nSeqEvento>1</nSeqEvento><dhRegEvento>2018-11-05T10:31:00-02:00</dhRegEvento>"
        "<nProt>135180000000001</nProt></infEvento></retEvento>";
  xml += "</retEnvEvento>";
  return xml;
}

void BM_LerNFCeComAutXML(benchmark::State& state) {
  // Built before the loop, so composing the text is not timed.
  const std::string xml = NFCeComAutXML(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh object per iteration makes the count below that of a single read; its construction
    // and destruction are timed too.
    balcao::TNFe nfe;
    balcao::SetXMLString(nfe, xml);
    // A wrong count marks the run as failed instead of reporting a time for an incomplete read.
    if (nfe.autXML.Count() != state.range(0)) state.SkipWithError("autXML perdidos");
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
// The sizes are 1000, 14000, 27000 and 40000 groups, which give the linear fit four points.
BENCHMARK(BM_LerNFCeComAutXML)
    ->DenseRange(1000, 40000, 13000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_LerRespostaComRetEvento(benchmark::State& state) {
  const std::string xml = RespostaComRetEvento(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    balcao::TRetEventoNFe ret;
    // This assignment lies inside the timed loop, so its cost counts together with the parse.
    ret.Leitor.Arquivo = xml;
    // The count is checked only after LerXml succeeds; either failure ends the run with the same
    // message.
    if (!ret.LerXml() || ret.retEvento.Count() != state.range(0))
      state.SkipWithError("retEvento perdidos");
  }
  state.SetComplexityN(state.range(0));
  // Total bytes read over all iterations, reported as throughput; with linear reading it stays
  // roughly level as n grows.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_LerRespostaComRetEvento)
    ->DenseRange(1000, 40000, 13000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
