/*
 * Derives values from stored fields on each call and leaves the fields unchanged. VersaoStr builds
 * its attribute from the effective version that Versao returns, while CombDescricao independently
 * turns a fuel code into its label. Nothing is cached, so a changed field shows in the next call.
 */
#include <charconv>
#include <string>

#include "fiscal/model/NFeIde.h"
#include "fiscal/model/NFeProduto.h"
#include "fiscal/model/UtilNumeros.h"

namespace balcao {

namespace {

constexpr double kVersaoPadrao = 2.00;

}  // namespace

double TInfNFe::Versao() const {
  // Zero and negative values count as unset; FVersao itself stays as stored.
  return FVersao <= 0 ? kVersaoPadrao : FVersao;
}

std::string TInfNFe::VersaoStr() const {
  // to_chars ignores the locale, so the separator is always a point.
  char numero[512];  // room for any double in fixed notation
  const auto fim =
      std::to_chars(numero, numero + sizeof numero, Versao(), std::chars_format::fixed, 2).ptr;
  // to_chars writes no terminator, so fim marks the end: 3.1 gives versao="3.10".
  return "versao=\"" + std::string(numero, fim) + "\"";
}

std::string TveicProd::CombDescricao() const {
  // Text that yields no number becomes 0, which has no case, so it reaches default and comes back
  // unchanged, as a code such as 99 does.
  switch (LerInteiro(tpComb).value_or(0)) {
    case 1:
      return "01 - ALCOOL";
    case 2:
      return "02 - GASOLINA";
    case 3:
      return "03 - DIESEL";
    case 4:
      return "04 - GASOGENIO";
    case 5:
      return "05 - GAS METANO";
    case 6:
      return "06 - ELETRICO/FONTE INTERNA";
    case 7:
      return "07 - ELETRICO/FONTE EXTERNA";
    case 8:
      return "08 - GASOL/GAS NATURAL COMBUSTIVEL";
    case 9:
      return "09 - ALCOOL/GAS NATURAL COMBUSTIVEL";
    case 10:
      return "10 - DIESEL/GAS NATURAL COMBUSTIVEL";
    case 11:
      return "11 - VIDE/CAMPO/OBSERVACAO";
    case 12:
      return "12 - ALCOOL/GAS NATURAL VEICULAR";
    case 13:
      return "13 - GASOLINA/GAS NATURAL VEICULAR";
    case 14:
      return "14 - DIESEL/GAS NATURAL VEICULAR";
    case 15:
      return "15 - GAS NATURAL VEICULAR";
    case 16:
      return "16 - ALCOOL/GASOLINA";
    case 17:
      return "17 - GASOLINA/ALCOOL/GAS NATURAL";
    case 18:
      return "18 - GASOLINA/ELETRICO";
    default:
      return tpComb;
  }
}

}  // namespace balcao
