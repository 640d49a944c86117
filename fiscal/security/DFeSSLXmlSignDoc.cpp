#include "fiscal/security/DFeSSLXmlSignDoc.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/ErroComCausa.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"

namespace balcao {

namespace {

const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

std::string Texto(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Depth-first over `no` and the siblings after it.
xmlNode* AcharNaLista(xmlNode* no, const std::string& nome) {
  for (xmlNode* n = no; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Texto(n->name) == nome) return n;
    if (xmlNode* achado = AcharNaLista(n->children, nome)) return achado;
  }
  return nullptr;
}

bool EhAssinatura(const xmlNode* n, const std::string& nome, const std::string& ns) {
  return n && n->type == XML_ELEMENT_NODE && Texto(n->name) == nome && n->ns &&
         Texto(n->ns->href) == ns;
}

// A namespace given as a declaration (xmlns:ds="...") counts by its value.
std::string NamespaceDaSelecao(const std::string& SelectionNamespaces) {
  if (SelectionNamespaces.empty()) return kDSigNamespace;
  const std::size_t abre = SelectionNamespaces.find('"');
  if (abre == std::string::npos) return SelectionNamespaces;
  const std::size_t fecha = SelectionNamespaces.find('"', abre + 1);
  if (fecha == std::string::npos) return SelectionNamespaces;
  return SelectionNamespaces.substr(abre + 1, fecha - abre - 1);
}

// Swallows the errors of a schema parser: the caller reports its own text.
void IgnorarErro(void*, xmlErrorPtr) {}
void IgnorarGenerico(void*, const char*, ...) {}

struct UltimoErro {
  bool registrado = false;
  int codigo = 0;
  std::string texto;
};

void GuardarErro(void* destino, xmlErrorPtr erro) {
  if (!destino || !erro) return;
  auto* u = static_cast<UltimoErro*>(destino);
  u->registrado = true;
  u->codigo = erro->code;
  u->texto = Trim(Texto(reinterpret_cast<const xmlChar*>(erro->message)));
}

struct EntradaCache {
  std::filesystem::file_time_type modificado;
  std::shared_ptr<const TSchemaCompilado> schema;
};

std::mutex& TravaCache() {
  static std::mutex trava;
  return trava;
}

std::map<std::string, EntradaCache>& Cache() {
  static std::map<std::string, EntradaCache> cache;
  return cache;
}

// The cache's key of a path: its absolute, normal form. For an absolute
// path it is worked out once (a relative one depends on the working folder
// of the moment).
std::string ChaveDoArquivo(const std::string& arquivo) {
  static std::map<std::string, std::string> chaves;
  const auto it = chaves.find(arquivo);
  if (it != chaves.end()) return it->second;
  std::error_code ec;
  std::filesystem::path caminho(arquivo);
  std::string chave = std::filesystem::absolute(caminho, ec).lexically_normal().string();
  if (caminho.is_absolute()) chaves.emplace(arquivo, chave);
  return chave;
}

std::size_t& Carregados() {
  static std::size_t n = 0;
  return n;
}

}  // namespace

xmlNode* AcharElemento(xmlNode* no, const std::string& nomeLocal) {
  if (!no) return nullptr;
  if (no->type == XML_ELEMENT_NODE && Texto(no->name) == nomeLocal) return no;
  return AcharNaLista(no->children, nomeLocal);
}

void GarantirLibXml2() {
  static std::once_flag feito;
  std::call_once(feito, [] { xmlInitParser(); });
}

std::string ErroLibXml() {
  const xmlError* erro = xmlGetLastError();
  std::string texto;
  if (erro && erro->message) {
    texto = Trim(erro->message);
    if (erro->line > 0) texto += " (linha " + std::to_string(erro->line) + ")";
  }
  xmlResetLastError();
  return texto;
}

XmlDocPtr LerXml(const std::string& texto) {
  GarantirLibXml2();
  xmlResetLastError();
  return XmlDocPtr(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

namespace {

// Writes with the serializer's options of both (UTF-8, empty elements as
// start and end tags) what `escrever` hands it.
template <typename Escrever>
std::string Salvar(const Escrever& escrever) {
  const RecursoC<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
  if (!buffer) return {};
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_EMPTY);
  if (ctx) {
    escrever(ctx);
    xmlSaveClose(ctx);
  }
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace

std::string SalvarXml(xmlDoc* doc) {
  return Salvar([doc](xmlSaveCtxtPtr ctx) { xmlSaveDoc(ctx, doc); });
}

std::string SalvarNo(xmlNode* no) {
  if (!no) return {};
  return Salvar([no](xmlSaveCtxtPtr ctx) { xmlSaveTree(ctx, no); });
}

namespace {

// The escapes the serializer writes: in text, for & < >; in attribute
// values, for " too. Whatever else follows a & (&apos;, a character
// reference) would come back written another way.
bool EscapeDoSerializador(const std::string& xml, std::size_t p, bool atributo) {
  static const char* const comuns[] = {"&amp;", "&lt;", "&gt;"};
  for (const char* e : comuns)
    if (xml.compare(p, std::strlen(e), e) == 0) return true;
  return atributo && xml.compare(p, 6, "&quot;") == 0;
}

// A name as it may stand in the text: no prefix, none of the characters
// that end a name or start markup.
bool NomeSimples(std::string_view nome) {
  return !nome.empty() && nome.find_first_of(":<>/=\"'& \t\r\n") == std::string_view::npos;
}

// The characters of a text that need a second look.
constexpr std::array<bool, 256> kAtencaoNoTexto = [] {
  std::array<bool, 256> t{};
  for (const unsigned char c : {'<', '>', '&', '\r'}) t[c] = true;
  return t;
}();

}  // namespace

bool TextoNaFormaDoSerializador(const std::string& xml) {
  const std::string_view declaracao = kDeclaracaoUTF8;
  if (xml.compare(0, declaracao.size(), declaracao) != 0) return false;
  const std::size_t n = xml.size();
  std::size_t i = declaracao.size();
  int profundidade = 0;
  bool raizFechada = false;
  while (i < n) {
    if (raizFechada) return false;  // anything after the root element
    if (xml[i] != '<') {
      // Text, inside the root only; > is written escaped and a carriage
      // return as a character reference.
      if (profundidade == 0) return false;
      while (i < n && !kAtencaoNoTexto[static_cast<unsigned char>(xml[i])]) ++i;
      if (i == n || xml[i] == '<') continue;
      if (xml[i] != '&' || !EscapeDoSerializador(xml, i, false)) return false;
      ++i;
      continue;
    }
    if (i + 1 >= n) return false;
    if (xml[i + 1] == '/') {
      const std::size_t fim = xml.find('>', i + 2);
      if (fim == std::string::npos ||
          !NomeSimples(std::string_view(xml).substr(i + 2, fim - i - 2)))
        return false;
      i = fim + 1;
      if (--profundidade < 0) return false;
      raizFechada = profundidade == 0;
      continue;
    }
    // A start tag: <name( attr="value")*>, namespace declarations first.
    std::size_t p = xml.find_first_of(" >", i + 1);
    if (p == std::string::npos || !NomeSimples(std::string_view(xml).substr(i + 1, p - i - 1)))
      return false;
    bool atributoComum = false;
    while (xml[p] == ' ') {
      const std::size_t igual = xml.find('=', p + 1);
      if (igual == std::string::npos || igual + 1 >= n || xml[igual + 1] != '"') return false;
      const std::string_view nome = std::string_view(xml).substr(p + 1, igual - p - 1);
      const bool nsPadrao = nome == "xmlns";
      const bool nsComPrefixo = nome.starts_with("xmlns:");
      const bool declaracaoNs = nsPadrao || nsComPrefixo;
      if (!nsPadrao && !NomeSimples(nsComPrefixo ? nome.substr(6) : nome)) return false;
      if (declaracaoNs && atributoComum) return false;
      atributoComum = atributoComum || !declaracaoNs;
      const std::size_t abre = igual + 2;
      const std::size_t fecha = xml.find('"', abre);
      if (fecha == std::string::npos) return false;
      // A namespace is written back as read, unescaped; an attribute value
      // with spaces at its ends or doubled may be normalised by the parser.
      const std::string_view valor = std::string_view(xml).substr(abre, fecha - abre);
      if (nsComPrefixo && valor.empty()) return false;
      // Bindings of the reserved prefixes or namespaces are dropped by the
      // parser (with a namespace error): they would not be written back.
      if (declaracaoNs && (nome == "xmlns:xml" || nome == "xmlns:xmlns" ||
                           valor == "http://www.w3.org/XML/1998/namespace" ||
                           valor == "http://www.w3.org/2000/xmlns/"))
        return false;
      if (!valor.empty() && (valor.front() == ' ' || valor.back() == ' ')) return false;
      if (valor.find("  ") != std::string_view::npos) return false;
      if (valor.find_first_of("<>\t\r\n") != std::string_view::npos) return false;
      for (std::size_t e = valor.find('&'); e != std::string_view::npos;
           e = valor.find('&', e + 1)) {
        if (declaracaoNs || !EscapeDoSerializador(xml, abre + e, true)) return false;
      }
      p = fecha + 1;
      if (p >= n) return false;
    }
    if (xml[p] != '>') return false;
    i = p + 1;
    ++profundidade;
  }
  return raizFechada;
}

namespace {

// A start tag of a text in the serializer's form: its name and attributes
// as written (namespace declarations among them), values still escaped.
struct TTagDeAbertura {
  std::string_view nome;
  std::vector<std::pair<std::string_view, std::string_view>> atributos;
  std::size_t fim = 0;  // just past the '>'
};

TTagDeAbertura LerTagDeAbertura(std::string_view xml, std::size_t inicio) {
  TTagDeAbertura tag;
  std::size_t p = xml.find_first_of(" >", inicio + 1);
  tag.nome = xml.substr(inicio + 1, p - inicio - 1);
  while (xml[p] == ' ') {
    const std::size_t igual = xml.find('=', p + 1);
    const std::size_t fecha = xml.find('"', igual + 2);
    tag.atributos.emplace_back(xml.substr(p + 1, igual - p - 1),
                               xml.substr(igual + 2, fecha - igual - 2));
    p = fecha + 1;
  }
  tag.fim = p + 1;
  return tag;
}

// The prefix a namespace declaration binds ("" for the default one);
// nothing for an ordinary attribute.
std::optional<std::string_view> PrefixoDeclarado(std::string_view atributo) {
  if (atributo == "xmlns") return std::string_view();
  if (atributo.starts_with("xmlns:")) return atributo.substr(6);
  return std::nullopt;
}

// The namespaces in scope, by prefix, with the value each has.
using TNamespaces = std::map<std::string_view, std::string_view>;

}  // namespace

bool BemFormadoSemArvore(const std::string& texto) {
  GarantirLibXml2();
  // As LerXml parses: the same options, so the same faults.
  const RecursoC<xmlParserCtxt, xmlFreeParserCtxt> leitor(
      xmlCreateMemoryParserCtxt(texto.data(), static_cast<int>(texto.size())));
  bool bemFormado = false;
  if (leitor) {
    xmlCtxtUseOptions(leitor.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    *leitor->sax = xmlSAXHandler{};
    leitor->sax->initialized = XML_SAX2_MAGIC;
    xmlParseDocument(leitor.get());
    bemFormado = leitor->wellFormed != 0 && leitor->nsWellFormed != 0;
    if (leitor->myDoc) {
      xmlFreeDoc(leitor->myDoc);
      leitor->myDoc = nullptr;
    }
  }
  xmlResetLastError();
  return bemFormado;
}

std::optional<std::string> CanonicoDoTexto(const std::string& xml, const std::string& nomeLocal) {
  const std::string_view texto = xml;
  const std::string nome = NomeLocal(nomeLocal);
  // Its start tag, once in the text.
  auto proxima = [&](std::size_t desde) {
    for (std::size_t p = texto.find("<" + nome, desde); p != std::string_view::npos;
         p = texto.find("<" + nome, p + 1)) {
      const char depois = p + 1 + nome.size() < texto.size() ? texto[p + 1 + nome.size()] : '\0';
      if (depois == ' ' || depois == '>') return p;
    }
    return std::string_view::npos;
  };
  const std::size_t inicio = proxima(0);
  if (inicio == std::string_view::npos || proxima(inicio + 1) != std::string_view::npos)
    return std::nullopt;

  // The namespaces its ancestors declare: the open elements before it.
  std::vector<TNamespaces> escopos{TNamespaces{}};
  for (std::size_t p = texto.find('<', std::strlen(kDeclaracaoUTF8)); p < inicio;
       p = texto.find('<', p + 1)) {
    if (texto[p + 1] == '/') {
      escopos.pop_back();
      continue;
    }
    const TTagDeAbertura tag = LerTagDeAbertura(texto, p);
    TNamespaces ns = escopos.back();
    for (const auto& [atributo, valor] : tag.atributos)
      if (const auto prefixo = PrefixoDeclarado(atributo)) ns[*prefixo] = valor;
    escopos.push_back(std::move(ns));
    p = tag.fim - 1;
  }

  // From its start tag to its end tag: text is written as the canonical
  // form writes it already; each start tag gets the namespaces not yet
  // rendered (all in scope at the first one) and its attributes sorted,
  // with > unescaped in their values.
  const std::string fechamento = "</" + nome + ">";
  const std::size_t fim = texto.find(fechamento, inicio);
  if (fim == std::string_view::npos) return std::nullopt;
  std::string canonico;
  canonico.reserve(fim - inicio + fechamento.size() + 256);
  // What is in scope in the text, and what the canonical form has rendered.
  // An element that declares no namespace renders none below the first
  // one, and leaves both as they were.
  std::vector<std::pair<TNamespaces, TNamespaces>> pilha{{escopos.back(), TNamespaces{{"", ""}}}};
  std::vector<bool> empilhou;
  std::size_t p = inicio;
  while (p < fim) {
    if (texto[p] != '<') {
      const std::size_t q = std::min(texto.find('<', p), fim);
      canonico.append(texto.substr(p, q - p));
      p = q;
      continue;
    }
    if (texto[p + 1] == '/') {
      const std::size_t q = texto.find('>', p) + 1;
      canonico.append(texto.substr(p, q - p));
      if (empilhou.back()) pilha.pop_back();
      empilhou.pop_back();
      p = q;
      continue;
    }
    const TTagDeAbertura tag = LerTagDeAbertura(texto, p);
    std::vector<std::pair<std::string_view, std::string_view>> atributos;
    bool declara = false;
    for (const auto& [atributo, valor] : tag.atributos) {
      if (PrefixoDeclarado(atributo))
        declara = true;
      else
        atributos.emplace_back(atributo, valor);
    }
    canonico += '<';
    canonico.append(tag.nome);
    empilhou.push_back(declara || empilhou.empty());
    if (empilhou.back()) {
      auto [emEscopo, renderizados] = pilha.back();
      for (const auto& [atributo, valor] : tag.atributos)
        if (const auto prefixo = PrefixoDeclarado(atributo)) emEscopo[*prefixo] = valor;
      // Namespaces sorted by prefix (the default one first): those whose
      // value differs from what the nearest rendered ancestor gave.
      for (const auto& [prefixo, valor] : emEscopo) {
        const auto r = renderizados.find(prefixo);
        const std::string_view anterior = r == renderizados.end() ? std::string_view() : r->second;
        if (r != renderizados.end() && anterior == valor) continue;
        if (r == renderizados.end() && valor.empty()) continue;
        canonico += prefixo.empty() ? " xmlns" : " xmlns:";
        canonico.append(prefixo);
        canonico += "=\"";
        canonico.append(valor);
        canonico += '"';
        renderizados[prefixo] = valor;
      }
      pilha.emplace_back(std::move(emEscopo), std::move(renderizados));
    }
    std::sort(atributos.begin(), atributos.end());
    for (std::size_t i = 0; i + 1 < atributos.size(); ++i)
      if (atributos[i].first == atributos[i + 1].first) return std::nullopt;
    for (const auto& [atributo, valor] : atributos) {
      canonico += ' ';
      canonico.append(atributo);
      canonico += "=\"";
      for (std::size_t v = 0; v < valor.size();) {
        if (valor.compare(v, 4, "&gt;") == 0) {
          canonico += '>';
          v += 4;
        } else {
          canonico += valor[v++];
        }
      }
      canonico += '"';
    }
    canonico += '>';
    p = tag.fim;
  }
  canonico += fechamento;
  return canonico;
}

xmlNode* LibXmlFindSignatureNode(xmlDoc* doc, const std::string& infElement,
                                 const std::string& SignatureNode,
                                 const std::string& SelectionNamespaces, bool obrigatorio) {
  xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!raiz) throw EDFeException(kMsgNoRaiz);
  const std::string nome = SignatureNode.empty() ? "Signature" : NomeLocal(SignatureNode);
  const std::string ns = NamespaceDaSelecao(SelectionNamespaces);

  xmlNode* pai = raiz;
  if (!infElement.empty()) {
    xmlNode* assinado = AcharElemento(raiz, NomeLocal(infElement));
    if (!assinado) throw EDFeException(kMsgNoRaiz);
    if (assinado->parent && assinado->parent->type == XML_ELEMENT_NODE) pai = assinado->parent;
  }

  auto procurar = [&](xmlNode* base) -> xmlNode* {
    xmlNode* ultimo = xmlLastElementChild(base);
    if (EhAssinatura(ultimo, nome, ns)) return ultimo;
    for (xmlNode* n = xmlNextElementSibling(base); n; n = xmlNextElementSibling(n)) {
      if (EhAssinatura(n, nome, ns)) return n;
    }
    return nullptr;
  };
  if (xmlNode* achado = procurar(pai)) return achado;
  if (xmlNode* achado = procurar(raiz)) return achado;
  if (!obrigatorio) return nullptr;
  throw EDFeException(kMsgNoAssinatura);
}

std::string CanonC14n(xmlDoc* doc, const std::string& nomeLocal) {
  // The document subset is every node, attribute and namespace node with an
  // ancestor-or-self element of this local name. Deciding that by walking
  // up from each node costs the depth of the tree; handing libxml2 the same
  // subset as an XPath node set makes it search the whole set for every
  // node, which costs more than the RSA signature itself.
  const std::string nome = NomeLocal(nomeLocal);
  if (!doc || !AcharElemento(xmlDocGetRootElement(doc), nome)) {
    throw EDFeException("Nenhum elemento encontrado");
  }
  const RecursoC<xmlOutputBuffer, xmlOutputBufferClose> saida(xmlAllocOutputBuffer(nullptr));
  if (!saida) throw EDFeException("Erro ao aplicar transformação C14N");
  auto visivel = [](void* dados, xmlNodePtr no, xmlNodePtr pai) -> int {
    const auto* alvo = static_cast<const xmlChar*>(dados);
    // A namespace node (xmlNs) has no parent link of its own: its element
    // comes as `pai`.
    const xmlNode* n = (no && no->type != XML_NAMESPACE_DECL) ? no : pai;
    for (; n; n = n->parent) {
      if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, alvo)) return 1;
    }
    return 0;
  };
  const int r = xmlC14NExecute(doc, visivel, const_cast<xmlChar*>(X(nome.c_str())), XML_C14N_1_0,
                               nullptr, 0, saida.get());
  std::string canonico;
  if (r >= 0) {
    canonico.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida.get())),
                    xmlOutputBufferGetSize(saida.get()));
  }
  if (r < 0) throw EDFeException("Erro ao aplicar transformação C14N");
  return canonico;
}

