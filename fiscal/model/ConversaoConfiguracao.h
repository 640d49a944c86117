#pragma once
// Enumerations of settings and internal use; they have no code table.

namespace balcao {

// Kind of a field written or read by the XML generator and reader.
enum class TTipoCampo {
  tcStr,
  tcInt,
  tcDat,
  tcDatHor,
  tcEsp,
  tcDe2,
  tcDe3,
  tcDe4,
  tcDe10,
  tcHor,
  tcDe6,
  tcDatCFe,
  tcHorCFe,
  tcDatVcto,
  tcDatHorCFe,
  tcBoolStr,
  tcStrOrig,
  tcNumStr
};

enum class TFormatoGravacao { fgXML, fgTXT };

// Whether the writer emits the signature.
enum class TTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };

enum class TPercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };

enum class TPosRecibo { prCabecalho, prRodape };

enum class TDetFormato { tdetInteger, tdetMascara };

enum class TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };

}  // namespace balcao
