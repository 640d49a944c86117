// The NFC-e of a sale: fills one new document of a document set from the
// sale record, the emitter record and the IBPT table (the first half of
// GerarVendaNFCe; signing and sending are the issuing flow's). It uses
// nothing of the fiscal component but the document set, so it runs against
// a bare one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/emissao/Venda.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"

namespace balcao {
class TNotasFiscais;
}

namespace balcao::app {

class TTabela;
class TTabelaIBPTLocal;

// IBGE code of a state abbreviation, compared exactly ("SP" 35, "sp" 0).
int UFToInt(const std::string& pUF);

// A numeric code cNF for document nNF drawn from the cryptographic
// generator: eight digits, never nNF itself nor a trivial sequence the
// authority refuses (rejection 897).
std::int64_t SortearCodigoNumerico(std::int64_t nNF);

// `valor` spread over the lines in proportion to their totals: every share
// in cents, the remainder on the last line, so the shares add up to `valor`
// exactly. All zero when `valor` is not above zero or the totals add to 0.
std::vector<Currency> Ratear(Currency valor, const std::vector<Currency>& totais);

// `aliquota` percent of `base`, rounded to cents (half away from zero).
Currency ValorDaAliquota(Currency base, Currency aliquota);

// The program's own name and version, as the documents carry it in verProc.
std::string VersaoDoPrograma();

// Empties the set, adds one document and fills it from the sale, the
// current row of the emitter table and the IBPT table; `agora` is the
// issuing time in the emitter's state. The discount goes to the items'
// vDesc and the surcharge to their vOutro, so vNF = vProd - vDesc + vOutro.
// EVenda for a sale that cannot be issued (ConferirVenda) or an emitter
// record with a CEP or city code that is not a number, and an item whose
// ICMS code does not start with a number in the Simples Nacional regime.
// IBS and CBS: when the emitter is not in the Simples Nacional regime
// (`regime` 1 or 2) and the set validates with a schema package that has
// them (PL_010b on), each item gets its IBSCBS group (the product's CST and
// class code, "000"/"000001" when empty) with the item's value (vProd - vDesc
// + vOutro) as base and the emitter's rates (`aliq_cbs`, `aliq_ibs_uf`,
// `aliq_ibs_mun`; 0.9, 0.1 and 0 percent when empty), each amount rounded to
// cents; IBSCBSTot sums the items. vNF does not change. EVenda for a rate
// that is not a number.
void GerarVendaNFCe(TNotasFiscais& notas, const TVenda& venda, TTabela& emitente,
                    const TTabelaIBPTLocal& ibpt, TDateTime agora);

}  // namespace balcao::app
