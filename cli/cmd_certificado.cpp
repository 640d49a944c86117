// balcao-cli certificado: the data of a PKCS#12 certificate.
#include <iostream>

#include "cli/Commands.h"
#include "cli/SenhaCli.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao::cli {
namespace {

const std::string kUso = std::string("uso: certificado info ARQUIVO.pfx ") + kOpcoesSenha;

int Certificado(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "info") throw UsageError(kUso);
  // Skips the word "info"; begin() + 1 is valid because an empty list was refused above.
  const Args a =
      Parse(std::vector<std::string>(args.begin() + 1, args.end()), {kOpcaoSenha, kOpcaoSenhaEnv});
  if (a.positional.size() != 1) throw UsageError(kUso);
  // Read before the certificate is touched, so a missing password option is reported as wrong
  // usage.
  const std::string senha = LerSenha(a, kUso);

  TDFeSSL dfe;
  dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  dfe.SetArquivoPFX(a.positional[0]);
  dfe.SetSenha(senha);
  // The library, file and password must be set before this call, which uses them to open the
  // certificate.
  dfe.CarregarCertificado();

  // A reference into dfe, so dfe has to live until the printing is done.
  const TDadosCertificado& d = dfe.DadosCertificado();
  std::cout << "NumeroSerie: " << d.NumeroSerie << "\n"
            << "RazaoSocial: " << d.RazaoSocial << "\n"
            << "CNPJ: " << d.CNPJ << "\n"
            << "DataVenc: " << FormatDateTimeBr(d.DataVenc, "DD/MM/YYYY hh:nn:ss") << "\n"
            << "Certificadora: " << d.Certificadora << "\n"
            << "IssuerName: " << d.IssuerName() << "\n"
            << "ThumbPrint: " << d.ThumbPrint << "\n";
  return 0;
}

// Initialising this constant is what calls Register and makes the command known; its value is not
// used here.
const bool registrado =
    Register("certificado",
             "certificado info ARQUIVO.pfx --senha S|- | --senha-env VAR  mostra os dados do "
             "certificado",
             Certificado);

}  // namespace
}  // namespace balcao::cli
