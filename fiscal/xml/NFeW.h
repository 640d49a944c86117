#pragma once
// NF-e/NFC-e XML writer: turns one TNFe into the XML of its layout (4.00,
// and the older 2.00 to 3.10 through version tests), every group in the
// layout's order, with the alerts of the generator for bad data.

#include <functional>
#include <initializer_list>
#include <string>

#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/SignatureW.h"

namespace balcao {

class TNFeW {
 public:
  // Options of the writer; the document set overwrites some of them from
  // the configuration before each generation.
  struct TGeradorOpcoes {
    bool AjustarTagNro = true;
    bool GerarTagIPIparaNaoTributado = true;
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    TTagAssinatura GerarTagAssinatura = TTagAssinatura::taSomenteSeAssinada;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    // Base64 of SHA-1(CSRT + access key) for infRespTec; the document set
    // installs it when the program's CSRT is configured, so the secret
    // itself never reaches the writer. Empty: hashCSRT is written as held.
    std::function<std::string(const std::string& chave)> CalcularHashCSRT;
    // How dhEmi, dhSaiEnt and the protocol's dhRecbto get their UTC offset
    // (the document set copies the web services' setting).
    TTimeZoneConf TimeZone;
  };

  explicit TNFeW(TNFe& AOwner);

  TGerador Gerador;
  TNFe* NFe;  // not owned
  TGeradorOpcoes Opcoes;
  // Writes the Signature element of a signed document; kept by the writer so
  // that generating again reuses it.
  TSignatureW Assinatura;

  // Writes the whole document into Gerador.ArquivoFormatoXML; true when no
  // alert was raised. It starts with PrepararDocumento and changes nothing
  // else in the document.
  bool GerarXml();
  // Writes again only what follows infNFe (infNFeSupl, the Signature, the
  // end of the document) onto the text of the last GerarXml, cut where its
  // infNFe ended, with the generator as it stood there. For a document whose
  // infNFe fields have not changed since, only its supplement or signature:
  // the result is the text GerarXml would write. False, with nothing done,
  // when a whole generation might not repeat that infNFe: no GerarXml yet,
  // other generator options, an authorized document, a cNF beyond 8 digits
  // (the key it drew differs from the next one), or a generation that left
  // the generator's levels other than it found them.
  bool GerarXmlAposInfNFe();
  // The writer's only changes to the document: infNFe.ID and Ide.cDV from
  // the access key of the document's fields; Ide.cNF as it went into the
  // key (a cNF the caller set is kept, 0 or -1 draws one, -2 keeps writing
  // zeros); before layout 3.10, which has no indIEDest, Dest.indIEDest
  // becomes contribuinte. Running it again changes nothing more, so a
  // document generated again after signing keeps its key and its digest.
  void PrepararDocumento();
  // The digits of infNFe.ID followed by "-nfe.xml".
  std::string ObterNomeArquivo() const;

  // Tags, ids and texts of PIS, COFINS and their ST groups (NFeWImposto.cpp).
  struct LayoutContribuicao;
  struct ValoresContribuicao;

 private:
  // Layout version in hundredths (400 for 4.00).
  int FVersao = 400;
  int FcNFInformado = 0;  // Ide.cNF as given, before the key is drawn
  bool FUsar_tcDe4 = true;
  std::string FVersaoDF;
  std::string FChave;
  // The generator where the last GerarXml closed infNFe, and whether a whole
  // generation would start from the same levels (see GerarXmlAposInfNFe).
  struct TFimInfNFe {
    bool repetivel = false;
    std::size_t tamanho = 0;
    std::size_t alertas = 0;
    std::string tagNivel;
    std::string idNivel;
    balcao::TGeradorOpcoes opcoes;  // the indentation level included
  };
  TFimInfNFe FFimInfNFe;

  bool Layout(int centesimos) const { return FVersao >= centesimos; }

  // Field helpers over the generator.
  void Texto(const std::string& id, const std::string& tag, int min, int max, int occ,
             const std::string& valor, const std::string& descricao = {});
  void Inteiro(const std::string& id, const std::string& tag, int min, int max, int occ,
               long long valor, const std::string& descricao = {});
  void Valor(TTipoCampo tipo, const std::string& id, const std::string& tag, int min, int max,
             int occ, Currency valor, const std::string& descricao = {});
  void Taxa(const std::string& id, const std::string& tag, int occ, Currency valor,
            const std::string& descricao = {});
  void Data(TTipoCampo tipo, const std::string& id, const std::string& tag, int min, int max,
            int occ, TDateTime valor, const std::string& descricao = {});
  void Alerta(const std::string& id, const std::string& tag, const std::string& descricao,
              const std::string& msg);
  void AlertaNegativo(const std::string& id, const std::string& tag, const std::string& descricao,
                      double valor);
  void AlertaMaximo(const std::string& id, const std::string& tag, const std::string& descricao,
                    int maximo);
  void AlertaUF(const std::string& id, const std::string& tag, const std::string& uf,
                const std::string& descricao = "Sigla da UF");
  // "Conteúdo inválido" when a filled code is none of `validos`.
  void AlertaCodigo(const std::string& id, const std::string& tag, const std::string& valor,
                    std::initializer_list<const char*> validos, const std::string& descricao);
  void AlertaMunicipio(const std::string& id, const std::string& tag, int codigo,
                       const std::string& descricao);
  std::string DataHoraComFuso(TDateTime valor) const;

