// A program folder's stored documents around a month end, small and
// unsigned, for the month export's choice of documents: November and
// December 2026, a sale of 30/11 stored in the December folder, a document
// signed and never authorized, one denied, a cancellation with its event, a
// voided range beside its request file.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace balcao::teste {

// Key of a document of the shop (SP, model 65, series 1) emitted in
// 20`aamm` with number `nNF` (the check digit is not checked here).
inline std::string ChaveDoMes(const std::string& aamm, int nNF) {
  std::string numero = std::to_string(nNF);
  numero.insert(0, 9 - numero.size(), '0');
  return "35" + aamm + "06157250000116" + "65" + "001" + numero + "1" + "12345678" + "0";
}

inline std::string NfeProc(const std::string& chave, int nNF, const std::string& dhEmi,
                           const std::string& vNF, int cStat) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe" +
         chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><mod>65</mod><serie>1</serie><nNF>" +
         std::to_string(nNF) + "</nNF><dhEmi>" + dhEmi + "</dhEmi></ide><total><ICMSTot><vProd>" +
         vNF + "</vProd><vNF>" + vNF +
         "</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>" +
         chave + "</chNFe><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>x</xMotivo></infProt></protNFe></nfeProc>";
}

inline std::string ProcEventoCancelamento(const std::string& chave, const std::string& dhEvento,
                                          int cStat) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\"><infEvento "
         "Id=\"ID110111" +
         chave + "01\"><chNFe>" + chave + "</chNFe><dhEvento>" + dhEvento +
         "</dhEvento><tpEvento>110111</tpEvento></infEvento></evento><retEvento "
         "versao=\"1.00\"><infEvento><cStat>" +
         std::to_string(cStat) + "</cStat><chNFe>" + chave +
         "</chNFe></infEvento></retEvento></procEventoNFe>";
}

inline std::string ProcInutNFe(const std::string& id, int ini, int fim,
                               const std::string& dhRecbto) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><inutNFe versao=\"4.00\"><infInut Id=\"" +
         id + "\"><nNFIni>" + std::to_string(ini) + "</nNFIni><nNFFin>" + std::to_string(fim) +
         "</nNFFin></infInut></inutNFe><retInutNFe versao=\"4.00\"><infInut><cStat>102</"
         "cStat><dhRecbto>" +
         dhRecbto + "</dhRecbto></infInut></retInutNFe></ProcInutNFe>";
}

struct ArquivoGuardado {
  std::string caminho;  // under the program folder
  std::string conteudo;
};

inline const std::string kIdInutilizacao = "ID35260615725000011665001000000040000000042";

inline std::vector<ArquivoGuardado> DocumentosNovembroDezembro() {
  const std::string nov1 = ChaveDoMes("2611", 1), nov2 = ChaveDoMes("2611", 2),
                    nov3 = ChaveDoMes("2611", 3), nov5 = ChaveDoMes("2611", 5),
                    nov6 = ChaveDoMes("2611", 6), dez7 = ChaveDoMes("2612", 7);
  return {
      {"Transmitidas/202611/" + nov1 + "-nfe.xml",
       NfeProc(nov1, 1, "2026-11-03T09:15:00-03:00", "12.50", 100)},
      {"Transmitidas/202611/" + nov2 + "-nfe.xml",
       NfeProc(nov2, 2, "2026-11-10T18:00:01-03:00", "7.00", 100)},
      // Signed and never authorized: the bare document.
      {"Transmitidas/202611/" + nov3 + "-nfe.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "
       "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" +
           nov3 +
           "\"><ide><nNF>3</nNF><dhEmi>2026-11-12T10:00:00-03:00</dhEmi></ide></infNFe></NFe>"},
      // Denied by the authority.
      {"Transmitidas/202611/" + nov5 + "-nfe.xml",
       NfeProc(nov5, 5, "2026-11-20T10:00:00-03:00", "3.00", 302)},
      // The last sale of November, stored in December's folder.
      {"Transmitidas/202612/" + nov6 + "-nfe.xml",
       NfeProc(nov6, 6, "2026-11-30T23:59:58-03:00", "1.99", 100)},
      {"Transmitidas/202612/" + dez7 + "-nfe.xml",
       NfeProc(dez7, 7, "2026-12-01T00:00:03-03:00", "4.99", 100)},
      {"Canceladas/202611/110111" + nov2 + "01-procEventoNFe.xml",
       ProcEventoCancelamento(nov2, "2026-11-10T18:10:00-03:00", 135)},
      {"Inutilizados/202611/" + kIdInutilizacao.substr(2) + "-procInutNFe.xml",
       ProcInutNFe(kIdInutilizacao, 4, 4, "2026-11-21T08:00:00-03:00")},
      {"Inutilizados/202611/" + kIdInutilizacao.substr(2) + "-ped-inu.xml",
       "<inutNFe><infInut Id=\"" + kIdInutilizacao + "\"/></inutNFe>"},
  };
}

// Writes the files under `pasta` (the program folder, with a trailing "/").
inline void GravarDocumentos(const std::string& pasta, const std::vector<ArquivoGuardado>& docs) {
  for (const ArquivoGuardado& d : docs) {
    const std::filesystem::path p = pasta + d.caminho;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << d.conteudo;
  }
}

}  // namespace balcao::teste
