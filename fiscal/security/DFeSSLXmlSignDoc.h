#pragma once
// libxml2 pieces shared by the XML-signing backends: parsing and
// serialising a document, finding the signature element, the canonical
// form of an element, and schema validation with parsed schemas kept in a
// process-wide cache.

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fiscal/model/RecursoC.h"

namespace balcao {

inline constexpr const char* kMsgParseXml = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";
inline constexpr const char* kMsgNoRaiz = "Erro: Falha ao localizar o nó Raiz";
inline constexpr const char* kMsgNoAssinatura = "Erro: Falha ao localizar o nó de Assinatura";

// Initialises the parser once per process.
void GarantirLibXml2();

using XmlDocPtr = RecursoC<xmlDoc, xmlFreeDoc>;
// libxml2 exposes its release function for strings only as a pointer
// variable, so it goes through this function.
inline void LiberarXml(void* p) {
  xmlFree(p);
}
// A string libxml2 allocated for us (xmlGetProp, xmlNodeGetContent, ...).
using XmlTexto = RecursoC<xmlChar, LiberarXml>;

// libxml2's last error of this thread as text ("message (linha N)"), reset
// on the way; empty when there was none. LerXml starts with none.
std::string ErroLibXml();

// Parses UTF-8 text; null when it is not well-formed. External entities
// and network access are never used: the text may come from outside.
XmlDocPtr LerXml(const std::string& texto);
// Serialises with the UTF-8 declaration; empty elements are written as
// start and end tags.
std::string SalvarXml(xmlDoc* doc);

// The signature element that belongs to the element named infElement:
// the last element child of its parent, the parent's following siblings,
// the root's last element child, the root's following siblings. Raises
// with the messages above. Empty SignatureNode/SelectionNamespaces mean
// "Signature" in the XML-DSig namespace. With obrigatorio false, a missing
// signature gives null instead of raising.
// One element (and everything inside it) as SalvarXml writes it within its
// document.
std::string SalvarNo(xmlNode* no);

// Whether SalvarXml, given the document parsed from this text, writes back
// these very bytes once its line breaks are taken out: the UTF-8
// declaration followed by one element in the form the serializer writes
// (double quotes, one space between attributes, namespace declarations
// first, no empty-element tags, only the escapes it makes itself, no
// prefixes, comments, processing instructions, CDATA or document type).
// Anything else gives false, even where it might come back the same; so
// true lets a signer put the signature into the text instead of writing
// the whole tree out again.
bool TextoNaFormaDoSerializador(const std::string& xml);

// Whether LerXml would read this text without a namespace error; no tree
// is built to find out.
bool BemFormadoSemArvore(const std::string& texto);

// CanonC14n's result for a well-formed text that TextoNaFormaDoSerializador
// accepts, worked out from the text itself without walking a tree: the
// element of this local name must appear once. Nothing when it does not.
std::optional<std::string> CanonicoDoTexto(const std::string& xml, const std::string& nomeLocal);

xmlNode* LibXmlFindSignatureNode(xmlDoc* doc, const std::string& infElement,
                                 const std::string& SignatureNode,
                                 const std::string& SelectionNamespaces, bool obrigatorio = true);
// The first element with this local name inside `no` (itself included).
xmlNode* AcharElemento(xmlNode* no, const std::string& nomeLocal);

// Canonical XML 1.0 without comments of every element with this local name
// (and everything inside it). Raises EDFeException on failure.
std::string CanonC14n(xmlDoc* doc, const std::string& nomeLocal);

// A parsed schema kept by the cache, with the document it came from when
// it was read as a document first.
class TSchemaCompilado {
 public:
  TSchemaCompilado(xmlSchemaPtr schema, XmlDocPtr documento = nullptr);
  xmlSchemaPtr Schema() const { return FSchema.get(); }

 private:
  // Declared first so that it goes last: the schema is freed before the
  // document it was built from.
  XmlDocPtr FDocumento;
  RecursoC<xmlSchema, xmlSchemaFree> FSchema;
};

// Builds a schema from a file; on failure returns null and sets the message.
using TCarregadorSchema =
    std::function<std::unique_ptr<TSchemaCompilado>(const std::string& arquivo, std::string& msg)>;

// The parsed schema of the file, parsed by `carregar` only when the cache
// has none for this path and modification time. Null (with msg) on failure;
// failures are not kept.
std::shared_ptr<const TSchemaCompilado> ObterSchema(const std::string& arquivo,
                                                    const TCarregadorSchema& carregar,
                                                    std::string& msg);
// Keeps a schema parser from printing; the caller reports its own text.
void SilenciarParserSchema(xmlSchemaParserCtxtPtr ctx);

// While alive, the library's messages on this thread go nowhere (the files
// a schema includes are read by parsers we do not configure).
class TSilencioLibXml2 {
 public:
  TSilencioLibXml2();
  ~TSilencioLibXml2();
  TSilencioLibXml2(const TSilencioLibXml2&) = delete;
  TSilencioLibXml2& operator=(const TSilencioLibXml2&) = delete;

 private:
  xmlGenericErrorFunc FGenerico;
  void* FContextoGenerico;
  xmlStructuredErrorFunc FEstruturado;
  void* FContextoEstruturado;
};

// The modification time of the file when the cache parsed the schema it
// holds for this path (no file-system access); none when it holds none.
std::optional<std::filesystem::file_time_type> ModificacaoDoSchemaEmCache(
    const std::string& arquivo);

// How many schemas the cache has parsed in this process (for tests and
// diagnostics).
std::size_t SchemasCarregados();

// Validates a parsed document. True when valid; otherwise false with the
// last reported error as code + " - " + text, or `msgIndefinida` when the
// library reported none. `msgContexto` is the message for a validation
// context that cannot be created.
[[nodiscard]] bool ValidarComSchema(xmlDoc* doc, const TSchemaCompilado& schema,
                                    const std::string& msgContexto,
                                    const std::string& msgIndefinida, std::string& MsgErro);

// What a backend says when a text fails schema validation for reasons
// other than the schema's rules: `malFormado` for a text that is not
// well-formed (followed by the parser's own words when `comCausa`), and the
// two messages ValidarComSchema takes.
struct TMensagensValidacao {
  std::string malFormado;
  bool comCausa = false;
  std::string contexto;
  std::string indefinida;
};

// Validates a text against the schema file (parsed by `carregar` and kept
// by the cache above). The text is checked while it is parsed, without
// building a tree, but is judged as if it had been parsed first and the
// tree validated: a text that is not well-formed gets `malFormado` even
// when the schema cannot be read; otherwise a schema that cannot be read
// gets the loader's message; then as ValidarComSchema.
[[nodiscard]] bool ValidarTexto(const std::string& texto, const std::string& arquivoSchema,
                                const TCarregadorSchema& carregar,
                                const TMensagensValidacao& mensagens, std::string& MsgErro);

}  // namespace balcao
