#pragma once
// NF-e/NFC-e XML reader: fills a TNFe from the text of a bare NFe, an
// nfeProc or any text that holds one. The text is parsed once (TLeitor);
// each known element is read by its tag name, an absent element leaves its
// field at 0, empty or the code table's fallback, and groups that are
// absent leave their fields as they were. A malformed number, date or
// document is an error that names what is wrong.

#include <string>

#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

class TNFeR {
 public:
  explicit TNFeR(TNFe& AOwner);

  // The caller puts the XML text into Leitor.Arquivo.
  TLeitor Leitor;
  TNFe* NFe;  // not owned

  // Reads Leitor.Arquivo into NFe; true when it completes. Throws
  // EDFeException "Não encontrei o atributo: Id" / "... versao" when the
  // document cannot be identified (NFe is then partly filled), and the
  // reader's conversion error for a malformed date or time.
  bool LerXml();

 private:
  double FVersao = 0;

  bool Layout(double versao) const { return FVersao >= versao; }

  // Typed reads of one element of Leitor.Grupo.
  std::string Texto(const std::string& tag, const std::string& parada = {});
  std::string Esp(const std::string& tag, const std::string& parada = {});
  int Inteiro(const std::string& tag, const std::string& parada = {});
  Currency Valor(const std::string& tag, const std::string& parada = {});
  double Numero(const std::string& tag, const std::string& parada = {});
  TDateTime Data(const std::string& tag, const std::string& parada = {});
  TDateTime DataHora(const std::string& tag, const std::string& parada = {});
  TDateTime Hora(const std::string& tag, const std::string& parada = {});
  // Makes the group last extracted at `nivel` the current group again.
  void VoltarAoGrupo(int nivel);

  void LerIdentificacao();
  void LerIde();
  void LerNFref();
  void LerEmit();
  void LerAvulsa();
  void LerDest();
  void LerLocais();
  void LerAutXML();
  void LerItens();
  void LerItem(TDetCollectionItem& det);
  void LerProd(TProd& prod);
  void LerDI(TProd& prod);
  void LerDetalhesProd(TProd& prod);
  void LerComb(TComb& comb);
  void LerImposto(TDetCollectionItem& det);
  void LerIBSCBS(TIBSCBS& g);
  void LerAjustesIBSCBS(TgDif& dif, TgDevTrib& devTrib, TgRed& red);
  void LerICMS(TICMS& icms);
  void LerIPI(TIPI& ipi);
  void LerPISCOFINS(TImposto& imposto);
  void LerISSQN(TISSQN& issqn);
  void LerTotal();
  void LerTransp();
  void LerCobr();
  void LerPag();
  void LerInfAdic();
  void LerExportaCompraCana();
  void LerInfIntermedRespTec();
  void LerSignature();
  void LerInfNFeSupl();
  void LerProtNFe();
};

// Loads `nfe` from an XML text through a TNFeR (the document model's
// SetXMLString): fields whose groups are absent keep their values.
void SetXMLString(TNFe& nfe, const std::string& AValue);

}  // namespace balcao
