/*
 * Routes certificate, digest, XML signature and HTTPS requests from one settings object to three
 * replaceable backends, with input checks and output formatting around them. The backends receive
 * a reference to the facade. They start as the base classes, and the library setters put the
 * concrete ones in place. A changed certificate source unloads the certificate, and the
 * certificate getters load it again on demand. A send runs either on the calling thread or in a
 * worker with a deadline, and a flag records which, so that the result codes are read from the
 * right place.
 */
#include "fiscal/security/DFeSSL.h"

#include <arpa/inet.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/security/DFeHttpOpenSSL.h"
#include "fiscal/security/DFeOpenSSL.h"
#include "fiscal/security/DFeSSLXmlSignFabrica.h"
#include "fiscal/security/DFeSendThread.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "validators/CaracteresCNPJ.h"
#include "validators/Validador.h"

namespace balcao {

namespace {

const char* const kMimePadrao = "application/soap+xml; charset=utf-8";

// The Windows choices have no backend of their own here: the portable ones
// take their place.
std::unique_ptr<TDFeSSLCryptClass> CriarCryptClass(TSSLCryptLib lib, TDFeSSL& dfe) {
  switch (lib) {
    case TSSLCryptLib::cryNone:
      return std::make_unique<TDFeSSLCryptClass>(dfe);
    case TSSLCryptLib::cryOpenSSL:
    case TSSLCryptLib::cryCapicom:
    case TSSLCryptLib::cryWinCrypt:
      return std::make_unique<TDFeOpenSSL>(dfe);
  }
  // Reached by a value that no case names; the base class then stands in, as for cryNone, so the
  // caller never gets a null pointer.
  return std::make_unique<TDFeSSLCryptClass>(dfe);
}

std::unique_ptr<TDFeSSLHttpClass> CriarHttp(TSSLHttpLib lib, TDFeSSL& dfe) {
  switch (lib) {
    case TSSLHttpLib::httpNone:
      return std::make_unique<TDFeSSLHttpClass>(dfe);
    case TSSLHttpLib::httpWinINet:
    case TSSLHttpLib::httpWinHttp:
    case TSSLHttpLib::httpOpenSSL:
    case TSSLHttpLib::httpIndy:
      return std::make_unique<TDFeHttpOpenSSL>(dfe);
  }
  return std::make_unique<TDFeSSLHttpClass>(dfe);
}

std::size_t TamanhoDoStream(std::istream& s) {
  // An earlier read to the end leaves eof or fail bits set, and tellg would then answer -1 for a
  // stream that has data.
  s.clear();
  auto atual = s.tellg();
  s.seekg(0, std::ios::end);
  auto fim = s.tellg();
  // The caller's read position is put back, or the start when it could not be read. The size
  // returned is that of the whole stream, not of what remains after the position.
  s.seekg(atual < 0 ? std::streampos(0) : atual);
  // A stream that cannot seek reports -1 and counts as size 0, so CalcHash and ValidarHash reject
  // it as empty.
  return fim < 0 ? 0 : static_cast<std::size_t>(fim);
}

std::string FormatarSaida(const std::string& bruto, TSSLHashOutput modo) {
  switch (modo) {
    case TSSLHashOutput::outHexa:
      return AsciiToHex(bruto);
    case TSSLHashOutput::outBase64:
      return Trim(EncodeBase64(bruto));
    case TSSLHashOutput::outBinary:
      return bruto;
  }
  return bruto;
}

// The text of a list of lines, as the string-list variants hash it.
std::string TextoDaLista(const std::vector<std::string>& linhas) {
  // The last line gets its break too: "a" and "b" give 6 bytes, a CR LF after each letter. An
  // empty list gives empty text, which the digest methods refuse, while a list with one empty line
  // gives 2 bytes and is accepted.
  std::string texto;
  for (const std::string& linha : linhas) {
    texto += linha;
    texto += kCRLF;
  }
  return texto;
}

// Block size in bytes that CalcHMAC pads the key to. It is a property of the digest's algorithm
// and differs from the length of its result: SHA-512 has 128-byte blocks and a 64-byte result.
std::size_t TamanhoBloco(TSSLDgst digest) {
  switch (digest) {
    case TSSLDgst::dgstMD2:
      return 16;
    case TSSLDgst::dgstSHA512:
      return 128;
    default:
      return 64;
  }
}

}  // namespace

bool EnderecoLoopback(const std::string& url) {
  const size_t esquema = url.find("://");
  if (esquema == std::string::npos) return false;
  const size_t inicio = esquema + 3;
  const size_t fim = url.find_first_of("/?#", inicio);
  std::string autoridade =
      url.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
  if (autoridade.find('@') != std::string::npos) return false;  // no user part is ever needed
  std::string host;
  // An IPv6 host stands in brackets because it contains colons itself; cutting "[::1]:8443" at the
  // first colon, as the other branch does, would lose the address.
  if (!autoridade.empty() && autoridade[0] == '[') {
    const size_t fecha = autoridade.find(']');
    if (fecha == std::string::npos) return false;
    host = autoridade.substr(1, fecha - 1);
  } else {
    host = autoridade.substr(0, autoridade.find(':'));
  }
  host = LowerCase(host);
  if (host == "localhost" || host == "::1") return true;
  in_addr ipv4{};
  // inet_pton takes only the full four-part dotted form and resolves no names, so
  // "localhost.example.com" and the short form "127.1" are both refused.
  if (inet_pton(AF_INET, host.c_str(), &ipv4) != 1) return false;
  return (ntohl(ipv4.s_addr) >> 24) == 127;
}

TDFeSSL::TDFeSSL() {
  CriarBackendsBase();
}

TDFeSSL::~TDFeSSL() {
  // Unloads while every member still exists. The path, the PKCS#12 bytes and the password are
  // declared after the backends, so they are destroyed before them.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::CriarBackendsBase() {
  // The pointer is null on the call from the constructor and set on a call from Clear.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
  FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
  FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
  FSSLCryptLib = TSSLCryptLib::cryNone;
  FSSLHttpLib = TSSLHttpLib::httpNone;
  FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
}

// The library choices go back to none as well, so they have to be set again after this call. The
// stored worker codes are not reset, but clearing FUltimoEnvioPorThread keeps them from being
// read.
void TDFeSSL::Clear() {
  CriarBackendsBase();
  SSLType = TSSLType::LT_all;
  SSLDgst = TSSLDgst::dgstSHA1;
  StoreLocation = TSSLStoreLocation::slCurrentUser;
  StoreName = "My";
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FNumeroSerie.clear();
  FSenha = TSenhaProtegida();
  ProxyHost.clear();
  ProxyPort.clear();
  ProxyUser.clear();
  ProxyPass.clear();
  TimeOut = 5000;
  TimeOutPorThread = false;
  NameSpaceURI.clear();
  UseCertificateHTTP = true;
  PastaCertificadosRaiz.clear();
  AntesDeAssinar = nullptr;
  AoEsgotarPrazo = nullptr;
  FUltimoEnvioPorThread = false;
}

// ---- backend choice ----

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor) {
  if (valor == FSSLCryptLib) return;
  // The new backend is built first, so if its creation throws, the current one and its certificate
  // stay in use. A loaded certificate is not carried over, even between two choices that give the
  // same class, such as cryCapicom and cryWinCrypt.
  auto novo = CriarCryptClass(valor, *this);
  FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::move(novo);
  FSSLCryptLib = valor;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor) {
  if (valor == FSSLHttpLib) return;
  // The codes of the last direct send go away with the old backend, since HTTPResultCode and
  // InternalErrorCode ask the current object for them.
  FSSLHttpClass = CriarHttp(valor, *this);
  FSSLHttpLib = valor;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
  if (valor == FSSLXmlSignLib) return;
  FSSLXmlSignClass = CriarDFeSSLXmlSignClass(valor, *this);
  FSSLXmlSignLib = valor;
}

