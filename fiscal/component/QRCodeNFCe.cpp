/*
 * Builds the text an NFC-e QR code holds. MontarQRCodeNFCe branches on the version: 3.00 takes its
 * fields from ParametrosQRCode300 and, for an offline key, appends a signature of them, while the
 * older versions join their fields in `entrada` and end in a SHA-1 computed with the CSC. Hash and
 * signature cover exact bytes, so field order, letter case and zero padding must be settled before
 * either is computed.
 */
#include "fiscal/component/QRCodeNFCe.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <stdexcept>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// States whose QR codes carry the hexadecimal fields in lower case.
bool HexaMinusculo(int cUF) {
  return cUF == 35 || cUF == 41 || cUF == 50;
}

// Position 35 of the key: emission type 9, offline contingency.
bool ChaveOffline(const std::string& chave) {
  // The length test guards the index; a shorter key counts as online.
  return chave.size() >= 35 && chave[34] == '9';
}

std::string ComMarcaP(const std::string& base) {
  // A base that already holds "?p=" is kept, so the marker is not doubled.
  return base.find("?p=") == std::string::npos ? base + "?p=" : base;
}

}  // namespace

std::string ParametrosQRCode300(const DadosQRCodeNFCe& dados) {
  const std::string chave = CaracteresDaChave(dados.ChaveNFe);
  const std::string ambiente = dados.TipoAmbiente == TTipoAmbiente::taProducao ? "1" : "2";
  std::string parametros = chave + "|3|" + ambiente;
  if (!ChaveOffline(chave)) return parametros;
  // The recipient: 1 CNPJ, 2 CPF, 3 foreign (whose id is not written);
  // nothing at all without one.
  std::string documento = dados.DestinatarioEstrangeiro ? "" : SoCaracteresCNPJ(dados.Destinatario);
  const char* tipo = dados.DestinatarioEstrangeiro ? "3"
                     : documento.size() == 14      ? "1"
                     : documento.size() == 11      ? "2"
                                                   : "";
  // A document of neither 14 nor 11 characters is dropped along with its type, but both bars stay:
  // day 5 and 12.50 then end the text as "|05|12.50||".
  if (*tipo == '\0') documento.clear();
  return parametros + "|" + IntToStrZero(dados.DiaEmissao, 2) + "|" +
         ValorQRCode(dados.ValorTotalNF) + "|" + tipo + "|" + documento;
}

TVersaoQrCode AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML) {
  if (AVersaoXML != TVersaoDF::ve400) return TVersaoQrCode::veqr000;
  if (AVersaoQRCode == TVersaoQrCode::veqr200 || AVersaoQRCode == TVersaoQrCode::veqr300)
    return AVersaoQRCode;
  return TVersaoQrCode::veqr100;
}

std::string ValorQRCode(Currency valor) {
  // The text has four decimals, so rounding comes first and the last two characters are then cut:
  // 12.5 gives "12.5000", then "12.50".
  const std::string texto = valor.Round(2, Arredondamento::MeioLongeDoZero).ToString();
  return texto.substr(0, texto.size() - 2);
}

std::string Sha1(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  // EVP_Digest returns 1 on success; otherwise the digest is unusable and the call throws.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &tamanho, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("Falha ao calcular o SHA-1");
  }
  return std::string(reinterpret_cast<const char*>(digest), tamanho);
}

std::string Sha1Hexa(const std::string& bytes) {
  return AsciiToHex(Sha1(bytes));
}

std::string MontarQRCodeNFCe(const DadosQRCodeNFCe& dados) {
  if (dados.Versao == TVersaoQrCode::veqr300) {
    const std::string parametros = ParametrosQRCode300(dados);
    std::string texto = ComMarcaP(dados.URLBase) + parametros;
    // Only the parameters are signed, not the address before them.
    if (ChaveOffline(CaracteresDaChave(dados.ChaveNFe))) {
      if (!dados.Assinar) throw std::logic_error("QR Code 3.00 offline sem quem o assine");
      texto += '|';
      texto += dados.Assinar(parametros);
    }
    return texto;
  }
  const std::string chave = CaracteresDaChave(dados.ChaveNFe);
  const std::string cDest = Trim(dados.Destinatario);
  const std::string ambiente = dados.TipoAmbiente == TTipoAmbiente::taProducao ? "1" : "2";
  std::string dhEmiHex = AsciiToHex(dados.DataHoraEmissao);
  std::string digValHex = AsciiToHex(dados.DigestValue);
  // Lower-casing must precede the hash, which covers these fields as written.
  if (HexaMinusculo(dados.CUF)) {
    dhEmiHex = LowerCase(dhEmiHex);
    digValHex = LowerCase(digValHex);
  }
  const bool versao2 = dados.Versao == TVersaoQrCode::veqr200;
  const long long idCSC = LerInteiro<long long>(Trim(dados.IdCSC)).value_or(0);
  // An id that cannot be read counts as 0. For "000001", version 2.00 writes "1" and 1.00 keeps
  // "000001".
  const std::string cIdCSC = versao2 ? std::to_string(idCSC) : IntToStrZero(idCSC, 6);
  const std::string sNF = ValorQRCode(dados.ValorTotalNF);

  std::string entrada;
  if (!versao2) {
    entrada = "chNFe=" + chave + "&nVersao=100&tpAmb=" + ambiente;
    if (!cDest.empty()) entrada += "&cDest=" + cDest;
    entrada += "&dhEmi=" + dhEmiHex + "&vNF=" + sNF +
               "&vICMS=" + ValorQRCode(dados.ValorTotalICMS) + "&digVal=" + digValHex +
               "&cIdToken=";
  } else {
    entrada = chave + "|2|" + ambiente + "|";
    if (ChaveOffline(chave))
      entrada += IntToStrZero(dados.DiaEmissao, 2) + "|" + sNF + "|" + digValHex + "|";
  }

  // The CSC goes last into the hash input and is left out of the returned text. `entrada` already
  // ends in "cIdToken=" or "|", so the id follows directly.
  const std::string hash = Sha1Hexa(entrada + cIdCSC + dados.CSC);
  const std::string& base = dados.URLBase;
  if (!versao2) {
    // A base that already has a query is continued with "&".
    const char* separador = base.find('?') == std::string::npos ? "?" : "&";
    return base + separador + entrada + cIdCSC + "&cHashQRCode=" + hash;
  }
  return ComMarcaP(base) + entrada + cIdCSC + "|" + hash;
}

}  // namespace balcao
