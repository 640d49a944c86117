#include "fiscal/component/AssinaturaGerada.h"

#include <openssl/evp.h>

#include <string_view>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "fiscal/security/OpenSSLUtil.h"

namespace balcao {
namespace {

// Base64 digest of the canonical infNFe of the generated text, by the
// signature's digest method (SHA-1 when it names none); empty when the text
// holds no infNFe.
std::string DigestDoInfNFe(const std::string& xml, const std::string& metodo) {
  GarantirLibXml2();
  XmlDocPtr doc = LerXml(xml);
  if (!doc || !AcharElemento(xmlDocGetRootElement(doc.get()), "infNFe")) return {};
  const std::string canonico = CanonC14n(doc.get(), "infNFe");
  const EVP_MD* md = EVP_sha1();
  if (metodo == AlgoritmosAssinatura(TSSLDgst::dgstSHA256).DigestMethod) md = EVP_sha256();
  if (metodo == AlgoritmosAssinatura(TSSLDgst::dgstSHA512).DigestMethod) md = EVP_sha512();
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(canonico.data(), canonico.size(), resumo, &tamanho, md, nullptr) != 1) return {};
  return EncodeBase64(std::string(reinterpret_cast<const char*>(resumo), tamanho));
}

// The text as written from the NFe start tag (which gives infNFe its
// namespace) to the end of infNFe; empty when the text has none.
std::string_view TrechoInfNFe(const std::string& xml) {
  const std::size_t inicio = xml.find("<NFe");
  const std::size_t fim = xml.find("</infNFe>");
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return {};
  return std::string_view(xml).substr(inicio, fim - inicio);
}

// The signature just made over `recemAssinado` is the one in the model, and
// the generated infNFe is the same bytes it signed.
bool MesmoInfNFeAssinado(const std::string& xml, const std::string& recemAssinado,
                         const TNFe& nfe) {
  if (recemAssinado.empty()) return false;
  const std::string_view assinado = TrechoInfNFe(recemAssinado);
  return !assinado.empty() && assinado == TrechoInfNFe(xml) &&
         LerTagXML(recemAssinado, "DigestValue") == Trim(nfe.signature.DigestValue);
}

}  // namespace

bool DescartarAssinaturaAlheia(TNFeW& escritor, const std::string& recemAssinado) {
  TNFe& nfe = *escritor.NFe;
  const std::string& xml = escritor.Gerador.ArquivoFormatoXML;
  const bool assinaturaEscrita =
      xml.find("<Signature") != std::string::npos && !Trim(nfe.signature.DigestValue).empty();
  const bool descartarAssinatura =
      assinaturaEscrita && !MesmoInfNFeAssinado(xml, recemAssinado, nfe) &&
      DigestDoInfNFe(xml, nfe.signature.DigestMethod) != Trim(nfe.signature.DigestValue);
  const std::string& qrCode = nfe.infNFeSupl.qrCode;
  const std::string chave = CaracteresDaChave(nfe.infNFe.ID);
  // An offline QR code carries the signature's digest: it goes with it.
  const bool offline = nfe.Ide.tpEmis == TTipoEmissao::teOffLine;
  const bool descartarQrCode =
      !qrCode.empty() && ((descartarAssinatura && offline) || chave.empty() ||
                          qrCode.find(chave) == std::string::npos);
  if (!descartarAssinatura && !descartarQrCode) return true;

  if (descartarAssinatura) nfe.signature.Clear();
  if (descartarQrCode) {
    nfe.infNFeSupl.qrCode.clear();
    nfe.infNFeSupl.urlChave.clear();
  }
  escritor.GerarXml();
  if (descartarAssinatura)
    escritor.Gerador.wAlerta("ZZ01", "Signature", "Assinatura",
                             "Assinatura de outro conteúdo descartada; assine o documento de novo");
  if (descartarQrCode)
    escritor.Gerador.wAlerta("ZX02", "qrCode", "QR-Code",
                             "QR-Code de outro documento descartado; assine o documento de novo");
  return false;
}

}  // namespace balcao
