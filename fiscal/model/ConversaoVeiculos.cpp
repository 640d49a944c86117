/*
 * Turns vehicle and weapon codes into the labels printed for them. Enumerations and short code
 * sets go through a switch or direct comparisons, while the longer consecutive lists sit in
 * constant arrays read by two shared helpers, one for integers and one for two-digit text. Outside
 * the enumerations, an unknown code still yields visible text, so the caller gets no error to
 * handle.
 */
#include "fiscal/model/ConversaoVeiculos.h"

#include <array>
#include <string_view>

namespace balcao {

namespace {

// Texts for the numbers 1..N, element i holding number i + 1.
template <std::size_t N>
std::string PorNumero(int numero, const std::array<std::string_view, N>& textos,
                      std::string_view indefinido) {
  // The lower bound is tested before the cast to an unsigned type, so zero and negative numbers
  // take the fallback and numero - 1 cannot wrap round.
  if (numero >= 1 && static_cast<std::size_t>(numero) <= N)
    return std::string(textos[static_cast<std::size_t>(numero - 1)]);
  return std::to_string(numero) + std::string(indefinido);
}

// Texts keyed by the two-digit codes "01".."N".
template <std::size_t N>
std::string PorCodigo(std::string_view codigo, const std::array<std::string_view, N>& textos,
                      std::string_view indefinido) {
  // The length must be exactly two: "5" and "005" take the fallback although they read as 5. "05"
  // gives 5, so element 4 is returned, which for colours is "05-CINZA".
  if (codigo.size() == 2 && codigo[0] >= '0' && codigo[0] <= '9' && codigo[1] >= '0' &&
      codigo[1] <= '9') {
    const int numero = (codigo[0] - '0') * 10 + (codigo[1] - '0');
    // "00" passes the digit test but is stopped here, as is a number past the end of the list,
    // such as "17" for the 16 colours.
    if (numero >= 1 && static_cast<std::size_t>(numero) <= N)
      return std::string(textos[static_cast<std::size_t>(numero - 1)]);
  }
  return std::string(codigo) + std::string(indefinido);
}

constexpr std::string_view kNaoDefinido = "NÃO DEFINIDO";
constexpr std::string_view kNaoDefinida = "NÃO DEFINIDA";

// Position decides the meaning in this and the following arrays: the helpers never read the number
// inside the text. An entry inserted in the middle would shift the later ones away from their
// codes, so new ones belong at the end, with the array size raised.
constexpr std::array<std::string_view, 7> kEspecies = {
    "01-PASSAGEIRO", "02-CARGA", "03-MISTO", "04-CORRIDA", "05-TRAÇÃO", "06-ESPECIAL", "07-COLEÇÃO",
};

constexpr std::array<std::string_view, 16> kCores = {
    "01-AMARELO", "02-AZUL",    "03-BEGE",     "04-BRANCA",   "05-CINZA", "06-DOURADA",
    "07-GRENÁ",   "08-LARANJA", "09-MARROM",   "10-PRATA",    "11-PRETA", "12-ROSA",
    "13-ROXA",    "14-VERDE",   "15-VERMELHA", "16-FANTASIA",
};

constexpr std::array<std::string_view, 18> kCombustiveis = {
    "01-ÁLCOOL",
    "02-GASOLINA",
    "03-DIESEL",
    "04-GASOGÊNIO",
    "05-GÁS METANO",
    "06-ELETRICO/F INTERNA",
    "07-ELETRICO/F EXTERNA",
    "08-GASOLINA/GNC",
    "09-ÁLCOOL/GNC",
    "10-DIESEL / GNC",
    "11-VIDE CAMPO OBSERVAÇÃO",
    "12-ÁLCOOL/GNV",
    "13-GASOLINA/GNV",
    "14-DIESEL/GNV",
    "15-GÁS NATURAL VEICULAR",
    "16-ÁLCOOL/GASOLINA",
    "17-GASOLINA/ÁLCOOL/GNV",
    "18-GASOLINA/ELÉTRICO",
};

constexpr std::array<std::string_view, 26> kTipos = {
    "01-BICICLETA",
    "02-CICLOMOTOR",
    "03-MOTONETA",
    "04-MOTOCICLETA",
    "05-TRICICLO",
    "06-AUTOMÓVEL",
    "07-MICROONIBUS",
    "08-ONIBUS",
    "09-BONDE",
    "10-REBOQUE",
    "11-SEMI-REBOQUE",
    "12-CHARRETE",
    "13-CAMIONETA",
    "14-CAMINHÃO",
    "15-CARROÇA",
    "16-CARRO DE MÃO",
    "17-CAMINHÃO TRATOR",
    "18-TRATOR DE RODAS",
    "19-TRATOR DE ESTEIRAS",
    "20-TRATOR MISTO",
    "21-QUADRICICLO",
    "22-CHASSI/PLATAFORMA",
    "23-CAMINHONETE",
    "24-SIDE-CAR",
    "25-UTILITÁRIO",
    "26-MOTOR-CASA",
};

}  // namespace

std::string VeiculosCondicaoStr(TCondicaoVeiculo condicao) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when one is added. A value outside the cases falls through to the empty text.
  switch (condicao) {
    case TCondicaoVeiculo::cvAcabado:
      return "1-ACABADO";
    case TCondicaoVeiculo::cvInacabado:
      return "2-INACABADO";
    case TCondicaoVeiculo::cvSemiAcabado:
      return "3-SEMI-ACABADO";
  }
  return "";
}

