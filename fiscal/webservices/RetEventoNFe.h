#pragma once
// The authority's answers to events and the reader that fills them from an
// answer (retEnvEvento, retEvento) or a stored event (evento,
// procEventoNFe).

#include <cstdint>
#include <string>

#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/Signature.h"
#include "fiscal/webservices/InfEvento.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

class TRetchNFePendCollectionItem {
 public:
  std::string ChavePend;
};

// The answer for one event.
class TRetInfEvento : public Copiavel<TRetInfEvento> {
 public:
  std::string Id;
  // Full name of the processed event file written.
  std::string NomeArquivo;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cOrgao = 0;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::string chNFe;
  TTpEvento tpEvento = TTpEvento::teNaoMapeado;
  std::string xEvento;
  std::int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  std::int32_t cOrgaoAutor = 0;
  TDateTime dhRegEvento = 0;
  std::string nProt;
  TColecao<TRetchNFePendCollectionItem> chNFePend;
  // The answer's infEvento element as read, or the processed event once
  // built.
  std::string XML;
};

class TRetEventoCollectionItem {
 public:
  TRetInfEvento RetInfEvento;
  void Assign(const TRetEventoCollectionItem& origem) { RetInfEvento.Assign(origem.RetInfEvento); }
};

// One answer message.
class TRetEventoNFe {
 public:
  // Lot numbers run to 15 digits.
  std::int64_t idLote = 0;
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  // Holds the (decoded) text to read in Leitor.Arquivo.
  TLeitor Leitor;
  std::int32_t cStat = 0;
  std::int32_t cOrgao = 0;
  std::string xMotivo;
  TColecao<TRetEventoCollectionItem> retEvento;
  // Filled only when the text holds an evento group.
  TInfEvento InfEvento;
  TSignature signature;
  // The whole text, when a caller stores it.
  std::string XML;

  // Reads Leitor.Arquivo. Items are appended to retEvento. True when the
  // text held an evento, a retEnvEvento or a retEvento and was read
  // without failure.
  bool LerXml();

 private:
  void LerEvento();
  void LerRetorno(const std::string& raiz);
};

}  // namespace balcao
