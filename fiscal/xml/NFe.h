#pragma once
// The in-memory NF-e / NFC-e document. The class tree mirrors the XML: one
// class per group, one property per element, named after its tag. The model
// holds data only: it validates, totals and rounds nothing.
//
// The groups live in fiscal/model; the document root lives here because it
// also holds the signature and protocol records, which bring their own XML
// output.
//
// Every group and collection is built by its owner and never absent;
// collections own their items; Assign (and copying) is a deep copy that
// shares nothing with its source.

#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/NFeIde.h"
#include "fiscal/model/NFeImposto.h"
#include "fiscal/model/NFeInfAdic.h"
#include "fiscal/model/NFePartes.h"
#include "fiscal/model/NFeProduto.h"
#include "fiscal/model/NFeTotal.h"
#include "fiscal/model/NFeTransporte.h"
#include "fiscal/xml/ProcNFe.h"
#include "fiscal/xml/Signature.h"

namespace balcao {

class TNFe {
 public:
  TNFe() {
    Emit.EnderEmit.cPais = kCodigoBrasil;
    Emit.EnderEmit.xPais = "BRASIL";
    Dest.EnderDest.cPais = kCodigoBrasil;
    Dest.EnderDest.xPais = "BRASIL";
  }
  TNFe(const TNFe& origem) : TNFe() { Assign(origem); }
  TNFe& operator=(const TNFe& origem) {
    Assign(origem);
    return *this;
  }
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
  TInfAdic InfAdic;
  TExporta exporta;
  TCompra compra;
  TCana cana;
  TinfNFeSupl infNFeSupl;
  TSignature signature;
  TProcNFe procNFe;

  // Copies the whole document, signature and protocol included.
  void Assign(const TNFe& origem) {
    if (this == &origem) return;
    infNFe = origem.infNFe;
    Ide = origem.Ide;
    Emit = origem.Emit;
    Avulsa = origem.Avulsa;
    Dest = origem.Dest;
    Retirada = origem.Retirada;
    Entrega = origem.Entrega;
    autXML = origem.autXML;
    Det = origem.Det;
    Total = origem.Total;
    Transp = origem.Transp;
    Cobr = origem.Cobr;
    pag = origem.pag;
    InfAdic = origem.InfAdic;
    exporta = origem.exporta;
    compra = origem.compra;
    cana = origem.cana;
    infNFeSupl = origem.infNFeSupl;
    signature.Assign(origem.signature);
    procNFe.Assign(origem.procNFe);
  }

 private:
  static constexpr int kCodigoBrasil = 1058;
};

}  // namespace balcao