TSchemaCompilado::TSchemaCompilado(xmlSchemaPtr schema, XmlDocPtr documento)
    : FDocumento(std::move(documento)), FSchema(schema) {}

std::shared_ptr<const TSchemaCompilado> ObterSchema(const std::string& arquivo,
                                                    const TCarregadorSchema& carregar,
                                                    std::string& msg) {
  GarantirLibXml2();
  // The file's time is read at every call: a schema package changed on disk
  // is parsed again at the next validation.
  std::error_code ec;
  const auto modificado = std::filesystem::last_write_time(arquivo, ec);

  std::lock_guard<std::mutex> trava(TravaCache());
  const std::string chave = ChaveDoArquivo(arquivo);
  auto& cache = Cache();
  auto it = cache.find(chave);
  if (it != cache.end() && !ec && it->second.modificado == modificado) return it->second.schema;

  std::unique_ptr<TSchemaCompilado> novo = carregar(arquivo, msg);
  if (!novo) return nullptr;
  ++Carregados();
  std::shared_ptr<const TSchemaCompilado> pronto(std::move(novo));
  if (!ec) cache[chave] = EntradaCache{modificado, pronto};
  return pronto;
}

std::optional<std::filesystem::file_time_type> ModificacaoDoSchemaEmCache(
    const std::string& arquivo) {
  std::lock_guard<std::mutex> trava(TravaCache());
  const auto it = Cache().find(ChaveDoArquivo(arquivo));
  if (it == Cache().end()) return std::nullopt;
  return it->second.modificado;
}

