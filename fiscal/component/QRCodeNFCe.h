// The NFC-e QR-code text (versions 1.00, 2.00 and 3.00, online and offline)
// and the effective QR-code version of a layout.
#pragma once

#include <functional>
#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/Currency.h"

namespace balcao {

// veqr000 for layouts up to 3.10; for 4.00, veqr200 or veqr300 when asked
// for, else veqr100.
TVersaoQrCode AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML);

// Everything the QR-code text is made of, already looked up.
struct DadosQRCodeNFCe {
  std::string URLBase;                            // the state's QR-code address for the version
  TVersaoQrCode Versao = TVersaoQrCode::veqr200;  // effective version
  int CUF = 0;
  TTipoAmbiente TipoAmbiente = TTipoAmbiente::taProducao;
  std::string ChaveNFe;                  // digits are taken from it
  std::string Destinatario;              // CNPJ, CPF or foreign id; may be empty
  bool DestinatarioEstrangeiro = false;  // Destinatario is a foreign id
  std::string DataHoraEmissao;           // "YYYY-MM-DDTHH:NN:SS" followed by the offset
  int DiaEmissao = 0;
  Currency ValorTotalNF;
  Currency ValorTotalICMS;
  std::string DigestValue;  // Base64, as in the signature
  std::string IdCSC;        // as configured (six digits)
  std::string CSC;          // the secret; only goes into the hash
  // 3.00 offline: the issuer's signature of the given bytes (RSA, SHA-1),
  // in Base64.
  std::function<std::string(const std::string&)> Assinar;
};

// The complete QR-code text. Below 3.00 the CSC must not be empty (the
// caller checks).
std::string MontarQRCodeNFCe(const DadosQRCodeNFCe& dados);

// The parameters of a 3.00 code, "|" between them, up to the recipient's
// document for an offline code (what its signature covers), up to the
// environment for an online one.
std::string ParametrosQRCode300(const DadosQRCodeNFCe& dados);

// An amount as the QR code writes it: two decimals and a point ("12.50").
std::string ValorQRCode(Currency valor);
// SHA-1 of the bytes: the 20 bytes of the digest, and as 40 upper-case
// hexadecimal digits.
std::string Sha1(const std::string& bytes);
std::string Sha1Hexa(const std::string& bytes);

}  // namespace balcao
