/*
 * Reads event messages, either a stored event, an authority's answer, or a text holding both.
 * LerXml finds which root groups are present and hands over to LerEvento for the event and its
 * signature, and to LerRetorno for the answer and its items. They share one reader whose current
 * group changes with each extraction, so outer fields are read before the code goes down a level.
 * Answer items are appended, so a reused object keeps the earlier ones.
 */
#include "fiscal/webservices/RetEventoNFe.h"

#include <exception>

#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/webservices/LeituraCampos.h"

namespace balcao {

namespace {

using leitura::Ambiente;
using leitura::Inteiro;
using leitura::Texto;

// The ok flag is not passed on, so an unknown code does not stop the reading.
TTpEvento TipoEvento(TLeitor& leitor) {
  bool ok = false;
  return StrToTpEvento(Texto(leitor, "tpEvento"), ok);
}

}  // namespace

// Expects the reader to be on the evento group already, as LerXml leaves it. A missing infEvento
// or Signature is skipped without an error.
void TRetEventoNFe::LerEvento() {
  if (!Leitor.rExtrai(2, "infEvento").empty()) {
    InfEvento.Id = Leitor.rAtributo("Id=", "infEvento").AsString();
    InfEvento.SetcOrgao(Inteiro(Leitor, "cOrgao"));
    InfEvento.tpAmb = Ambiente(Leitor);
    // The author's number, not the recipient's inside the detail.
    InfEvento.CNPJ = Leitor.rCampoCNPJCPF("detEvento");
    InfEvento.chNFe = Texto(Leitor, "chNFe");
    InfEvento.dhEvento = Leitor.rCampo(TTipoCampo::tcDatHor, "dhEvento").AsDateTime();
    InfEvento.tpEvento = TipoEvento(Leitor);
    InfEvento.nSeqEvento = Inteiro(Leitor, "nSeqEvento");
    // 1.00 is kept as "1".
    InfEvento.versaoEvento =
        FloatToString(Leitor.rCampo(TTipoCampo::tcDe2, "verEvento").AsDouble(), '.', "");

    // Goes down to the detail only after the fields of infEvento have been read; without a detail,
    // detEvento keeps its values.
    if (!Leitor.rExtrai(3, "detEvento").empty()) {
      TDetEvento& det = InfEvento.detEvento;
      bool ok = false;
      det.xCorrecao = Texto(Leitor, "xCorrecao");
      det.SetxCondUso(Texto(Leitor, "xCondUso"));
      det.nProt = Texto(Leitor, "nProt");
      det.xJust = Texto(Leitor, "xJust");
      det.cOrgaoAutor = Inteiro(Leitor, "cOrgaoAutor");
      det.tpAutor = StrToTipoAutor(Texto(Leitor, "tpAutor"), ok);
      det.verAplic = Texto(Leitor, "verAplic");
      det.dhEmi = Leitor.rCampo(TTipoCampo::tcDatHor, "dhEmi").AsDateTime();
      det.tpNF = StrToTpNF(Texto(Leitor, "tpNF"), ok);
      // The emitter's IE comes before dest, which has an IE of its own.
      det.IE = Texto(Leitor, "IE", "dest");
      // The totals follow dest inside the detail, not inside dest.
      det.vNF = Leitor.rCampo(TTipoCampo::tcDe2, "vNF").AsCurrency();
      det.vICMS = Leitor.rCampo(TTipoCampo::tcDe2, "vICMS").AsCurrency();
      det.vST = Leitor.rCampo(TTipoCampo::tcDe2, "vST").AsCurrency();
      // Comes last in the detail because it moves the reader into dest, where UF and IE then mean
      // those of the recipient.
      if (!Leitor.rExtrai(4, "dest").empty()) {
        det.dest.UF = Texto(Leitor, "UF");
        det.dest.CNPJCPF = Leitor.rCampoCNPJCPF();
        det.dest.idEstrangeiro = Texto(Leitor, "idEstrangeiro");
        det.dest.IE = Texto(Leitor, "IE");
      }
    }
  }

  // The signature stands beside infEvento, not inside it, so the search returns to level 2.
  if (!Leitor.rExtrai(2, "Signature").empty()) {
    signature.URI = Leitor.rAtributo("URI=", "Reference").AsString();
    signature.DigestValue = Texto(Leitor, "DigestValue");
    signature.SignatureValue = Texto(Leitor, "SignatureValue");
    signature.X509Certificate = Texto(Leitor, "X509Certificate");
  }
}

// The root name decides where the version is looked up. The fields of the message itself are read
// before the loop, which moves the reader into the single items.
void TRetEventoNFe::LerRetorno(const std::string& raiz) {
  versao = Leitor.rAtributo("versao=", raiz).AsString();
  idLote = Leitor.rCampo(TTipoCampo::tcInt, "idLote").AsInteger();
  tpAmb = Ambiente(Leitor);
  verAplic = Texto(Leitor, "verAplic");
  cOrgao = Inteiro(Leitor, "cOrgao");
  cStat = Inteiro(Leitor, "cStat");
  xMotivo = Texto(Leitor, "xMotivo");

  // n is the occurrence, counted from 1. With two infEvento groups, passes 1 and 2 add an item
  // each and the empty result for 3 ends the loop; with none, nothing is added.
  for (int n = 1; !Leitor.rExtrai(2, "infEvento", "", n).empty(); ++n) {
    TRetInfEvento& ret = retEvento.Add().RetInfEvento;
    // Taken right after the extraction, while the reader still holds the whole infEvento; the
    // search for pending keys below moves it on.
    ret.XML = Leitor.Grupo;
    ret.Id = Leitor.rAtributo("Id=", "infEvento").AsString();
    ret.tpAmb = Ambiente(Leitor);
    ret.verAplic = Texto(Leitor, "verAplic");
    ret.cOrgao = Inteiro(Leitor, "cOrgao");
    ret.cStat = Inteiro(Leitor, "cStat");
    ret.xMotivo = Texto(Leitor, "xMotivo");
    ret.chNFe = Texto(Leitor, "chNFe");
    ret.tpEvento = TipoEvento(Leitor);
    ret.xEvento = Texto(Leitor, "xEvento");
    ret.nSeqEvento = Inteiro(Leitor, "nSeqEvento");
    ret.CNPJDest = Texto(Leitor, "CNPJDest");
    // The recipient may be a person, in which case this field carries the CPF.
    if (ret.CNPJDest.empty()) ret.CNPJDest = Texto(Leitor, "CPFDest");
    ret.emailDest = Texto(Leitor, "emailDest");
    ret.cOrgaoAutor = Inteiro(Leitor, "cOrgaoAutor");
    ret.dhRegEvento = Leitor.rCampo(TTipoCampo::tcDatHor, "dhRegEvento").AsDateTime();
    ret.nProt = Texto(Leitor, "nProt");
    // Kept at the end of the pass because it goes down to level 3. Each occurrence gives one
    // pending key, and the first empty result stops the count.
    for (int m = 1; !Leitor.rExtrai(3, "chNFePend", "", m).empty(); ++m)
      ret.chNFePend.Add().ChavePend = Texto(Leitor, "chNFePend");
  }
}

// An event alone is enough for true. If the answer part then throws, the result is false although
// the event fields have already been filled.
bool TRetEventoNFe::LerXml() {
  bool resultado = false;
  try {
    if (!Leitor.rExtrai(1, "evento").empty()) {
      LerEvento();
      resultado = true;
    }
    // The batch root is tried first because it contains retEvento groups of its own; looking for
    // those first could take one item for the whole answer.
    std::string raiz = "retEnvEvento";
    if (Leitor.rExtrai(1, raiz).empty()) {
      raiz = "retEvento";
      if (Leitor.rExtrai(1, raiz).empty()) return resultado;
    }
    LerRetorno(raiz);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace balcao
