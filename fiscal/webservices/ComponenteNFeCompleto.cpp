/*
 * Drives the operations on the authority: checks the loaded documents or events, fills in what is
 * absent and runs the service objects held by FWebServices. Input errors go to GerarException,
 * which can return when a hook handles the report, so the code after it must still be valid.
 * Cancelamento builds its events in the same set that EnviarEvento sends, and both use the one
 * consultation object to obtain a protocol. Printing goes through the linked printer, which may be
 * absent.
 */
#include "fiscal/webservices/ComponenteNFeCompleto.h"

#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace {

// Both limits are also spelled out in the messages below, so a change must touch both places.
constexpr int kMaximoNFeLote = 50;
constexpr int kMaximoEventosLote = 20;

}  // namespace

// The services take this object as their owner; its base part is already built here and is
// destroyed after them.
TComponenteNFeCompleto::TComponenteNFeCompleto()
    : FInutNFe(std::make_unique<TinutNFe>()), FWebServices(std::make_unique<TWebServices>(*this)) {}

TComponenteNFeCompleto::~TComponenteNFeCompleto() = default;

// Returns null when no printer is linked and the report was handled, which is why the print
// methods test the pointer.
ImpressoraDANFE* TComponenteNFeCompleto::Impressora() {
  if (DANFE() == nullptr) GerarException("Componente DANFE não associado.");
  return DANFE();
}

bool TComponenteNFeCompleto::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono,
                                    bool Zipado) {
  FWebServices->Enviar().Clear();
  FWebServices->Retorno().Clear();

  TNotasFiscais& notas = NotasFiscais();
  if (notas.Count() <= 0) {
    GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
    return false;
  }
  if (notas.Count() > kMaximoNFeLote) {
    GerarException(
        "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
        std::to_string(notas.Count()));
    return false;
  }

  notas.Assinar();
  notas.Validar();

  const bool resultado = FWebServices->Envia(ALote, Sincrono, Zipado);

  // Printing does not depend on resultado: each document is tested, so a partly authorized batch
  // still prints its authorized ones.
  if (DANFE() != nullptr && Imprimir) {
    for (int i = 0; i < notas.Count(); ++i) {
      if (notas.Items(i).Confirmada()) notas.Items(i).Imprimir();
    }
  }
  return resultado;
}

// Works one document at a time and stops at the first failure; cancellations sent before it stand.
// Every event goes out under the same ALote.
bool TComponenteNFeCompleto::Cancelamento(const std::string& AJustificativa, std::int64_t ALote) {
  TNotasFiscais& notas = NotasFiscais();
  if (notas.Count() == 0) {
    GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
    return false;
  }
  for (int i = 0; i < notas.Count(); ++i) {
    const std::string chave = notas.Items(i).NumID();
    TNFeConsulta& consulta = FWebServices->Consulta();
    consulta.SetNFeChave(chave);
    if (!consulta.Executar()) {
      GerarException(consulta.Msg);
      return false;
    }

    TEventoNFe& eventos = EventoNFe();
    // Events waiting in the set are dropped, so that each send carries just this document's
    // cancellation.
    eventos.Evento.Clear();
    TInfEvento& ev = eventos.Evento.Add().InfEvento;
    // In the 44-digit access key the first two digits are the state code and digits 7 to 20 the
    // issuer's CNPJ: a key starting with 35 gives cOrgao 35. A key shorter than six characters
    // makes substr throw.
    ev.CNPJ = chave.substr(6, 14);
    ev.SetcOrgao(LerInteiro(chave.substr(0, 2)).value_or(0));
    ev.dhEvento = Now();
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.chNFe = chave;
    ev.detEvento.nProt = consulta.Protocolo;
    ev.detEvento.xJust = AJustificativa;
    if (!EnviarEvento(ALote)) {
      GerarException(FWebServices->EnvEvento().EventoRetorno.xMotivo);
      return false;
    }
  }
  return true;
}

// True means the consultations were run, not that they succeeded. The one consultation object is
// reused, so after several documents it reflects the last.
bool TComponenteNFeCompleto::Consultar(const std::string& AChave) {
  TNotasFiscais& notas = NotasFiscais();
  if (notas.Count() == 0 && AChave.empty()) {
    GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
    return false;
  }
  TNFeConsulta& consulta = FWebServices->Consulta();
  if (!AChave.empty()) {
    notas.Clear();
    consulta.SetNFeChave(AChave);
    consulta.Executar();
    return true;
  }
  for (int i = 0; i < notas.Count(); ++i) {
    consulta.SetNFeChave(notas.Items(i).NumID());
    consulta.Executar();
  }
  return true;
}

