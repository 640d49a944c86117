// The documents of ../shared/fixtures/xml that hold an NF-e or NFC-e, with
// the changes the writer deliberately makes to each by its own rules. A
// round trip (read and write again, in process or through balcao-cli)
// applies these to the original and then expects the same elements and
// values; nothing else may change.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace balcao::teste {

struct NormalizacoesDoArquivo {
  const char* nome;
  std::vector<std::pair<std::string, std::string>> mudancas;
};

inline const std::vector<NormalizacoesDoArquivo>& NormalizacoesDasFixtures() {
  static const std::vector<NormalizacoesDoArquivo> arquivos = {
      // The key of this file carries a wrong check digit (9; the key's
      // digits give 8): the writer computes the key again, and in the test
      // environment it names the first item as the authority asks.
      {"nfce_com_qrcode.xml",
       {{"Id=\"NFe29181033657677000156650010001654399001654399\"",
         "Id=\"NFe29181033657677000156650010001654399001654398\""},
        {"URI=\"#NFe29181033657677000156650010001654399001654399\"",
         "URI=\"#NFe29181033657677000156650010001654399001654398\""},
        {"<cDV>9</cDV>", "<cDV>8</cDV>"},
        {"<xProd>(153 - C2075) -CILINDRO MESTRE DUPLO UN</xProd>",
         "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"}}},
      {"nfe_layout4_com_prot.xml", {}},
  };
  return arquivos;
}

}  // namespace balcao::teste