std::size_t SchemasCarregados() {
  std::lock_guard<std::mutex> trava(TravaCache());
  return Carregados();
}

namespace {

std::string MensagemDoErro(const UltimoErro& ultimo, const std::string& msgIndefinida) {
  return ultimo.registrado ? std::to_string(ultimo.codigo) + " - " + ultimo.texto : msgIndefinida;
}

enum class TPassada { Valido, Invalido, MalFormado, PelaArvore };

// Parses the text with its events going to the schema check alone, so no
// tree is built. PelaArvore where this would judge otherwise than the
// check of a parsed tree: a document type (its entities reach the check
// as references, which it takes differently) and a prefix without a
// namespace (the tree names the element with the prefix, the events
// without).
// The elements open in a parse (names from the parser's dictionary).
using TAbertos = std::vector<std::pair<const xmlChar*, const xmlChar*>>;

void AbrirElemento(void* dados, const xmlChar* nome, const xmlChar*, const xmlChar* uri, int,
                   const xmlChar**, int, int, const xmlChar**) {
  static_cast<TAbertos*>(dados)->emplace_back(nome, uri);
}

void FecharElemento(void* dados, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* abertos = static_cast<TAbertos*>(dados);
  if (!abertos->empty()) abertos->pop_back();
}

TPassada ValidarAoLer(const std::string& texto, xmlSchemaValidCtxt* validacao, std::string& causa) {
  if (texto.find("<!DOCTYPE") != std::string::npos) return TPassada::PelaArvore;
  GarantirLibXml2();
  xmlResetLastError();
  // As LerXml parses: the same options, so the same faults and messages.
  const RecursoC<xmlParserCtxt, xmlFreeParserCtxt> leitor(
      xmlCreateMemoryParserCtxt(texto.data(), static_cast<int>(texto.size())));
  if (!leitor) {
    causa = ErroLibXml();
    return TPassada::MalFormado;
  }
  xmlCtxtUseOptions(leitor.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Our own events only keep the open elements; nothing builds a tree.
  TAbertos abertos;
  *leitor->sax = xmlSAXHandler{};
  leitor->sax->initialized = XML_SAX2_MAGIC;
  leitor->sax->startElementNs = &AbrirElemento;
  leitor->sax->endElementNs = &FecharElemento;
  void* const dadosDoLeitor = leitor->userData;
  leitor->userData = &abertos;
  xmlSchemaSAXPlugPtr encaixe = xmlSchemaSAXPlug(validacao, &leitor->sax, &leitor->userData);
  if (!encaixe) {
    leitor->userData = dadosDoLeitor;
    return TPassada::PelaArvore;
  }
  xmlParseDocument(leitor.get());
  const bool bemFormado = leitor->wellFormed != 0;
  if (!bemFormado) {
    // The parser stopped inside these elements: they are closed for the
    // schema check, which otherwise keeps memory of theirs it never frees.
    // Its messages for them come after the parser's, which is the cause.
    causa = ErroLibXml();
    for (auto e = abertos.rbegin(); e != abertos.rend(); ++e)
      leitor->sax->endElementNs(leitor->userData, e->first, nullptr, e->second);
  }
  xmlSchemaSAXUnplug(encaixe);
  leitor->userData = dadosDoLeitor;
  if (leitor->myDoc) {
    xmlFreeDoc(leitor->myDoc);
    leitor->myDoc = nullptr;
  }
  if (!bemFormado) return TPassada::MalFormado;
  if (!leitor->nsWellFormed) return TPassada::PelaArvore;
  return xmlSchemaIsValid(validacao) == 1 ? TPassada::Valido : TPassada::Invalido;
}

std::string MensagemMalFormado(const TMensagensValidacao& mensagens, const std::string& causa) {
  return mensagens.comCausa ? ComCausa(mensagens.malFormado, causa) : mensagens.malFormado;
}

}  // namespace

bool ValidarComSchema(xmlDoc* doc, const TSchemaCompilado& schema, const std::string& msgContexto,
                      const std::string& msgIndefinida, std::string& MsgErro) {
  const RecursoC<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> ctx(
      xmlSchemaNewValidCtxt(schema.Schema()));
  if (!ctx) {
    MsgErro = msgContexto;
    return false;
  }
  UltimoErro ultimo;
  xmlSchemaSetValidStructuredErrors(ctx.get(), &GuardarErro, &ultimo);
  if (xmlSchemaValidateDoc(ctx.get(), doc) == 0) {
    MsgErro.clear();
    return true;
  }
  MsgErro = MensagemDoErro(ultimo, msgIndefinida);
  return false;
}

bool ValidarTexto(const std::string& texto, const std::string& arquivoSchema,
                  const TCarregadorSchema& carregar, const TMensagensValidacao& mensagens,
                  std::string& MsgErro) {
  auto pelaArvore = [&](const TSchemaCompilado* schema) {
    XmlDocPtr doc = LerXml(texto);
    if (!doc || !xmlDocGetRootElement(doc.get())) {
      MsgErro = MensagemMalFormado(mensagens, ErroLibXml());
      return false;
    }
    if (!schema) return false;  // MsgErro holds the loader's message
    return ValidarComSchema(doc.get(), *schema, mensagens.contexto, mensagens.indefinida, MsgErro);
  };
  const auto schema = ObterSchema(arquivoSchema, carregar, MsgErro);
  if (!schema) return pelaArvore(nullptr);

  const RecursoC<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validacao(
      xmlSchemaNewValidCtxt(schema->Schema()));
  if (!validacao) return pelaArvore(schema.get());
  UltimoErro ultimo;
  xmlSchemaSetValidStructuredErrors(validacao.get(), &GuardarErro, &ultimo);
  std::string causa;
  switch (ValidarAoLer(texto, validacao.get(), causa)) {
    case TPassada::Valido:
      MsgErro.clear();
      return true;
    case TPassada::Invalido:
      MsgErro = MensagemDoErro(ultimo, mensagens.indefinida);
      return false;
    case TPassada::MalFormado:
      MsgErro = MensagemMalFormado(mensagens, causa);
      return false;
    case TPassada::PelaArvore:
      break;
  }
  return pelaArvore(schema.get());
}

// Used by the loaders of both backends to keep the schema parser quiet.
void SilenciarParserSchema(xmlSchemaParserCtxtPtr ctx) {
  if (ctx) xmlSchemaSetParserStructuredErrors(ctx, &IgnorarErro, nullptr);
}

TSilencioLibXml2::TSilencioLibXml2()
    : FGenerico(xmlGenericError),
      FContextoGenerico(xmlGenericErrorContext),
      FEstruturado(xmlStructuredError),
      FContextoEstruturado(xmlStructuredErrorContext) {
  xmlSetGenericErrorFunc(nullptr, &IgnorarGenerico);
  xmlSetStructuredErrorFunc(nullptr, &IgnorarErro);
}

TSilencioLibXml2::~TSilencioLibXml2() {
  xmlSetGenericErrorFunc(FContextoGenerico, FGenerico);
  xmlSetStructuredErrorFunc(FContextoEstruturado, FEstruturado);
}

}  // namespace balcao
