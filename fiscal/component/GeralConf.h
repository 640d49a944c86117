// General settings: security backends, emission form, what is saved and how
// the XML generator writes.
#pragma once

#include <string>
#include <vector>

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

// The responsible for this program (infRespTec): written into every
// document issued in one of the states of UFs. Every state accepts the
// group and most of them require it, so the list starts with all of them;
// a shop may narrow it. Nothing is written while the CNPJ is empty.
class TRespTecConf {
 public:
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  // The two-digit identifier of the CSRT the state gave; written (with the
  // hash) only when the CSRT itself is set.
  std::string idCSRT;
  // The CSRT, a secret shared with the state: never shown or logged; only
  // its hash with the access key leaves the program.
  const std::string& CSRT() const { return FCSRT; }
  void SetCSRT(const std::string& valor);
  std::vector<std::string> UFs = TodasAsUFs();

  bool Configurado() const;
  // Whether documents of the state `uf` (abbreviation) carry the group.
  bool ExigidoEm(const std::string& uf) const;
  static std::vector<std::string> TodasAsUFs();

 private:
  std::string FCSRT;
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
  TRespTecConf RespTec;

 private:
  TModeloDF FModeloDF = TModeloDF::moNFe;
  int FModeloDFCodigo = 55;
  std::string FIdCSC;
  std::string FCSC;
};

}  // namespace balcao
