/*
 * Derives the coded and worded values of a fiscal event from the few fields its caller sets. The
 * issuing body falls back on the access key in chNFe, and the texts are picked by a switch on the
 * event type. Two vocabularies are kept apart: an unaccented text for the request and a printed
 * heading, and the heading borrows the request text for types it does not word itself. Nothing is
 * cached, so a change of chNFe or tpEvento shows at the next call.
 */
#include "fiscal/webservices/InfEvento.h"

#include <algorithm>

#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

void TDetEvento::SetxCondUso(const std::string& valor) {
  FxCondUso = valor.empty() ? std::string(kCondicaoUsoCCe) : valor;
}

std::int32_t TInfEvento::cOrgao() const {
  if (FcOrgao != 0) return FcOrgao;
  // The first two digits of the key are the state code, so a key starting with 3524 gives 35. When
  // LerInteiro finds no integer, as with an empty key, value_or gives 0, the same value that marks
  // the field as unset.
  const std::string uf = chNFe.substr(0, std::min<std::size_t>(2, chNFe.size()));
  return LerInteiro(uf, true).value_or(0);
}

std::string TInfEvento::TipoEvento() const {
  return TpEventoToStr(tpEvento);
}

std::string TInfEvento::DescEvento() const {
  using enum TTpEvento;
  switch (tpEvento) {
    case teCCe:
      return "Carta de Correcao";
    case teCancelamento:
      return "Cancelamento";
    case teManifDestConfirmacao:
      return "Confirmacao da Operacao";
    case teManifDestCiencia:
      return "Ciencia da Operacao";
    case teManifDestDesconhecimento:
      return "Desconhecimento da Operacao";
    case teManifDestOperNaoRealizada:
      return "Operacao nao Realizada";
    case teEncerramento:
      return "Encerramento";
    case teEPEC:
    case teEPECNFe:
      return "EPEC";
    case teInclusaoCondutor:
      return "Inclusao Condutor";
    case teMultiModal:
      return "Registro Multimodal";
    case teRegistroPassagem:
      return "Registro de Passagem";
    case teRegistroPassagemBRId:
      return "Registro de Passagem BRId";
    case teRegistroCTe:
      return "CT-e Autorizado para NF-e";
    case teRegistroPassagemNFeCancelado:
      return "Registro de Passagem para NF-e Cancelado";
    case teRegistroPassagemNFeRFID:
      return "Registro de Passagem para NF-e RFID";
    case teCTeCancelado:
      return "CT-e Cancelado";
    case teMDFeCancelado:
    case teMDFeCancelado2:
      return "MDF-e Cancelado";
    case teVistoriaSuframa:
      return "Vistoria SUFRAMA";
    case tePedProrrog1:
    case tePedProrrog2:
      return "Pedido de Prorrogacao";
    case teCanPedProrrog1:
    case teCanPedProrrog2:
      return "Cancelamento de Pedido de Prorrogacao";
    case teEventoFiscoPP1:
    case teEventoFiscoPP2:
    case teEventoFiscoCPP1:
    case teEventoFiscoCPP2:
      return "Evento Fisco";
    case teRegistroPassagemNFe:
      return "Registro de Passagem NF-e";
    case teConfInternalizacao:
      return "Confirmacao de Internalizacao da Mercadoria na SUFRAMA";
    case teCTeAutorizado:
      return "CT-e Autorizado";
    case teMDFeAutorizado:
    case teMDFeAutorizado2:
      return "MDF-e Autorizado";
    // Types without a text, teNaoMapeado among them, give an empty string. DescricaoTipoEvento
    // relies on that to recognise them.
    default:
      return "";
  }
}

std::string TInfEvento::DescricaoTipoEvento(TTpEvento tipo) {
  using enum TTpEvento;
  switch (tipo) {
    case teCCe:
      return "CARTA DE CORREÇÃO ELETRÔNICA";
    case teCancelamento:
      return "CANCELAMENTO DE NF-e";
    case teManifDestConfirmacao:
      return "CONFIRMAÇÃO DA OPERAÇÃO";
    case teManifDestCiencia:
      return "CIÊNCIA DA OPERAÇÃO";
    case teManifDestDesconhecimento:
      return "DESCONHECIMENTO DA OPERAÇÃO";
    case teManifDestOperNaoRealizada:
      return "OPERAÇÃO NÃO REALIZADA";
    case teEncerramento:
      return "ENCERRAMENTO";
    case teInclusaoCondutor:
      return "INCLUSAO CONDUTOR";
    case teMultiModal:
      return "REGISTRO MULTIMODAL";
    case teRegistroPassagem:
      return "REGISTRO DE PASSAGEM";
    case teRegistroPassagemBRId:
      return "REGISTRO DE PASSAGEM BRId";
    case teRegistroPassagemNFe:
      return "REGISTRO DE PASSAGEM NF-e";
    default:
      break;
  }
  // The method is static, so a temporary event carries the type into DescEvento. teEPEC, for
  // example, has no case above and comes back as "EPEC", while teNaoMapeado comes back empty and
  // prints as "Não Definido".
  TInfEvento evento;
  evento.tpEvento = tipo;
  const std::string desc = evento.DescEvento();
  return desc.empty() ? "Não Definido" : desc;
}

}  // namespace balcao
