/*
 * Answers whether a product code is in force on a date, by binary search in a table built from
 * compiled-in text. The first lookup parses and sorts the text; later lookups share the same
 * read-only vector. Dates are packed into integers as year, month and day, so comparing the
 * numbers compares the dates.
 */
#include "fiscal/component/TabelaNCM.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace recursos {
std::string_view NCM();  // generated from data/NCM.csv
}  // namespace recursos

namespace {

struct EntradaNCM {
  std::int32_t codigo = 0;
  std::int32_t inicio = 0;  // AAAAMMDD
  std::int32_t fim = 0;     // AAAAMMDD, 0 while in force
  bool fimSoExportacao = false;
};

// "AAAA-MM-DD" as AAAAMMDD; 0 for an empty or unreadable text.
std::int32_t DataDoTexto(const std::string& texto) {
  const std::string digitos = OnlyNumber(texto);
  return digitos.size() == 8 ? LerInteiro(digitos).value_or(0) : 0;
}

// Lines "ncm;inicio;fim;exportacao", sorted by code; "#" starts a comment.
const std::vector<EntradaNCM>& Tabela() {
  static const std::vector<EntradaNCM> tabela = [] {
    std::vector<EntradaNCM> entradas;
    for (const std::string& linha : Split('\n', std::string(recursos::NCM()))) {
      if (linha.empty() || linha[0] == '#') continue;
      const std::vector<std::string> campos = Split(';', linha);
      // A header or malformed line is dropped without an error, so its code then counts as absent
      // from the table.
      if (campos.size() < 3 || campos[0].size() != 8 || !StrIsNumber(campos[0])) continue;
      EntradaNCM e;
      e.codigo = LerInteiro(campos[0]).value_or(0);
      // An unreadable start becomes 0, which no date precedes; an unreadable end becomes 0, which
      // means no end.
      e.inicio = DataDoTexto(campos[1]);
      e.fim = DataDoTexto(campos[2]);
      e.fimSoExportacao = campos.size() > 3 && Trim(campos[3]) == "S";
      entradas.push_back(e);
    }
    // The std::lower_bound in NCMVigente depends on this order.
    std::sort(entradas.begin(), entradas.end(),
              [](const EntradaNCM& a, const EntradaNCM& b) { return a.codigo < b.codigo; });
    return entradas;
  }();
  return tabela;
}

}  // namespace

bool NCMVigente(const std::string& NCM, TDateTime data, bool exportacao) {
  if (NCM.size() != 8 || !StrIsNumber(NCM)) return false;
  const std::int32_t codigo = LerInteiro(NCM).value_or(0);
  const std::vector<EntradaNCM>& tabela = Tabela();
  const auto it =
      std::lower_bound(tabela.begin(), tabela.end(), codigo,
                       [](const EntradaNCM& e, std::int32_t c) { return e.codigo < c; });
  if (it == tabela.end() || it->codigo != codigo) return false;
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(data, ano, mes, dia);
  const std::int32_t dataAAAAMMDD = ano * 10000 + mes * 100 + dia;
  if (dataAAAAMMDD < it->inicio) return false;
  // With an export-only end of 20220331, a document of 20220401 fails when exportacao is true and
  // passes when it is false. The last day itself is still in force.
  const bool fimConta = it->fim != 0 && (exportacao || !it->fimSoExportacao);
  return !fimConta || dataAAAAMMDD <= it->fim;
}

}  // namespace balcao
