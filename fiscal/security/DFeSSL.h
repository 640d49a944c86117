#pragma once
// TDFeSSL: the single entry point of the fiscal component for certificates,
// digests, signatures, XML signing and the HTTPS send with the client
// certificate. It holds the settings; three backend objects do the work.
//
// On this platform the Windows choices resolve to the portable backends:
// cryWinCrypt/cryCapicom -> TDFeOpenSSL, httpWinINet/httpWinHttp/httpIndy ->
// TDFeHttpOpenSSL (libcurl); the XML choices are made by
// CriarDFeSSLXmlSignClass.

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/security/DFeSSLClasses.h"
#include "fiscal/security/DFeSSLTipos.h"
#include "fiscal/security/DadosCertificado.h"
#include "fiscal/security/SenhaProtegida.h"

namespace balcao {

class TDFeSendThread;

// Whether the host of `url` is the loopback interface (127.0.0.0/8, ::1 or
// "localhost"); anything that does not parse is not.
bool EnderecoLoopback(const std::string& url);

// Hook that may sign instead of the XML backend; it receives a copy of the
// input in ConteudoXML and returns the signed text.
using TDFeSSLAntesDeAssinar = std::function<std::string(
    const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
    const std::string& SignatureNode, const std::string& SelectionNamespaces,
    const std::string& IdSignature, const std::string& IdAttr)>;

class TDFeSSL {
 public:
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // Restores the defaults and recreates the three base backends.
  void Clear();

  // ---- plain settings ----
  TSSLType SSLType = TSSLType::LT_all;
  TSSLDgst SSLDgst = TSSLDgst::dgstSHA1;
  TSSLStoreLocation StoreLocation = TSSLStoreLocation::slCurrentUser;
  std::string StoreName = "My";
  std::string ProxyHost;
  std::string ProxyPort;
  std::string ProxyUser;
  std::string ProxyPass;
  int TimeOut = 5000;  // milliseconds
  bool TimeOutPorThread = false;
  std::string NameSpaceURI;
  bool UseCertificateHTTP = true;
  // Folder of extra trusted root certificates (PEM or DER files) for the
  // HTTPS server check, besides the system's trusted roots. Empty: none.
  std::string PastaCertificadosRaiz;
  // When on, Enviar refuses every address whose host is not the loopback
  // interface: a component in training reaches only the local simulator.
  // Clear keeps it: a guard is lifted only on purpose.
  bool SomenteLoopback = false;
  TDFeSSLAntesDeAssinar AntesDeAssinar;
  // Called, when set, after a send in a worker thread (TimeOutPorThread) has
  // been given up at its deadline and before the worker is stopped; lets a
  // test make the worker finish in that gap.
  std::function<void(TDFeSendThread&)> AoEsgotarPrazo;

  // ---- backend choice ----
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib valor);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib valor);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib valor);

  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }
  // Puts a signing backend of the caller's own (for instance one that
  // wraps the chosen backend) in place of the current one, until the XML
  // signing choice changes. A null backend is ignored.
  void TrocarSSLXmlSignClass(std::unique_ptr<TDFeSSLXmlSignClass> classe);

  // ---- certificate source (each change unloads a loaded certificate) ----
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& valor);
  const std::string& DadosPFX() const { return FDadosPFX; }  // PKCS#12 bytes
  void SetDadosPFX(const std::string& valor);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& valor);
  std::string Senha() const { return FSenha.Get(); }  // clear text
  void SetSenha(const std::string& valor);

  // ---- certificate ----
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  std::string SelecionarCertificado();
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  bool CertificadoLido() const;
  void* CertContextWinApi();
  // Each of these loads the certificate first when its data is empty.
  std::string CertNumeroSerie();
  TDateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado();
  TListaCertificados& ListaCertificados();

  // ---- digests (results are bytes in the asked form) ----
  std::string CalcHash(std::istream* AStream, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  // The list's text: every line followed by a CR LF line break.
  std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa,
                              bool Assina = false);
  // Hash is raw bytes (a digest, or a signature when Assinado).
  bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                   const std::string& Hash, bool Assinado = false);
  // RFC 2104 HMAC, raw bytes.
  std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

  // ---- XML ----
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode = "",
                      const std::string& SelectionNamespaces = "",
                      const std::string& IdSignature = "", const std::string& IdAttr = "");
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode = "",
                           const std::string& SelectionNamespaces = "",
                           const std::string& IdSignature = "", const std::string& IdAttr = "");

  // ---- HTTPS ----
  // Posts ConteudoXML to AURL and returns the answer body. An empty
  // AMimeType becomes "application/soap+xml; charset=utf-8".
  std::string Enviar(std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType = "");
  int HTTPResultCode();
  int InternalErrorCode();

  // A fresh HTTPS backend of the class the current setting chooses.
  std::unique_ptr<TDFeSSLHttpClass> CriarHttpClass();

 private:
  void CriarBackendsBase();

  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;

  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FNumeroSerie;
  TSenhaProtegida FSenha;

  // Codes of the last send when it ran in a worker thread.
  bool FUltimoEnvioPorThread = false;
  int FThreadHTTPResultCode = 0;
  int FThreadInternalErrorCode = 0;
};

}  // namespace balcao