  // Municipality adjustment of the addresses.
  void AjustarMunicipio(int& cMun, std::string& xMun, std::string& UF, int cPais) const;

  // infNFe, in the layout's order.
  void GerarInfNFe();
  void GerarIde();
  void GerarNFref();
  void GerarEmit();
  void GerarEnderEmit();
  void GerarAvulsa();
  void GerarDest();
  void GerarEnderDest(std::string& UF);
  void GerarLocal(const std::string& grupo, char letra, const TLocalCampos& local,
                  bool ajustarMunicipio);
  void GerarAutXML();
  void GerarDet();
  void GerarProd(const TDetCollectionItem& det);
  void GerarDI(const TProd& prod);
  void GerarDetExport(const TProd& prod);
  void GerarRastro(const TProd& prod);
  void GerarVeicProd(const TProd& prod);
  void GerarMed(const TProd& prod);
  void GerarArma(const TProd& prod);
  void GerarComb(const TProd& prod);
  void GerarCredPresumido(const TProd& prod);
  void GerarInfProdNFFEmb(const TProd& prod);
  void GerarObsItem(const TDetCollectionItem& det);

  // Taxes of one item.
  void GerarImposto(TDetCollectionItem& det);
  void GerarICMS(const TDetCollectionItem& det);
  void GerarICMSSN(const TICMS& icms);
  void GerarICMSNormal(const TICMS& icms);
  void GerarBlocoICMSProprio(const TICMS& icms);
  void GerarBlocoST(const TICMS& icms, bool pMVASTcomoTaxa = true);
  void GerarBlocoFCP(const TICMS& icms, const char* idBC, const char* idP, const char* idV,
                     bool comBC, bool opcional);
  void GerarBlocoFCPST(const TICMS& icms, bool opcional);
  void GerarBlocoFCPSTRet(const TICMS& icms, const char* idBC);
  void GerarBlocoEfetivo(const TICMS& icms);
  void GerarBlocoSTRetido(const TICMS& icms);
  void GerarBlocoDesoneracao(const TICMS& icms);
  void GerarBlocoCreditoSN(const TICMS& icms);
  void GerarIndDeduzDeson(const TICMS& icms);
  void GerarBlocoDesoneracaoST(const TICMS& icms);
  void GerarBlocoFCPDiferido(const TICMS& icms);
  void GerarICMSSubstituto(const TICMS& icms);
  void GerarBlocoMonofasico(const TICMS& icms);
  void GerarCaudaPartilha(const TICMS& icms);
  bool CondicaoPartilha(const TICMS& icms) const;
  void GerarIPI(TDetCollectionItem& det);
  void GerarII(const TDetCollectionItem& det);
  void GerarContribuicao(const LayoutContribuicao& layout, const ValoresContribuicao& valores);
  void GerarContribuicaoST(const LayoutContribuicao& layout, const ValoresContribuicao& valores);
  void GerarContribuicaoPorValor(const LayoutContribuicao& layout,
                                 const ValoresContribuicao& valores);
  void GerarContribuicaoPorQuantidade(const LayoutContribuicao& layout,
                                      const ValoresContribuicao& valores);
  void GerarISSQN(const TDetCollectionItem& det);
  void GerarICMSUFDest(const TDetCollectionItem& det);
  // IBSCBS (when CST is filled) with its ordinary group gIBSCBS.
  void GerarIBSCBS(const TIBSCBS& g);
  // The optional gDif, gDevTrib and gRed of one IBS or CBS rate group.
  void GerarAjustesIBSCBS(const TgDif& dif, const TgDevTrib& devTrib, const TgRed& red);
  // IBSCBSTot, when an item has its IBSCBS group.
  void GerarIBSCBSTot();
  void GerarImpostoDevol(const TDetCollectionItem& det);

  // Document-level groups after the items.
  void GerarTotal();
  void GerarTransp();
  void GerarCobr();
  void GerarPag();
  void GerarCard(const TpagCollectionItem& pag);
  void GerarInfAdic();
  void GerarExporta();
  void GerarCompra();
  void GerarCana();
  void GerarInfIntermed();
  // An obsCont/obsFisco group: the xCampo attribute and the xTexto element.
  struct IdsObservacao {
    const char* grupo;
    const char* campo;
    const char* texto;
  };
  void GerarObservacao(const std::string& grupo, const IdsObservacao& ids,
                       const std::string& xCampoAtributo, const std::string& xCampo,
                       const std::string& xTexto);
  void GerarInfRespTec();
  void GerarInfSolicNFF();
  void GerarInfNFeSupl();
  void GerarSignature();
  // Everything after </infNFe>, for GerarXml and GerarXmlAposInfNFe alike.
  void GerarAposInfNFe(bool processada);
  std::string TextoProtocolo() const;
};

}  // namespace balcao
