/*
 * Holds the fallback behaviour a backend inherits for each operation it does not override.
 * Operations with no neutral answer throw EDFeException through the helpers below or directly,
 * while simple queries return null or 0. The certificate class also keeps state: the data, the
 * list and the FCertificadoLido flag, which the two conditional loaders consult before they reach
 * the virtual CarregarCertificado.
 */
#include "fiscal/security/DFeSSLClasses.h"

#include "fiscal/model/DFeException.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao {

namespace {

// ClassName() is virtual, so the message names the concrete backend when it overrides that method.
// The noreturn attribute lets callers with a return type end without a return statement.
[[noreturn]] void NaoSuportado(const std::string& operacao, const std::string& classe) {
  throw EDFeException("\"" + operacao + "\" não suportado em: " + classe);
}

[[noreturn]] void NaoImplementado(const std::string& metodo, const std::string& classe) {
  throw EDFeException("Método \"" + metodo + "\" não implementado em: " + classe);
}

}  // namespace

// ---- certificates and digests ----

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void* TDFeSSLCryptClass::GetCertContextWinApi() {
  return nullptr;
}

std::string TDFeSSLCryptClass::GetCertPFXData() {
  return FpDFeSSL.DadosPFX();
}

// Leaves FCertificadoLido as it is, so after Clear alone CarregarCertificadoSeNecessario does not
// load again; DescarregarCertificado is what resets the flag.
void TDFeSSLCryptClass::Clear() {
  FDadosCertificado.Clear();
  FListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) {
  NaoSuportado("CalcHash", ClassName());
}

bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) {
  NaoSuportado("ValidarHash", ClassName());
}

// Loads nothing here and only sets the flag. An override has to set it too, or every
// CarregarCertificadoSeNecessario will load again.
void TDFeSSLCryptClass::CarregarCertificado() {
  FCertificadoLido = true;
}

void TDFeSSLCryptClass::DescarregarCertificado() {
  // Clear is virtual, so a backend's own clean-up runs here as well.
  Clear();
  FCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() {
  NaoSuportado("SelecionarCertificado", ClassName());
}

void TDFeSSLCryptClass::LerCertificadosStore() {
  NaoSuportado("LerCertificadosStore", ClassName());
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
  NaoSuportado("CarregarCertificadoPublico", ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
  if (!FCertificadoLido) CarregarCertificado();
}

// An empty serial number alone does not force a load: if the flag is already set, as after the
// base CarregarCertificado, nothing happens.
void TDFeSSLCryptClass::CarregarCertificadoSeVazio() {
  if (FDadosCertificado.NumeroSerie.empty()) CarregarCertificadoSeNecessario();
}

// ---- HTTPS ----

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

int TDFeSSLHttpClass::GetHTTPResultCode() {
  return 0;
}

int TDFeSSLHttpClass::GetInternalErrorCode() {
  return 0;
}

void TDFeSSLHttpClass::ConfigurarHTTP(const std::string&, const std::string&, const std::string&) {
  NaoImplementado("ConfigurarHTTP", ClassName());
}

std::string TDFeSSLHttpClass::Enviar(const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
  NaoImplementado("Enviar", ClassName());
}

// Does nothing instead of throwing, so a cancel request is accepted even where the backend has no
// way to cancel.
void TDFeSSLHttpClass::Abortar() {}

// ---- XML ----

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&) {
  // Words its own message, for the base class "TDFeSSLXmlSignClass.Assinar, não implementado", not
  // the quoted form of the helpers.
  throw EDFeException(ClassName() + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) {
  NaoSuportado("Validar", ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::string&, const std::string&) {
  NaoSuportado("ValidarAssinatura", ClassName());
}

}  // namespace balcao
