// balcao-cli hash: digest of a file, or its RSA signature with a PKCS#12
// certificate.
#include <iostream>

#include "cli/Commands.h"
#include "cli/SenhaCli.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao::cli {
namespace {

const std::string kUso = std::string(
                             "uso: hash --digest md5|sha1|sha256|sha512|... [--saida hexa|base64] "
                             "[--assinar --pfx ARQUIVO ") +
                         kOpcoesSenha + "] ARQUIVO";

// Tries each listed digest and compares DigestNome's spelling with the word typed, so the match is
// exact and case-sensitive. A digest has to be in this list to be selectable, whatever else
// TSSLDgst holds.
TSSLDgst DigestDoNome(const std::string& nome) {
  for (TSSLDgst d :
       {TSSLDgst::dgstMD2, TSSLDgst::dgstMD4, TSSLDgst::dgstMD5, TSSLDgst::dgstRMD160,
        TSSLDgst::dgstSHA, TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
    if (DigestNome(d) == nome) return d;
  }
  throw UsageError("digest desconhecido: " + nome + "\n" + kUso);
}

// Checks the arguments before the file is opened, then lets CalcHashArquivo do the work. A
// UsageError raised here becomes exit code 2 in main, any other std::exception exit code 1.
int Hash(const std::vector<std::string>& args) {
  const Args a =
      Parse(args, {"--digest", "--saida", "--pfx", kOpcaoSenha, kOpcaoSenhaEnv}, {"--assinar"});
  if (a.positional.size() != 1) throw UsageError(kUso);
  const TSSLDgst digest = DigestDoNome(a.Require("--digest"));
  const std::string saida = a.Get("--saida", "hexa");
  TSSLHashOutput modo;
  if (saida == "hexa") {
    modo = TSSLHashOutput::outHexa;
  } else if (saida == "base64") {
    modo = TSSLHashOutput::outBase64;
  } else {
    throw UsageError("saída desconhecida: " + saida + "\n" + kUso);
  }
  const bool assinar = a.Has("--assinar");
  // Certificate options without --assinar are refused instead of ignored: otherwise a forgotten
  // --assinar would print a plain digest with exit code 0 where a signature was expected.
  if (!assinar && (a.Has("--pfx") || TemSenha(a))) {
    throw UsageError("--pfx, --senha e --senha-env só valem com --assinar\n" + kUso);
  }

  TDFeSSL dfe;
  dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  // A plain digest needs no key, so the certificate and its password are asked for only when
  // signing.
  if (assinar) {
    dfe.SetArquivoPFX(a.Require("--pfx"));
    dfe.SetSenha(LerSenha(a, kUso));
  }
  // The last argument switches between digest and signature; the hexa or base64 choice is passed
  // along in both cases.
  std::cout << dfe.CalcHashArquivo(a.positional[0], digest, modo, assinar) << "\n";
  return 0;
}

const bool registrado =
    Register("hash",
             "hash --digest sha256 [--saida hexa|base64] [--assinar ...] ARQUIVO  resumo "
             "ou assinatura de um arquivo",
             Hash);

}  // namespace
}  // namespace balcao::cli
