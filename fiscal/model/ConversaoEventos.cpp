/*
 * Converts event types to and from their event numbers, and to short names, through one constant
 * table whose row position is the enumerator's ordinal. Writing a number or a name is a
 * bounds-checked index through EventoDe, while reading a number is a linear scan whose index is
 * cast back to TTpEvento. The enumerators in the header and the rows here must therefore keep the
 * same order, as a misplaced row would upset all three conversions at once.
 */
#include "fiscal/model/ConversaoEventos.h"

#include <cstddef>

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

namespace {

struct Evento {
  // Both views point at string literals, which live as long as the program, so a row can be handed
  // out by pointer without lifetime concerns.
  std::string_view codigo;
  std::string_view descricao;
};

// Indexed by the member's ordinal.
constexpr Evento kEventos[] = {
    {"-99999", "NaoMapeado"},                    // teNaoMapeado
    {"110110", "CCe"},                           // teCCe
    {"110111", "Cancelamento"},                  // teCancelamento
    {"210200", "ManifDestConfirmacao"},          // teManifDestConfirmacao
    {"210210", "ManifDestCiencia"},              // teManifDestCiencia
    {"210220", "ManifDestDesconhecimento"},      // teManifDestDesconhecimento
    {"210240", "ManifDestOperNaoRealizada"},     // teManifDestOperNaoRealizada
    {"110112", "Encerramento"},                  // teEncerramento
    {"110113", "EPEC"},                          // teEPEC
    {"110114", "InclusaoCondutor"},              // teInclusaoCondutor
    {"110160", "MultiModal"},                    // teMultiModal
    {"310620", "RegistroPassagem"},              // teRegistroPassagem
    {"510620", "RegistroPassagemBRId"},          // teRegistroPassagemBRId
    {"110140", "EPECNFe"},                       // teEPECNFe
    {"610600", "RegistroCTe"},                   // teRegistroCTe
    {"610501", "RegistroPassagemNFeCancelado"},  // teRegistroPassagemNFeCancelado
    {"610550", "RegistroPassagemNFeRFID"},       // teRegistroPassagemNFeRFID
    {"610601", "CTeCancelado"},                  // teCTeCancelado
    {"610611", "MDFeCancelado"},                 // teMDFeCancelado
    {"990900", "VistoriaSuframa"},               // teVistoriaSuframa
    {"111500", "PedProrrog1"},                   // tePedProrrog1
    {"111501", "PedProrrog2"},                   // tePedProrrog2
    {"111502", "CanPedProrrog1"},                // teCanPedProrrog1
    {"111503", "CanPedProrrog2"},                // teCanPedProrrog2
    {"411500", "EventoFiscoPP1"},                // teEventoFiscoPP1
    {"411501", "EventoFiscoPP2"},                // teEventoFiscoPP2
    {"411502", "EventoFiscoCPP1"},               // teEventoFiscoCPP1
    {"411503", "EventoFiscoCPP2"},               // teEventoFiscoCPP2
    {"610500", "RegistroPassagemNFe"},           // teRegistroPassagemNFe
    {"990910", "ConfInternalizacao"},            // teConfInternalizacao
    {"000000", "CTeAutorizado"},                 // teCTeAutorizado
    {"610610", "MDFeAutorizado"},                // teMDFeAutorizado
    {"610110", "PrestDesacordo"},                // tePrestDesacordo
    {"110170", "GTV"},                           // teGTV
    {"310610", "MDFeAutorizado2"},               // teMDFeAutorizado2
    {"110115", "NaoEmbarque"},                   // teNaoEmbarque
    {"310611", "MDFeCancelado2"},                // teMDFeCancelado2
    {"610614", "MDFeAutorizadoComCTe"},          // teMDFeAutorizadoComCTe
    {"610510", "RegPasNfeProMDFe"},              // teRegPasNfeProMDFe
    {"610514", "RegPasNfeProMDFeCte"},           // teRegPasNfeProMDFeCte
    {"610554", "RegPasAutMDFeComCte"},           // teRegPasAutMDFeComCte
    {"610615", "CancelamentoMDFeAutComCTe"},     // teCancelamentoMDFeAutComCTe
    {"790700", "AverbacaoExportacao"},           // teAverbacaoExportacao
    {"240130", "AutCteComplementar"},            // teAutCteComplementar
    {"240131", "CancCteComplementar"},           // teCancCteComplementar
    {"240140", "CTeSubstituicao"},               // teCTeSubstituicao
    {"240150", "CTeAnulacao"},                   // teCTeAnulacao
    {"240160", "LiberacaoEPEC"},                 // teLiberacaoEPEC
    {"240170", "LiberacaoPrazoCanc"},            // teLiberacaoPrazoCanc
    {"440130", "AutorizadoRedespacho"},          // teAutorizadoRedespacho
    {"440140", "AutorizadoRedespIntermed"},      // teautorizadoRedespIntermed
    {"440150", "AutorizadoSubcontratacao"},      // teAutorizadoSubcontratacao
    {"440160", "AutorizadoServMultimodal"},      // teautorizadoServMultimodal
};

// Ties the row count to the last enumerator: ordinal 52 plus 1 gives 53 rows. It checks the count
// and not the order, so two swapped rows still compile. An enumerator added at the end needs its
// row above and its name in this assertion.
static_assert(std::size(kEventos) ==
              static_cast<std::size_t>(TTpEvento::teautorizadoServMultimodal) + 1);

// Points into the static table, or is null when the ordinal has no row, so callers must test the
// result before reading it.
const Evento* EventoDe(TTpEvento t) {
  // The unsigned cast folds both bounds into one test: a negative value wraps to a huge index and
  // fails the same comparison as one past the end.
  const auto i = static_cast<std::size_t>(t);
  return i < std::size(kEventos) ? &kEventos[i] : nullptr;
}

}  // namespace

// teCCe has ordinal 1, so it takes row 1 and gives "110110".
std::string TpEventoToStr(TTpEvento t) {
  const Evento* e = EventoDe(t);
  return e ? std::string(e->codigo) : std::string();
}

// The numbers in the table are distinct, so at most one row fits a given number: "110140" stops at
// index 13, which is teEPECNFe.
TTpEvento StrToTpEvento(std::string_view s, bool& ok) {
  for (std::size_t i = 0; i < std::size(kEventos); ++i) {
    if (detail::IgualSemCaixa(kEventos[i].codigo, s)) {
      ok = true;
      return static_cast<TTpEvento>(i);
    }
  }
  // The returned member alone does not signal failure, because the text "-99999" matches row 0 and
  // gives teNaoMapeado with ok true. Callers must look at ok to tell the two apart.
  ok = false;
  return TTpEvento::teNaoMapeado;
}

// The text comes from the table and not from the enumerator's spelling: teautorizadoRedespIntermed
// gives "AutorizadoRedespIntermed", with a capital A.
std::string TpEventoToDescStr(TTpEvento t) {
  const Evento* e = EventoDe(t);
  return e ? std::string(e->descricao) : std::string();
}

}  // namespace balcao
