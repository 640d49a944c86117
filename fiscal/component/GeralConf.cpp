/*
 * Keeps the general settings consistent as they change. A preset sets three backend choices, and a
 * change to one choice looks up which preset the triple now matches; each choice is also passed to
 * the security facade when there is one. The NF-e part normalizes its values on entry, and Assign
 * goes through the same setters so that copies keep derived values in step. The last methods
 * decide whether a document carries the technical responsible's group.
 */
#include "fiscal/component/GeralConf.h"

#include <string_view>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// One row ties a preset to its triple. The table is read both ways: by lib in SetSSLLib and by the
// triple in RecalcularSSLLib.
struct Preset {
  TSSLLib lib;
  TSSLCryptLib crypt;
  TSSLHttpLib http;
  TSSLXmlSignLib xml;
};

// libCustom has no triple: it keeps the current choices.
constexpr Preset kPresets[] = {
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL,
     TSSLXmlSignLib::xsXmlSec},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet,
     TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomIndy, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy,
     TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp,
     TSSLXmlSignLib::xsLibXml2},
};

// Text read as a 32-bit integer the way the settings accept it: leading
// blanks, an optional sign, digits to the end; anything else reads as 0.
int InteiroDaConfiguracao(const std::string& texto) {
  size_t i = 0;
  while (i < texto.size() && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
  // Only a plus is consumed here; a minus stays in the text given to LerInteiro.
  if (i < texto.size() && texto[i] == '+') ++i;
  return LerInteiro(std::string_view(texto).substr(i)).value_or(0);
}

}  // namespace

void TGeralConf::SetSSLLib(TSSLLib valor) {
  // Keeps the three setters from deriving a preset out of a half-changed triple.
  FRecalculoSuspenso = true;
  for (const Preset& p : kPresets) {
    if (p.lib == valor) {
      SetSSLCryptLib(p.crypt);
      SetSSLHttpLib(p.http);
      SetSSLXmlSignLib(p.xml);
    }
  }
  FRecalculoSuspenso = false;
  // Stored as asked, even for libCustom, which matches no row and so changes no backend.
  FSSLLib = valor;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor) {
  FSSLCryptLib = valor;
  // SSL() may be null, as in a tree without an owner; the choice is then only stored.
  if (TDFeSSL* ssl = SSL()) ssl->SetSSLCryptLib(valor);
  RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor) {
  FSSLHttpLib = valor;
  if (TDFeSSL* ssl = SSL()) ssl->SetSSLHttpLib(valor);
  RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
  FSSLXmlSignLib = valor;
  if (TDFeSSL* ssl = SSL()) ssl->SetSSLXmlSignLib(valor);
  RecalcularSSLLib();
}

void TGeralConf::RecalcularSSLLib() {
  if (FRecalculoSuspenso) return;
  // Stands unless a row matches all three choices. With cryCapicom and xsMsXmlCapicom, httpIndy
  // gives libCapicomIndy and httpWinINet gives libCapicom, while httpOpenSSL stays libCustom.
  FSSLLib = TSSLLib::libCustom;
  for (const Preset& p : kPresets) {
    if (p.crypt == FSSLCryptLib && p.http == FSSLHttpLib && p.xml == FSSLXmlSignLib) {
      FSSLLib = p.lib;
      return;
    }
  }
}

int TGeralConf::FormaEmissaoCodigo() const {
  return InteiroDaConfiguracao(TpEmisToStr(FormaEmissao));
}

std::string TGeralConf::FormatoAlerta() const {
  static constexpr const char* kMarcadores[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%",
                                                "%DESCRICAO%"};
  if (!FFormatoAlerta.empty()) {
    for (const char* m : kMarcadores) {
      // One placeholder is enough: "%MSG%" alone is accepted, while plain text or an empty pattern
      // falls through to the default.
      if (FFormatoAlerta.find(m) != std::string::npos) return FFormatoAlerta;
    }
  }
  return kFormatoAlertaPadrao;
}

void TGeralConf::Assign(const TGeralConf& source) {
  SetSSLCryptLib(source.SSLCryptLib());
  SetSSLHttpLib(source.SSLHttpLib());
  SetSSLXmlSignLib(source.SSLXmlSignLib());
  // Comes after the setters, since each of them recalculates FSSLLib; a libCustom chosen
  // explicitly in the source would otherwise turn into the matching preset.
  FSSLLib = source.SSLLib();
  FormaEmissao = source.FormaEmissao;
  Salvar = source.Salvar;
  ExibirErroSchema = source.ExibirErroSchema;
  FFormatoAlerta = source.FFormatoAlerta;
  RetirarAcentos = source.RetirarAcentos;
  RetirarEspacos = source.RetirarEspacos;
  IdentarXML = source.IdentarXML;
  ValidarDigest = source.ValidarDigest;
}

void TGeralConfNFe::SetModeloDF(TModeloDF valor) {
  FModeloDF = valor;
  // Derived from the model at each change, so that ModeloDFCodigo() cannot drift from ModeloDF().
  FModeloDFCodigo = InteiroDaConfiguracao(ModeloDFToStr(valor));
}

void TGeralConfNFe::SetIdCSC(const std::string& valor) {
  // An empty value is kept empty only while the field is still empty; over a stored id it becomes
  // "000000".
  if (valor == FIdCSC) return;
  FIdCSC = IntToStrZero(InteiroDaConfiguracao(valor), 6);
}

void TGeralConfNFe::SetCSC(const std::string& valor) {
  if (valor == FCSC) return;
  FCSC = Trim(valor);
}

void TGeralConfNFe::Assign(const TGeralConf& source) {
  TGeralConf::Assign(source);
  // A source that is a plain TGeralConf gives only the shared settings; the NF-e fields here keep
  // their values.
  if (const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&source)) {
    SetModeloDF(nfe->ModeloDF());
    VersaoDF = nfe->VersaoDF;
    AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
    SetIdCSC(nfe->IdCSC());
    SetCSC(nfe->CSC());
    VersaoQRCode = nfe->VersaoQRCode;
    CamposFatObrigatorios = nfe->CamposFatObrigatorios;
    RespTec = nfe->RespTec;
  }
}

void TRespTecConf::SetCSRT(const std::string& valor) {
  FCSRT = Trim(valor);
}

bool TRespTecConf::Configurado() const {
  // Judged on what SoCaracteresCNPJ leaves of the text, not on the raw text.
  return !SoCaracteresCNPJ(CNPJ).empty();
}

bool TRespTecConf::ExigidoEm(const std::string& uf) const {
  // Both sides are trimmed and upper-cased, so " sp" in the list matches "SP". An empty list
  // matches no state.
  for (const std::string& u : UFs)
    if (UpperCase(Trim(u)) == UpperCase(Trim(uf))) return true;
  return false;
}

std::vector<std::string> TRespTecConf::TodasAsUFs() {
  return {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
}

}  // namespace balcao