bool TComponenteNFeCompleto::EnviarEvento(std::int64_t idLote) {
  TEventoNFe& eventos = EventoNFe();
  const int quantidade = static_cast<int>(eventos.Evento.Count());
  if (quantidade <= 0) {
    GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    return false;
  }
  if (quantidade > kMaximoEventosLote) {
    GerarException(
        "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
        std::to_string(quantidade));
    return false;
  }

  FWebServices->EnvEvento().idLote = idLote;
  eventos.idLote = idLote;

  TNotasFiscais& notas = NotasFiscais();
  for (int i = 0; i < quantidade; ++i) {
    TInfEvento& ev = eventos.Evento.Items(i).InfEvento;
    if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
    ev.tpAmb = Configuracoes().WebServices().Ambiente;
    // With no documents loaded, the event keeps the key, CNPJ and protocol the caller gave it.
    if (notas.Count() == 0) continue;

    // The document the event is about: the one with its key, or (an event
    // without a key) the first one.
    const std::string chave = CaracteresDaChave(ev.chNFe);
    NotaFiscal* nota = nullptr;
    if (chave.empty()) {
      nota = &notas.Items(0);
    } else {
      for (int j = 0; j < notas.Count() && nota == nullptr; ++j) {
        if (CaracteresDaChave(notas.Items(j).NumID()) == chave) nota = &notas.Items(j);
      }
      // One unmatched key stops the whole batch before any event is sent.
      if (nota == nullptr) {
        GerarException("Não existe NFe com a chave [" + chave + "] carregada");
        return false;
      }
    }
    if (Trim(ev.CNPJ).empty()) ev.CNPJ = nota->NFe().Emit.CNPJCPF;
    if (Trim(ev.chNFe).empty()) ev.chNFe = nota->NumID();
    // The protocol of a cancellation is sought in the event, then in the document, and last by
    // consulting the authority.
    if (ev.tpEvento == TTpEvento::teCancelamento && Trim(ev.detEvento.nProt).empty()) {
      ev.detEvento.nProt = nota->NFe().procNFe.nProt;
      if (Trim(ev.detEvento.nProt).empty()) {
        TNFeConsulta& consulta = FWebServices->Consulta();
        consulta.SetNFeChave(ev.chNFe);
        if (!consulta.Executar()) {
          GerarException(consulta.Msg);
          return false;
        }
        ev.detEvento.nProt = consulta.Protocolo;
      }
    }
  }

  TNFeEnvEvento& envio = FWebServices->EnvEvento();
  const bool resultado = envio.Executar();
  if (!resultado) {
    GerarException(envio.Msg);
    return false;
  }
  return resultado;
}

// The document model comes from the configuration, not from the caller. True says only that
// Inutiliza came back without raising.
bool TComponenteNFeCompleto::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa,
                                        int AAno, int ASerie, int ANumInicial, int ANumFinal) {
  FWebServices->Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(),
                          ASerie, ANumInicial, ANumFinal);
  return true;
}

void TComponenteNFeCompleto::ImprimirEvento() {
  if (ImpressoraDANFE* p = Impressora()) p->ImprimirEVENTO(nullptr);
}
void TComponenteNFeCompleto::ImprimirEventoPDF() {
  if (ImpressoraDANFE* p = Impressora()) p->ImprimirEVENTOPDF(nullptr);
}
void TComponenteNFeCompleto::ImprimirInutilizacao() {
  if (ImpressoraDANFE* p = Impressora()) p->ImprimirINUTILIZACAO(nullptr);
}
void TComponenteNFeCompleto::ImprimirInutilizacaoPDF() {
  if (ImpressoraDANFE* p = Impressora()) p->ImprimirINUTILIZACAOPDF(nullptr);
}

bool TComponenteNFeCompleto::ConsultaNFeDest() {
  GerarException(
      "Após 02/05/2017 o Web Service ConsultaNFeDest foi desativado pela SEFAZ.\r"
      "Favor utilizar o método DistribuicaoDFe.");
  return false;
}

bool TComponenteNFeCompleto::Download() {
  GerarException(
      "Após 02/05/2017 o Web Service DownloadNFe foi desativado pela SEFAZ.\r"
      "Favor utilizar o método DistribuicaoDFe.");
  return false;
}

}  // namespace balcao
