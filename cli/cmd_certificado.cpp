// balcao-cli certificado: the data of a PKCS#12 certificate.
#include <iostream>

#include "cli/Commands.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao::cli {
namespace {

const char* const kUso = "uso: certificado info ARQUIVO.pfx --senha SENHA";

int Certificado(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "info") throw UsageError(kUso);
  const Args a = Parse(std::vector<std::string>(args.begin() + 1, args.end()), {"--senha"});
  if (a.positional.size() != 1 || !a.Has("--senha")) throw UsageError(kUso);

  TDFeSSL dfe;
  dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  dfe.SetArquivoPFX(a.positional[0]);
  dfe.SetSenha(a.Get("--senha"));
  dfe.CarregarCertificado();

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

const bool registrado =
    Register("certificado",
             "certificado info ARQUIVO.pfx --senha S  mostra os dados do certificado", Certificado);

}  // namespace
}  // namespace balcao::cli
