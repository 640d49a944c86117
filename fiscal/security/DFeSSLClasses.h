#pragma once
// The three backend contracts of the security facade: certificates and
// digests, HTTPS, and XML signing. The base classes answer with the
// "not supported" messages; the backends override what they do.

#include <istream>
#include <string>

#include "fiscal/security/DFeSSLTipos.h"
#include "fiscal/security/DadosCertificado.h"

namespace balcao {

class TDFeSSL;

class TDFeSSLCryptClass {
 public:
  explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLCryptClass"; }

  // The platform's certificate handle; none on this platform.
  virtual void* GetCertContextWinApi();
  // The PKCS#12 bytes the HTTPS backend presents (the facade's DadosPFX).
  virtual std::string GetCertPFXData();
  virtual void Clear();
  // Raw digest of the whole stream, or its RSA signature when Assina.
  virtual std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina);
  virtual bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                           bool Assinado);
  virtual void CarregarCertificado();
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);

  void CarregarCertificadoSeNecessario();
  void CarregarCertificadoSeVazio();

  bool CertificadoLido() const { return FCertificadoLido; }
  TDadosCertificado& DadosCertificado() { return FDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FListaCertificados; }

 protected:
  TDFeSSL& FpDFeSSL;
  TDadosCertificado FDadosCertificado;
  TListaCertificados FListaCertificados;
  bool FCertificadoLido = false;
};

class TDFeSSLHttpClass {
 public:
  explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLHttpClass"; }

  virtual int GetHTTPResultCode();
  virtual int GetInternalErrorCode();
  virtual void ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction,
                              const std::string& AMimeType);
  // Posts the body and returns the answer body (bytes as received).
  virtual std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                             const std::string& ASoapAction, const std::string& AMimeType);
  // May be called from another thread while Enviar runs.
  virtual void Abortar();

 protected:
  TDFeSSL& FpDFeSSL;
};

class TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLXmlSignClass();
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }

  virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& SignatureNode,
                              const std::string& SelectionNamespaces,
                              const std::string& IdSignature, const std::string& IdAttr);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                       std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const std::string& infElement, const std::string& SignatureNode,
                                   const std::string& SelectionNamespaces,
                                   const std::string& IdSignature, const std::string& IdAttr);

 protected:
  TDFeSSL& FpDFeSSL;
};

}  // namespace balcao