void TDFeSSL::TrocarSSLXmlSignClass(std::unique_ptr<TDFeSSLXmlSignClass> classe) {
  // The replaced backend is destroyed here, so a wrapper must not keep a reference to it.
  // FSSLXmlSignLib stays as it was: setting the same choice again returns early and leaves this
  // object in place.
  if (classe) FSSLXmlSignClass = std::move(classe);
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarHttpClass() {
  // The caller owns the result. Enviar gives one to each worker, so that a worker does not share
  // FSSLHttpClass with the facade.
  return CriarHttp(FSSLHttpLib, *this);
}

// ---- certificate source ----

void TDFeSSL::SetArquivoPFX(const std::string& valor) {
  if (valor == FArquivoPFX) return;
  FArquivoPFX = valor;
  // Bytes given earlier belong to another source and are dropped. The reverse does not hold:
  // SetDadosPFX leaves the path as it is, so the order of the two calls matters.
  FDadosPFX.clear();
  DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& valor) {
  if (valor == FDadosPFX) return;
  FDadosPFX = valor;
  DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& valor) {
  if (valor == FNumeroSerie) return;
  // Stored without spaces and in upper case, so "0a 1b" becomes "0A1B". The comparison above is
  // made against this stored form.
  std::string limpo;
  for (char c : valor) {
    if (c != ' ') limpo += c;
  }
  FNumeroSerie = Trim(UpperCase(limpo));
  FDadosPFX.clear();
  DescarregarCertificado();
}

void TDFeSSL::SetSenha(const std::string& valor) {
  if (FSenha.Set(valor)) DescarregarCertificado();
}

// ---- certificate ----

void TDFeSSL::CarregarCertificado() {
  FSSLCryptClass->CarregarCertificado();
}

void TDFeSSL::CarregarCertificadoSeNecessario() {
  FSSLCryptClass->CarregarCertificadoSeNecessario();
}

void TDFeSSL::DescarregarCertificado() {
  FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::LerCertificadosStore() {
  FSSLCryptClass->LerCertificadosStore();
}

std::string TDFeSSL::SelecionarCertificado() {
  std::string serie = FSSLCryptClass->SelecionarCertificado();
  if (!serie.empty()) {
    // The serial number must be set before loading, because a changed number unloads the
    // certificate. An empty answer from the backend skips both steps and leaves the current
    // certificate alone.
    SetNumeroSerie(serie);
    FSSLCryptClass->CarregarCertificado();
  }
  return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Unloading comes before the check for empty input, so a call with no data returns false and
  // also leaves no earlier certificate loaded.
  FSSLCryptClass->DescarregarCertificado();
  if (DadosX509Base64.empty()) return false;
  return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  const std::string documento = SoCaracteresCNPJ(CNPJDocumento);
  // Only a 14-character number is compared. Any other length returns before CertCNPJ, so the
  // certificate is not loaded for it; a certificate without such a number also ends the check with
  // no error.
  if (documento.size() != 14) return;
  const std::string certificado = SoCaracteresCNPJ(CertCNPJ());
  if (certificado.size() != 14) return;
  const std::string erro = ValidarCNPJ(documento);
  if (!erro.empty()) throw EDFeException("Erro CNPJ Documento: " + erro);
  // Only the first 8 characters, the company's root, have to match, so branches may share a
  // certificate: 12345678000195 agrees with a certificate issued to 12345678000276.
  if (documento.compare(0, 8, certificado, 0, 8) != 0) {
    throw EDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  }
}

bool TDFeSSL::CertificadoLido() const {
  return FSSLCryptClass->CertificadoLido();
}

void* TDFeSSL::CertContextWinApi() {
  return FSSLCryptClass->GetCertContextWinApi();
}

TDadosCertificado& TDFeSSL::DadosCertificado() {
  // May load the certificate, and so may fail as a load does. The reference comes from the current
  // backend; do not keep it across Clear or SetSSLCryptLib, which destroy that object.
  FSSLCryptClass->CarregarCertificadoSeVazio();
  return FSSLCryptClass->DadosCertificado();
}

std::string TDFeSSL::CertNumeroSerie() {
  return DadosCertificado().NumeroSerie;
}
TDateTime TDFeSSL::CertDataVenc() {
  return DadosCertificado().DataVenc;
}
std::string TDFeSSL::CertCertificadora() {
  return DadosCertificado().Certificadora;
}
std::string TDFeSSL::CertIssuerName() {
  return DadosCertificado().IssuerName();
}
std::string TDFeSSL::CertSubjectName() {
  return DadosCertificado().SubjectName();
}
std::string TDFeSSL::CertRazaoSocial() {
  return DadosCertificado().RazaoSocial;
}
std::string TDFeSSL::CertCNPJ() {
  return DadosCertificado().CNPJ;
}
TSSLTipoCertificado TDFeSSL::CertTipo() {
  return DadosCertificado().Tipo;
}

TListaCertificados& TDFeSSL::ListaCertificados() {
  return FSSLCryptClass->ListaCertificados();
}

// ---- digests ----

std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  // The other CalcHash forms and CalcHashArquivo end up here, so these two checks and the output
  // format apply to them as well.
  if (!AStream) throw EDFeException("Stream inválido");
  if (TamanhoDoStream(*AStream) == 0) throw EDFeException("Stream vazio");
  return FormatarSaida(FSSLCryptClass->CalcHash(*AStream, Digest, Assina), ModoSaida);
}

std::string TDFeSSL::CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  std::istringstream s(BinaryString);
  return CalcHash(&s, Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  return CalcHash(TextoDaLista(AStringList), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                     TSSLHashOutput ModoSaida, bool Assina) {
  // Binary mode keeps line breaks as they are in the file; a translated byte would change the
  // digest.
  std::ifstream arquivo(NomeArquivo, std::ios::binary);
  if (!arquivo) throw EDFeException("Não foi possível abrir o arquivo: " + NomeArquivo);
  return CalcHash(&arquivo, Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  if (!AStream) throw EDFeException("Stream inválido");
  if (TamanhoDoStream(*AStream) == 0) throw EDFeException("Stream vazio");
  // A missing hash is reported as a caller's error, so that false is left to mean that the
  // comparison failed.
  if (Hash.empty()) throw EDFeException("Hash vazio");
  return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  std::istringstream s(SourceString);
  return ValidarHash(&s, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                          const std::string& Hash, bool Assinado) {
  return ValidarHash(TextoDaLista(AStringList), Digest, Hash, Assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey,
                              TSSLDgst Digest) {
  const std::size_t b = TamanhoBloco(Digest);
  // Calls the backend directly because the nested steps need raw bytes, not the hexadecimal text
  // that the facade's CalcHash gives by default.
  auto resumo = [&](const std::string& dados) {
    std::istringstream s(dados);
    return FSSLCryptClass->CalcHash(s, Digest, false);
  };
  // A key longer than the block is replaced by its digest: with SHA-1, 80 bytes become 20. The
  // loop below relies on the key being no longer than b, the length of both pads.
  std::string chave = AKey.size() > b ? resumo(AKey) : AKey;
  std::string ipad(b, '\x36');
  std::string opad(b, '\x5C');
  // Positions past the key's end keep the plain pad byte, which equals padding the key with zeros:
  // a 10-byte key changes bytes 0 to 9 of the 64.
  for (std::size_t i = 0; i < chave.size(); ++i) {
    ipad[i] = static_cast<char>(ipad[i] ^ chave[i]);
    opad[i] = static_cast<char>(opad[i] ^ chave[i]);
  }
  return resumo(opad + resumo(ipad + BinaryString));
}

// ---- XML ----

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr) {
  std::string declaracao;
  // The declaration is remembered only when the first 50 characters name UTF-8 in double quotes,
  // in upper or lower case. It is put back at the end, since the signing step may drop or rewrite
  // it.
  if (LowerCase(ConteudoXML.substr(0, 50)).find("encoding=\"utf-8\"") != std::string::npos) {
    declaracao = ObtemDeclaracaoXML(ConteudoXML);
  }

  std::string assinado;
  bool pronto = false;
  if (AntesDeAssinar) {
    std::string copia = ConteudoXML;
    std::string resultado = AntesDeAssinar(copia, docElement, infElement, SignatureNode,
                                           SelectionNamespaces, IdSignature, IdAttr);
    // A hook that returns the text unchanged has declined to sign, and the XML backend then does
    // the work.
    if (resultado != ConteudoXML) {
      assinado = std::move(resultado);
      pronto = true;
    }
  }
  if (!pronto) {
    assinado = FSSLXmlSignClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                         SelectionNamespaces, IdSignature, IdAttr);
  }

  if (!declaracao.empty()) {
    const std::string atual = ObtemDeclaracaoXML(assinado);
    if (atual.empty()) {
      assinado = declaracao + assinado;
    } else if (atual != declaracao) {
      // Relies on ObtemDeclaracaoXML returning the declaration exactly as it stands in the text;
      // if find did not locate it, replace would throw.
      assinado.replace(assinado.find(atual), atual.size(), declaracao);
    }
  }
  return assinado;
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                      std::string& MsgErro) {
  if (ArqSchema.empty()) throw EDFeException("Arquivo de Schema não especificado");
  std::error_code ec;
  // With the error_code form, a path that cannot be examined ends in the same "not found"
  // exception instead of a filesystem error.
  if (!std::filesystem::exists(ArqSchema, ec)) {
    throw EDFeException(std::string("Arquivo ") + kCRLF + ArqSchema + kCRLF + "Não encontrado");
  }
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces,
                                  const std::string& IdSignature, const std::string& IdAttr) {
  return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode,
                                               SelectionNamespaces, IdSignature, IdAttr);
}

// ---- HTTPS ----

std::string TDFeSSL::Enviar(std::string& ConteudoXML, const std::string& AURL,
                            const std::string& ASoapAction, const std::string& AMimeType) {
  // Checked before the certificate is loaded or a backend is called, so a refused address causes
  // no other work.
  if (SomenteLoopback && !EnderecoLoopback(AURL)) {
    throw EDFeException("Envio recusado: " + AURL +
                        " não é o simulador local, o único destino do modo treinamento");
  }
  // Loaded on the calling thread and before the deadline is computed, so a load failure reaches
  // the caller directly and the time spent is not taken from TimeOut.
  if (UseCertificateHTTP) FSSLCryptClass->CarregarCertificadoSeNecessario();
  const std::string mime = AMimeType.empty() ? std::string(kMimePadrao) : AMimeType;

  if (!TimeOutPorThread) {
    // Cleared before the send, so that the codes come from FSSLHttpClass even when the call below
    // throws.
    FUltimoEnvioPorThread = false;
    std::lock_guard<std::mutex> trava(TravaEnvioHTTPS());
    return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mime);
  }

  // The deadline counts whole seconds of TimeOut.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(TimeOut / 1000);
  // The worker gets its own HTTP backend. The deadline above is already running, so creating the
  // worker counts against it.
  TDFeSendThread envio(this, mime, ASoapAction, AURL, ConteudoXML, CriarHttpClass());
  // Whether the worker finished in time is decided here, once: an answer
  // that arrives after this point is dropped together with the worker and
  // leaves no trace in the result or in the codes.
  bool noPrazo = envio.Concluido();
  // The state is polled every 50 ms, so an answer may be noticed, or the deadline passed, by about
  // that much.
  while (!noPrazo && std::chrono::steady_clock::now() < prazo) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    noPrazo = envio.Concluido();
  }
  if (!noPrazo && AoEsgotarPrazo) AoEsgotarPrazo(envio);
  envio.Abort();
  FUltimoEnvioPorThread = true;
  if (!noPrazo) {
    // Zeroed so that the codes of an earlier worker are not taken for those of this send.
    FThreadHTTPResultCode = 0;
    FThreadInternalErrorCode = 0;
    throw EDFeException("Timeout - Não foi possível obter a resposta do servidor");
  }
  // Copied before a worker's error is rethrown, because the worker object ends with this call and
  // the caller may still ask for the codes after catching the exception.
  FThreadHTTPResultCode = envio.HTTPResultCode();
  FThreadInternalErrorCode = envio.InternalErrorCode();
  // A failure of the worker is reported as itself, not as a time-out.
  if (std::exception_ptr erro = envio.Erro()) std::rethrow_exception(erro);
  return envio.Resposta();
}

int TDFeSSL::HTTPResultCode() {
  // After a send in a worker, the stored copy is used until the next direct send or Clear, since
  // FSSLHttpClass took no part in that send.
  return FUltimoEnvioPorThread ? FThreadHTTPResultCode : FSSLHttpClass->GetHTTPResultCode();
}

int TDFeSSL::InternalErrorCode() {
  return FUltimoEnvioPorThread ? FThreadInternalErrorCode : FSSLHttpClass->GetInternalErrorCode();
}

}  // namespace balcao
