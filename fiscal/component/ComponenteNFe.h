// The fiscal component of the NF-e family: the one object the program talks
// to for everything fiscal. This part holds the NF-e configuration, the
// status of the service in progress, the status-code classes, the schema and
// endpoint lookups of the family, the QR-code addresses of the NFC-e and the
// document set.
#pragma once

#include <memory>
#include <string>

#include "fiscal/component/ComponenteDFe.h"
#include "fiscal/component/ImpressoraDANFE.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"

namespace balcao {

class TNFe;
class TNotasFiscais;

class TComponenteNFe : public TComponenteDFe {
 public:
  TComponenteNFe();
  ~TComponenteNFe() override;

  TConfiguracoesNFe& Configuracoes() const {
    return static_cast<TConfiguracoesNFe&>(TComponenteDFe::Configuracoes());
  }
  TNotasFiscais& NotasFiscais() const { return *FNotasFiscais; }

  // The receipt printer, or null. Linking a printer unlinks the previous one.
  ImpressoraDANFE* DANFE() const { return FDANFE; }
  void SetDANFE(ImpressoraDANFE* impressora);

  std::string NomeServicoToNomeSchema(const std::string& NomeServico) override;
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;

  // The service in progress; stIdle when none.
  TStatusNFe Status() const { return FStatus; }
  void SetStatus(TStatusNFe stNewStatus);

  bool CstatConfirmada(int AValue) const;
  bool CstatProcessado(int AValue) const;
  bool CstatCancelada(int AValue) const;

  // Authorization layout (true) or the older reception layout (false).
  bool EhAutorizacao(TVersaoDF AVersao, TModeloDF AModelo, int AUFCodigo) const;
  TSchemaNFe IdentificaSchema(const std::string& AXML) const;
  // The 36-digit key of paper-form contingency receipts.
  std::string GerarChaveContingencia(const TNFe& FNFe) const;

  // The lookup of a web service of the family, after the configuration.
  void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL,
                          std::string& Servico, std::string& SoapAction);
  // The version served for the layout's service, as "4.00".
  std::string LerVersaoDeParams(TLayOut LayOutServico);
  using TComponenteDFe::LerServicoDeParams;
  using TComponenteDFe::LerVersaoDeParams;

  // The schema file of a layout's service for the version; empty when none.
  std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);

  // ---- NFC-e addresses ----
  TVersaoQrCode AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML) const;
  // The QR-code text; Versao is the document's layout version (4.00).
  // Below 3.00 an empty CSC is refused; an offline 3.00 code is signed with
  // the certificate's key. DestinatarioEstrangeiro: Destinatario is a
  // foreign id (a 3.00 code writes its kind, not the id).
  std::string GetURLQRCode(int CUF, TTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                           const std::string& Destinatario, TDateTime DataHoraEmissao,
                           Currency ValorTotalNF, Currency ValorTotalICMS,
                           const std::string& DigestValue, double Versao,
                           bool DestinatarioEstrangeiro = false);
  std::string GetURLConsultaNFCe(int CUF, TTipoAmbiente TipoAmbiente, double Versao);

 protected:
  std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

 private:
  // The wished address version for a layout version (0, 1.00 or 2.00).
  double VersaoQRCodeDoLayout(double Versao);

  TStatusNFe FStatus = TStatusNFe::stIdle;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  ImpressoraDANFE* FDANFE = nullptr;
};

}  // namespace balcao
