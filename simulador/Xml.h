#pragma once
// The simulator's own XML helpers over libxml2: reading a text, cutting an
// element out into a document of its own (as the authority judges every
// document alone), walking children by name, escaping, and validating with
// the authority's XSD package, each schema parsed once.

#include <libxml/tree.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "simulador/Recursos.h"

namespace balcao::sim {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsDsig = "http://www.w3.org/2000/09/xmldsig#";

// A C string as libxml2 takes names and values.
inline const xmlChar* TextoXml(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

// Parses a text; on failure returns null and fills `erro` with the parser's reason.
DocXml LerXml(std::string_view texto, std::string* erro = nullptr);

// A document of its own holding a deep copy of `no`; namespaces declared
// above `no` that it uses are declared on the copy's root.
DocXml CopiarParaDocumento(const xmlNode* no);

bool NomeE(const xmlNode* no, std::string_view nome, const char* ns = kNsNFe);
// First element child named `nome` in namespace `ns`, or null.
xmlNode* Filho(const xmlNode* pai, std::string_view nome, const char* ns = kNsNFe);
std::vector<xmlNode*> Filhos(const xmlNode* pai, std::string_view nome, const char* ns = kNsNFe);
xmlNode* PrimeiroElemento(const xmlNode* pai);
// Follows a path such as "ide/cUF" of NF-e elements; null when a step is missing.
xmlNode* Caminho(const xmlNode* pai, std::string_view caminho);
std::string Texto(const xmlNode* no);
// Text of Caminho(pai, caminho), empty when missing.
std::string TextoDe(const xmlNode* pai, std::string_view caminho);
std::string Atributo(const xmlNode* no, const char* nome);

// The element's XML text as it stands in its document.
std::string Serializar(xmlNode* no);
// Text content escaped (&, < and >).
std::string Escapar(std::string_view texto);

// The XSD package, each file parsed on first use and kept. Like the
// authority, it judges with the newest layout it has: a file is taken from
// the newest package folder ("PL_<number><letter>..._v<version>") inside the
// folder that holds it, else from the folder itself.
class Esquemas {
 public:
  explicit Esquemas(std::string pasta) : FPasta(std::move(pasta)) {}
  const std::string& Pasta() const { return FPasta; }
  // Empty when `doc` is valid under `arquivo`; otherwise the validator's
  // first reason. Throws when the schema file itself cannot be read.
  std::string Validar(xmlDoc* doc, const std::string& arquivo);

 private:
  xmlSchema* Esquema(const std::string& arquivo);
  std::string ArquivoDoEsquema(const std::string& arquivo) const;
  std::string FPasta;
  std::mutex FMutex;
  std::map<std::string, EsquemaXml> FCache;
};

}  // namespace balcao::sim
