#include "fiscal/xml/SignatureW.h"

namespace balcao {
namespace {

constexpr const char* kNamespaceDSig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kAlgoritmoC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kAlgoritmoRSASHA1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
constexpr const char* kAlgoritmoEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr const char* kAlgoritmoSHA1 = "http://www.w3.org/2000/09/xmldsig#sha1";

// The single-line elements are written as groups ending in "/": they take
// back the indentation step they would add and stay out of the alert chain.
constexpr const char* kTagsDeUmaLinha =
    "|CanonicalizationMethod|SignatureMethod|Transform Algorithm|DigestMethod|";

std::string Vazio(const char* nome, const char* algoritmo) {
  return std::string(nome) + " Algorithm=\"" + algoritmo + "\"/";
}

}  // namespace

TSignatureW::TSignatureW() {
  Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
  Gerador.IgnorarTagIdentacao = kTagsDeUmaLinha;
  Gerador.IgnorarTagNivel = kTagsDeUmaLinha;
}

bool TSignatureW::GerarXML(const TSignature& assinatura) {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();

  const std::string& URI = assinatura.URI;
  const std::string referencia = (!URI.empty() && URI[0] == '#') ? URI : "#NFe" + URI;

  Gerador.wGrupo(std::string("Signature xmlns=\"") + kNamespaceDSig + "\"", "XS01");
  Gerador.wGrupo("SignedInfo", "XS02");
  Gerador.wGrupo(Vazio("CanonicalizationMethod", kAlgoritmoC14N), "XS03");
  const std::string& metodo = assinatura.SignatureMethod;
  const std::string& digest = assinatura.DigestMethod;
  Gerador.wGrupo(Vazio("SignatureMethod", metodo.empty() ? kAlgoritmoRSASHA1 : metodo.c_str()),
                 "XS05");
  Gerador.wGrupo("Reference URI=\"" + referencia + "\"", "XS07");
  Gerador.wGrupo("Transforms", "XS10");
  Gerador.wGrupo(Vazio("Transform", kAlgoritmoEnveloped), "XS12");
  Gerador.wGrupo(Vazio("Transform", kAlgoritmoC14N), "XS13");
  Gerador.wGrupo("/Transforms");
  Gerador.wGrupo(Vazio("DigestMethod", digest.empty() ? kAlgoritmoSHA1 : digest.c_str()), "XS15");
  Gerador.wCampo(TTipoCampo::tcStr, "XS17", "DigestValue", 0, 999, 1, assinatura.DigestValue, "",
                 false);
  Gerador.wGrupo("/Reference");
  Gerador.wGrupo("/SignedInfo");
  Gerador.wCampo(TTipoCampo::tcStr, "XS18", "SignatureValue", 0, 999, 1, assinatura.SignatureValue,
                 "", false);
  Gerador.wGrupo("KeyInfo", "XS19");
  Gerador.wGrupo("X509Data", "XS20");
  Gerador.wCampo(TTipoCampo::tcStr, "XS21", "X509Certificate", 0, 999, 1,
                 assinatura.X509Certificate, "", false);
  Gerador.wGrupo("/X509Data");
  Gerador.wGrupo("/KeyInfo");
  Gerador.wGrupo("/Signature");

  return Gerador.ListaDeAlertas.empty();
}

bool TSignatureW::GerarXMLEm(const TSignature& assinatura, TGerador& destino) {
  Gerador.Opcoes.IdentarXML = destino.Opcoes.IdentarXML;
  // The signature's groups open with attributes (Signature xmlns, Reference
  // URI), so their end tags never take them off the chain of open groups:
  // left alone, the chain grew by both start tags with every generation and
  // made each later one slower. Each signature starts from an empty chain.
  Gerador.TagNivel.clear();
  const bool semAlertas = GerarXML(assinatura);
  destino.wTexto(Gerador.ArquivoFormatoXML);
  return semAlertas;
}

}  // namespace balcao
