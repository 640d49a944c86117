#pragma once
// Enumerations of the security layer: backend choices, TLS restriction,
// digests, hash output, certificate stores and key locations.

#include <string>

namespace balcao {

// Preset for the three backend choices (kept by the configuration).
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomIndy, libWinCrypt, libCustom };

enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

enum class TSSLDgst {
  dgstMD2,
  dgstMD4,
  dgstMD5,
  dgstRMD160,
  dgstSHA,
  dgstSHA1,
  dgstSHA256,
  dgstSHA512
};

enum class TSSLHashOutput { outHexa, outBase64, outBinary };

enum class TSSLStoreLocation {
  slMemory,
  slLocalMachine,
  slCurrentUser,
  slActiveDirectory,
  slSmartCard
};

enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// Member names as written in messages ("LT_TLSv1_2", ...).
std::string SSLTypeToStr(TSSLType tipo);
// The digest name asked of the crypto library ("sha256", ...).
std::string DigestNome(TSSLDgst digest);

}  // namespace balcao
