#pragma once
// The in-memory NF-e / NFC-e document. The class tree mirrors the XML: one
// class per group, one property per element, named after its tag. The model
// holds data only: it validates, totals and rounds nothing.
//
// Every group and collection is built by its owner and never absent;
// collections own their items; Assign (and copying) is a deep copy that
// shares nothing with its source.

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/NFeIde.h"
#include "fiscal/model/NFeImposto.h"
#include "fiscal/model/NFeInfAdic.h"
#include "fiscal/model/NFePartes.h"
#include "fiscal/model/NFeProduto.h"
#include "fiscal/model/NFeTotal.h"
#include "fiscal/model/NFeTransporte.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/Signature.h"

namespace balcao {

class TNFe : public Copiavel<TNFe> {
 public:
  TNFe() {
    Emit.EnderEmit.cPais = kCodigoPaisBrasil;
    Emit.EnderEmit.xPais = "BRASIL";
    Dest.EnderDest.cPais = kCodigoPaisBrasil;
    Dest.EnderDest.xPais = "BRASIL";
  }
  // Every member copies deeply, so the defaulted copies (and Assign) copy
  // the whole document, signature and protocol included.
  TNFe(const TNFe&) = default;
  TNFe& operator=(const TNFe&) = default;
  TNFe(TNFe&&) = default;
  TNFe& operator=(TNFe&&) = default;
  ~TNFe() = default;

  TInfNFe infNFe;
  TIde Ide;
  TEmit Emit;
  TAvulsa Avulsa;
  TDest Dest;
  TRetirada Retirada;
  TEntrega Entrega;
  TautXMLCollection autXML;
  TDetCollection Det;
  TTotal Total;
  TTransp Transp;
  TCobr Cobr;
  TpagCollection pag;
  TinfIntermed infIntermed;
  TInfAdic InfAdic;
  TExporta exporta;
  TCompra compra;
  TCana cana;
  TinfRespTec infRespTec;
  TinfSolicNFF infSolicNFF;
  TinfNFeSupl infNFeSupl;
  TSignature signature;
  TProcNFe procNFe;
};

}  // namespace balcao