std::string VeiculosTipoOperStr(TTipoOperacao tipo) {
  switch (tipo) {
    case TTipoOperacao::toVendaConcessionaria:
      return "1-VENDA CONCESSIONÁRIA";
    case TTipoOperacao::toFaturamentoDireto:
      return "2-FAT. DIRETO CONS. FINAL";
    case TTipoOperacao::toVendaDireta:
      return "3-VENDA DIRETA";
    case TTipoOperacao::toOutros:
      return "0-OUTROS";
  }
  return "";
}

std::string ArmaTipoStr(TTipoArma tipo) {
  switch (tipo) {
    case TTipoArma::taUsoPermitido:
      return "0-USO PERMITIDO";
    case TTipoArma::taUsoRestrito:
      return "1-USO RESTRITO";
  }
  return "";
}

std::string VeiculosVinStr(std::string_view vin) {
  // The comparison is exact, so a lowercase "r" counts as undefined. Unlike the other fallbacks,
  // this one does not repeat the text received.
  if (vin == "R") return "R-REMARCADO";
  if (vin == "N") return "N-NORMAL";
  return std::string(kNaoDefinida);
}

std::string VeiculosRestricaoStr(int restricao) {
  // The codes jump from 4 to 9, which is why this is a switch and not an array for PorNumero. The
  // values 5 to 8 reach the default.
  switch (restricao) {
    case 0:
      return "0-NÃO HÁ";
    case 1:
      return "1-ALIENAÇÃO FIDUCIÁRIA";
    case 2:
      return "2-RESERVA DE DOMICÍLIO";
    case 3:
      return "3-RESERVA DE DOMÍNIO";
    case 4:
      return "4-PENHOR DE VEÍCULOS";
    case 9:
      return "9-OUTRAS";
    default:
      return std::to_string(restricao) + std::string(kNaoDefinido);
  }
}

std::string VeiculosEspecieStr(int especie) {
  return PorNumero(especie, kEspecies, kNaoDefinida);
}

std::string VeiculosTipoStr(int tipo) {
  return PorNumero(tipo, kTipos, kNaoDefinido);
}

std::string VeiculosCorDENATRANStr(std::string_view cor) {
  return PorCodigo(cor, kCores, kNaoDefinida);
}

std::string VeiculosCombustivelStr(std::string_view combustivel) {
  return PorCodigo(combustivel, kCombustiveis, kNaoDefinido);
}

}  // namespace balcao
