// General settings: security backends, emission form, what is saved and how
// the XML generator writes.
#pragma once

#include <string>

#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/security/DFeSSLTipos.h"

namespace balcao {

class TGeralConf : public RamoConfiguracao {
 public:
  static constexpr const char* kFormatoAlertaPadrao =
      "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

  explicit TGeralConf(TConfiguracoes& configuracoes) : RamoConfiguracao(configuracoes) {}
  virtual void Assign(const TGeralConf& source);

  // Preset of the three backend choices; libCustom leaves them as they are.
  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib valor);
  // Each choice is forwarded to the facade and recalculates SSLLib.
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib valor);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib valor);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib valor);

  TTipoEmissao FormaEmissao = TTipoEmissao::teNormal;
  // The XML code of FormaEmissao as a number (1 for teNormal).
  int FormaEmissaoCodigo() const;

  bool Salvar = true;
  bool ExibirErroSchema = true;
  // The stored pattern when it holds at least one placeholder, else the default.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& valor) { FFormatoAlerta = valor; }
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;

 private:
  void RecalcularSSLLib();

  TSSLLib FSSLLib = TSSLLib::libNone;
  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  bool FRecalculoSuspenso = false;
  std::string FFormatoAlerta = kFormatoAlertaPadrao;
};

class TGeralConfNFe : public TGeralConf {
 public:
  explicit TGeralConfNFe(TConfiguracoes& configuracoes) : TGeralConf(configuracoes) {}
  void Assign(const TGeralConf& source) override;

  TModeloDF ModeloDF() const { return FModeloDF; }
  void SetModeloDF(TModeloDF valor);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }  // 55 or 65

  TVersaoDF VersaoDF = TVersaoDF::ve310;
  bool AtualizarXMLCancelado = false;

  // Six digits: "12" is kept as "000012", text that is no number as "000000".
  const std::string& IdCSC() const { return FIdCSC; }
  void SetIdCSC(const std::string& valor);
  // The taxpayer's security code; never shown or logged.
  const std::string& CSC() const { return FCSC; }
  void SetCSC(const std::string& valor);

  TVersaoQrCode VersaoQRCode = TVersaoQrCode::veqr000;
  bool CamposFatObrigatorios = true;

 private:
  TModeloDF FModeloDF = TModeloDF::moNFe;
  int FModeloDFCodigo = 55;
  std::string FIdCSC;
  std::string FCSC;
};

}  // namespace balcao
