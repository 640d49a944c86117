/*
 * Owns one object per service and runs the operations that need several of them. Envia sends a
 * batch and then polls with the receipt, unless the synchronous answer already settled it. When a
 * send or poll fails in a way that leaves the outcome open, RecuperarPorConsulta asks for the
 * documents by key before the failure is reported. The services work on the component's document
 * set, so what one of them attaches to a document is seen by the next.
 */
#include "fiscal/webservices/WebServices.h"

#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

TWebServices::TWebServices(TComponenteNFe& AComponenteNFe) : FComponente(AComponenteNFe) {
  // The sending, polling and consulting services are given this same set.
  TNotasFiscais& notas = FComponente.NotasFiscais();
  FStatusServico = std::make_unique<TNFeStatusServico>(FComponente);
  FEnviar = std::make_unique<TNFeRecepcao>(FComponente, notas);
  FRetorno = std::make_unique<TNFeRetRecepcao>(FComponente, notas);
  FRecibo = std::make_unique<TNFeRecibo>(FComponente, notas);
  FConsulta = std::make_unique<TNFeConsulta>(FComponente, notas);
  FInutilizacao = std::make_unique<TNFeInutilizacao>(FComponente);
  FEnvEvento = std::make_unique<TNFeEnvEvento>(FComponente, EventoNFe);
}

TWebServices::~TWebServices() = default;

// Returns true when at least one document of the set is confirmed at the end, including those
// confirmed before the call. One failed consultation is logged and does not keep the others from
// being tried.
bool TWebServices::RecuperarPorConsulta() {
  TNotasFiscais& notas = FComponente.NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i) {
    NotaFiscal& nota = notas.Items(i);
    if (nota.Confirmada()) continue;
    // What the send told about the document stays unless the consultation
    // finds it authorized.
    TProcNFe antes;
    // A copy is needed because the consultation may overwrite procNFe with its own outcome.
    antes.Assign(nota.NFe().procNFe);
    try {
      FConsulta->SetNFeChave(nota.NumID());
      FConsulta->Executar();
    } catch (const std::exception& e) {
      bool tratado = false;
      FComponente.FazerLog("Consulta após falha no envio: " + std::string(e.what()), tratado);
    }
    if (!nota.Confirmada()) nota.NFe().procNFe.Assign(antes);
  }
  for (int i = 0; i < notas.Count(); ++i) {
    if (notas.Items(i).Confirmada()) return true;
  }
  return false;
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
  // Both services are cleared, so results of an earlier poll cannot be taken for those of this
  // batch.
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  FEnviar->Sincrono = ASincrono;
  FEnviar->Zipado = AZipado;

  bool aceito = false;
  try {
    aceito = FEnviar->Executar();
  } catch (const std::exception&) {
    // Refused before sending (environment, size, signing): nothing reached
    // the authority. After that, the batch may be there: look before
    // reporting.
    if (!FEnviar->EnvioIniciado() || !RecuperarPorConsulta()) throw;
    // Reached only if sending had begun and the consultation found a confirmed document; otherwise
    // the bare throw has passed on the original exception.
    return true;
  }
  if (!aceito) {
    // 204 marks a duplicate: the document may have arrived in an earlier send, so its state is
    // looked up before an error is raised.
    if (FEnviar->cStat == 204 && RecuperarPorConsulta()) return true;
    FComponente.GerarException(FEnviar->Msg);
    return false;
  }
  // A synchronous request can still be answered with a receipt and code 103; only that combination
  // goes on to polling.
  if (ASincrono && (FEnviar->Recibo().empty() || FEnviar->cStat != 103)) {
    // The synchronous answer carried the protocol: the poll's results tell
    // the same as after an asynchronous send.
    FRetorno->cStat = FEnviar->cStat;
    FRetorno->xMotivo = FEnviar->xMotivo;
    FRetorno->Msg = FEnviar->Msg;
    FRetorno->Protocolo = FEnviar->RetornoSincrono.protNFe.nProt;
    FRetorno->ChaveNFe = FEnviar->RetornoSincrono.protNFe.chNFe;
    return true;
  }

  // The poll needs the receipt before Executar.
  FRetorno->Recibo = FEnviar->Recibo();
  bool processado = false;
  try {
    processado = FRetorno->Executar();
  } catch (const std::exception&) {
    // No test for a started send is needed here, since the batch has already been accepted.
    if (!RecuperarPorConsulta()) throw;
    return true;
  }
  if (!processado) {
    // The duplicate code can sit on a single document while the batch message says something else,
    // so the whole set is searched.
    bool duplicada = false;
    TNotasFiscais& notas = FComponente.NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i) {
      if (notas.Items(i).NFe().procNFe.cStat == 204) duplicada = true;
    }
    if (duplicada && RecuperarPorConsulta()) return true;
    FComponente.GerarException(FRetorno->Msg);
    return false;
  }
  return true;
}

bool TWebServices::Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano,
                             int Modelo, int Serie, int NumeroInicial, int NumeroFinal) {
  // The CNPJ is checked before the service is touched, so a refused one leaves the values of the
  // previous call in place.
  const std::string digitos = SoCaracteresCNPJ(CNPJ);
  if (!DFeUtil::ValidarCNPJ(digitos)) throw ENFeException("CNPJ: " + digitos + ", inválido.");
  TNFeInutilizacao& s = *FInutilizacao;
  s.CNPJ = digitos;
  s.Modelo = Modelo;
  s.Serie = Serie;
  s.Ano = Ano;
  s.NumeroInicial = NumeroInicial;
  s.NumeroFinal = NumeroFinal;
  // Goes through the setter, which trims and checks the text, before Executar builds the request
  // from it.
  s.SetJustificativa(AJustificativa);
  if (!s.Executar()) {
    // Msg carries the reason given in the authority's answer.
    FComponente.GerarException(s.Msg);
    return false;
  }
  return true;
}

}  // namespace balcao
