/*
 * Wraps libxml2 for reading, navigating, serializing and schema-checking messages. LerXml turns
 * text into an owned document; the lookup helpers then hand out plain node pointers that belong to
 * that document and die with it, and accept a null node, so lookups can be chained without checks
 * in between. Validar ties the rest together: it finds the newest schema package on disk, loads
 * the schema once into a cache guarded by a mutex, and judges either the document or an adjusted
 * copy of it. Failures of parsing and validation come back as the first libxml2 message.
 */
#include "simulador/Xml.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <tuple>

namespace balcao::sim {

namespace {

using ParserCtxt = Handle<xmlParserCtxt, xmlFreeParserCtxt>;
using BufferXml = Handle<xmlBuffer, xmlBufferFree>;
using ParserEsquema = Handle<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>;
using ValidadorEsquema = Handle<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>;

// libxml2 ends its messages with a newline, which would otherwise break up the text they are put
// into.
std::string Aparar(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// Error callback for both schema parsing and validation; `destino` is the std::string registered
// with it. Once that string holds text, later errors are ignored, because they are often
// consequences of the first.
void GuardarPrimeiroErro(void* destino, xmlErrorPtr erro) {
  auto* texto = static_cast<std::string*>(destino);
  if (!texto->empty() || !erro || !erro->message) return;
  *texto = Aparar(erro->message);
}

bool TemLetra(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// The CNPJs under `no` that carry letters: CNPJ elements and the CNPJ
// inside a key.
void CNPJsComLetras(const xmlNode* no, std::vector<std::string>& cnpjs) {
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    const char* nome = reinterpret_cast<const char*>(no->name);
    if (std::strcmp(nome, "CNPJ") == 0) {
      if (std::string t = Texto(no); TemLetra(t)) cnpjs.push_back(t);
    } else if (std::strcmp(nome, "chNFe") == 0) {
      // A key alone (consultation, events): its CNPJ is positions 7 to 20.
      if (std::string t = Texto(no); t.size() == 44 && TemLetra(t))
        cnpjs.push_back(t.substr(6, 14));
    }
    // The descent covers the whole subtree, while the loop covers the siblings, so a call with the
    // root element reaches every element.
    CNPJsComLetras(no->children, cnpjs);
  }
}

// `texto` with every one of `cnpjs` written with its letters as zeros.
std::string LetrasComoDigitos(std::string texto, const std::vector<std::string>& cnpjs) {
  for (const std::string& cnpj : cnpjs) {
    std::string digitos = cnpj;
    for (char& c : digitos)
      if (c >= 'A' && c <= 'Z') c = '0';
    // The replacement has the same length, so positions stay right and the search can resume just
    // after it. With 12ABC34501DE35 the text receives 12000345010035, also where the CNPJ sits in
    // the middle of a longer key.
    for (auto i = texto.find(cnpj); i != std::string::npos; i = texto.find(cnpj, i + cnpj.size()))
      texto.replace(i, cnpj.size(), digitos);
  }
  return texto;
}

// Rewrites, under `no`, the texts and attribute values holding one of
// `cnpjs` (the CNPJ itself, the access key, Ids and QR-code parameters).
void TrocarLetrasDosCNPJs(xmlNode* no, const std::vector<std::string>& cnpjs) {
  for (; no; no = no->next) {
    if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
      const std::string antes = Texto(no);
      const std::string depois = LetrasComoDigitos(antes, cnpjs);
      if (depois != antes) xmlNodeSetContent(no, TextoXml(depois.c_str()));
    } else if (no->type == XML_ELEMENT_NODE) {
      for (xmlAttr* a = no->properties; a; a = a->next) {
        const std::string antes = Texto(reinterpret_cast<xmlNode*>(a));
        const std::string depois = LetrasComoDigitos(antes, cnpjs);
        if (depois != antes) xmlSetProp(no, a->name, TextoXml(depois.c_str()));
      }
      TrocarLetrasDosCNPJs(no->children, cnpjs);
    }
  }
}

}  // namespace

// Returns an empty handle for malformed input. `erro` may be null and is left untouched on
// success.
DocXml LerXml(std::string_view texto, std::string* erro) {
  ParserCtxt ctxt(xmlNewParserCtxt());
  if (!ctxt) throw std::bad_alloc();
  // No network, no entity substitution: a message never reaches outside.
  DocXml doc(xmlCtxtReadMemory(ctxt.get(), texto.data(), static_cast<int>(texto.size()), nullptr,
                               nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // The message lives in the parser context, so it is copied out before the context is released on
  // return.
  if ((!doc || !ctxt->wellFormed) && erro) {
    *erro = ctxt->lastError.message ? Aparar(ctxt->lastError.message) : "XML mal formado";
  }
  if (!ctxt->wellFormed) doc.reset();
  if (doc && !xmlDocGetRootElement(doc.get())) doc.reset();
  return doc;
}

// The deep copy leaves the original with its own document. xmlDocCopyNode also redeclares on the
// copy the namespaces it uses from ancestors left behind, so the new document stands on its own.
DocXml CopiarParaDocumento(const xmlNode* no) {
  DocXml doc(xmlNewDoc(TextoXml("1.0")));
  xmlNode* copia = xmlDocCopyNode(const_cast<xmlNode*>(no), doc.get(), 1);
  if (!copia) throw std::bad_alloc();
  xmlDocSetRootElement(doc.get(), copia);
  return doc;
}

// A null `ns` accepts any namespace. Otherwise the URI is compared, not the prefix, and an element
// without a namespace does not match.
bool NomeE(const xmlNode* no, std::string_view nome, const char* ns) {
  if (!no || no->type != XML_ELEMENT_NODE) return false;
  if (nome != reinterpret_cast<const char*>(no->name)) return false;
  if (!ns) return true;
  return no->ns && no->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(no->ns->href), ns) == 0;
}

xmlNode* Filho(const xmlNode* pai, std::string_view nome, const char* ns) {
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (NomeE(n, nome, ns)) return n;
  return nullptr;
}

std::vector<xmlNode*> Filhos(const xmlNode* pai, std::string_view nome, const char* ns) {
  std::vector<xmlNode*> r;
  if (!pai) return r;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (NomeE(n, nome, ns)) r.push_back(n);
  return r;
}

xmlNode* PrimeiroElemento(const xmlNode* pai) {
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return n;
  return nullptr;
}

// Descends one level per segment, taking the first match each time without trying later siblings.
// For "ide/cUF" it finds the child ide, then cUF below it; the last segment has no slash, which
// empties the path and ends the loop. An empty path gives back `pai` itself.
xmlNode* Caminho(const xmlNode* pai, std::string_view caminho) {
  const xmlNode* atual = pai;
  while (atual && !caminho.empty()) {
    const auto barra = caminho.find('/');
    atual = Filho(atual, caminho.substr(0, barra));
    caminho = barra == std::string_view::npos ? std::string_view{} : caminho.substr(barra + 1);
  }
  return const_cast<xmlNode*>(atual);
}

// Joins the text of all descendants, and works on attributes too when cast to a node. libxml2
// returns an allocated copy, hence the xmlFree.
std::string Texto(const xmlNode* no) {
  if (!no) return {};
  xmlChar* c = xmlNodeGetContent(no);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

std::string TextoDe(const xmlNode* pai, std::string_view caminho) {
  return Texto(Caminho(pai, caminho));
}

// An absent attribute and an empty one both give an empty string.
std::string Atributo(const xmlNode* no, const char* nome) {
  if (!no) return {};
  xmlChar* v = xmlGetProp(no, TextoXml(nome));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// Written without indentation, since added whitespace would become part of the content.
std::string Serializar(xmlNode* no) {
  BufferXml buf(xmlBufferCreate());
  xmlNodeDump(buf.get(), no->doc, no, 0, 0);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

// Quotes pass unchanged, so the result suits element content, not attribute values.
std::string Escapar(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// Picks the highest-ordered package folder that really contains `arquivo`. PL_009k_v1.30 becomes
// (9, "k", 1.3), which beats (9, "k", 1.2) but loses to (10, "", 0). With no match, or an
// unreadable folder, the path falls back to the file directly under FPasta.
std::string Esquemas::ArquivoDoEsquema(const std::string& arquivo) const {
  // Ordered by number, letter and the version after the last "_v".
  static const std::regex forma(R"(PL_([0-9]+)([a-z]?)(_.*)?)");
  static const std::regex versao(R"(_[vV]([0-9]+(\.[0-9]+)?)$)");
  using Ordem = std::tuple<int, std::string, double>;
  std::optional<std::pair<Ordem, std::string>> melhor;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(FPasta, ec), fim; !ec && it != fim;
       it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    std::smatch m;
    if (!std::regex_match(nome, m, forma) || !std::filesystem::exists(it->path() / arquivo))
      continue;
    // Needs a name of its own: the matches in `v` point into this string and are read below.
    const std::string resto = m[3].str();
    std::smatch v;
    const bool temVersao = std::regex_search(resto, v, versao);
    const Ordem ordem{std::stoi(m[1].str()), m[2].str(), temVersao ? std::stod(v[1].str()) : 0};
    if (!melhor || ordem > melhor->first) melhor.emplace(ordem, nome);
  }
  return melhor ? FPasta + "/" + melhor->second + "/" + arquivo : FPasta + "/" + arquivo;
}

// The lock is held through loading, so concurrent callers don't parse the same schema twice. The
// cache keeps ownership of the returned pointer. A schema that fails to load throws before being
// stored, so the next call tries again.
xmlSchema* Esquemas::Esquema(const std::string& arquivo) {
  std::lock_guard lock(FMutex);
  auto it = FCache.find(arquivo);
  if (it != FCache.end()) return it->second.get();
  const std::string caminho = ArquivoDoEsquema(arquivo);
  ParserEsquema parser(xmlSchemaNewParserCtxt(caminho.c_str()));
  std::string erro;
  xmlSchemaSetParserStructuredErrors(parser.get(), GuardarPrimeiroErro, &erro);
  EsquemaXml esquema(xmlSchemaParse(parser.get()));
  if (!esquema) throw std::runtime_error("Esquema " + caminho + " ilegível: " + erro);
  return FCache.emplace(arquivo, std::move(esquema)).first->second.get();
}

std::string Esquemas::Validar(xmlDoc* doc, const std::string& arquivo) {
  // The packages here predate the alphanumeric CNPJ (their patterns take
  // digits only) while the authority takes it: a document carrying one is
  // judged as a copy with those letters read as zeros, so everything else
  // in it still meets the schema.
  std::vector<std::string> cnpjs;
  CNPJsComLetras(xmlDocGetRootElement(doc), cnpjs);
  // Declared outside the block because `doc` may point into it until validation ends. The caller's
  // document is never altered, though an error message may quote the zeroed CNPJ.
  DocXml copia;
  if (!cnpjs.empty()) {
    copia.reset(xmlCopyDoc(doc, 1));
    TrocarLetrasDosCNPJs(xmlDocGetRootElement(copia.get()), cnpjs);
    doc = copia.get();
  }
  ValidadorEsquema validador(xmlSchemaNewValidCtxt(Esquema(arquivo)));
  std::string erro;
  xmlSchemaSetValidStructuredErrors(validador.get(), GuardarPrimeiroErro, &erro);
  const int r = xmlSchemaValidateDoc(validador.get(), doc);
  // An empty string means valid to the caller, so a failure that reported no message must still
  // return some text.
  if (r != 0 && erro.empty()) erro = "documento inválido";
  return r == 0 ? std::string{} : erro;
}

}  // namespace balcao::sim
