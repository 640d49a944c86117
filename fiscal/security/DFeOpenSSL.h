#pragma once
// TDFeOpenSSL: certificates from PKCS#12 data or file with a password,
// digests and RSA signatures on OpenSSL. There is no certificate store here,
// so listing, picking and loading by serial number are not available.

#include <openssl/x509.h>

#include <istream>
#include <memory>
#include <string>

#include "fiscal/security/DFeSSLClasses.h"
#include "fiscal/security/OpenSSLUtil.h"

namespace balcao {

class TDFeOpenSSL : public TDFeSSLCryptClass {
 public:
  explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
  ~TDFeOpenSSL() override;

  std::string ClassName() const override { return "TDFeOpenSSL"; }

  // Loads the certificate when needed; there is no platform handle here.
  void* GetCertContextWinApi() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  [[nodiscard]] bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                                 bool Assinado) override;
  void CarregarCertificado() override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // Fills the data from a parsed certificate (also used by the tests and
  // the command line through the facade).
  static void PreencherDados(X509* certificado, TDadosCertificado& dados);

 private:
  // Reads the PKCS#12 with the facade's password; empty on success, else
  // the reason OpenSSL gave.
  std::string LerPFX(const std::string& dadosPFX);
  const EVP_MD* ObterDigest(TSSLDgst Digest) const;
  // Feeds the whole stream, from its start, into the context.
  static void AlimentarDigest(EVP_MD_CTX* ctx, std::istream& AStream);

  EVP_PKEY_ptr FPrivKey;
  X509_ptr FCertificado;
};

// The holder's tax number from the certificate's ICP-Brasil other-names:
// the CNPJ (2.16.76.1.3.3), else the CPF inside the holder data
// (2.16.76.1.3.1, characters 9 to 19). Empty when neither is present.
std::string TaxNumberDasExtensoes(X509* certificado);

}  // namespace balcao
