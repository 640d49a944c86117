/*
 * Reads XML text by group and field. A text is wrapped in a synthetic root, parsed by libxml2 and
 * kept as a tree beside the text, so later reads walk nodes instead of searching strings. The
 * order of use is load, extract, read: CarregarArquivo fills Arquivo, rExtrai picks an element out
 * of the level above and leaves it in Grupo, and rCampo, rValor and rAtributo look inside Grupo.
 * Groups share ownership of the tree they point into. Malformed text raises an error, while a
 * missing group or field comes back empty or zero.
 */
#include "fiscal/xml/Leitor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/RecursoC.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

// A parsed text: the document owns a synthetic root element that holds the
// text as its content, so fragments with several elements parse as well.
struct TArvoreLeitor {
  // Owns the nodes: raiz and the node pointers kept elsewhere are valid only while this document
  // lives, which is why they travel with a shared_ptr to the tree.
  RecursoC<xmlDoc, xmlFreeDoc> doc;
  xmlNodePtr raiz = nullptr;
};

namespace {

constexpr const char* kRaizSintetica = "balcao-texto";

const std::string& TextoVazio() {
  static const std::string vazio;
  return vazio;
}

// ---------------------------------------------------------------------------
// Parsing

void IniciarLibxml() {
  static std::once_flag uma;
  std::call_once(uma, [] { xmlInitParser(); });
}

bool EhBranco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without a byte-order mark and without its XML declaration; the
// declared encoding is not needed: the reader's texts are UTF-8 (a text
// that is not valid UTF-8 is read as Windows-1252).
std::string PrepararTexto(const std::string& texto) {
  std::string t = EhUTF8Valido(texto) ? texto : CP1252ToUTF8(texto);
  std::size_t i = 0;
  if (t.starts_with("\xEF\xBB\xBF")) i = 3;
  while (i < t.size() && EhBranco(t[i])) ++i;
  // The declaration must go because it would no longer stand at the start once the text is
  // wrapped, and XML allows it nowhere else. The blank after the name keeps <?xml-stylesheet from
  // being taken for it; a declaration without its end is left for the parser to refuse.
  if (t.compare(i, 5, "<?xml") == 0 && i + 5 < t.size() && EhBranco(t[i + 5])) {
    const std::size_t fim = t.find("?>", i);
    if (fim != std::string::npos) i = fim + 2;
  }
  return t.substr(i);
}

// Returns a well-formed tree or throws. The search for <!DOCTYPE and <!ENTITY runs on the plain
// text before parsing, so these words inside a comment or CDATA section are refused as well.
std::shared_ptr<const TArvoreLeitor> Analisar(const std::string& texto) {
  IniciarLibxml();
  if (texto.size() > TLeitor::kTamanhoMaximo)
    throw EDFeException("XML maior que o tamanho máximo aceito");
  const std::string corpo = PrepararTexto(texto);
  if (corpo.find("<!DOCTYPE") != std::string::npos || corpo.find("<!ENTITY") != std::string::npos)
    throw EDFeException("XML mal formado: declarações de tipo de documento (DTD) não são aceitas");
  const std::string envelope =
      std::string("<") + kRaizSintetica + ">" + corpo + "</" + kRaizSintetica + ">";

  const RecursoC<xmlParserCtxt, xmlFreeParserCtxt> ctx(xmlNewParserCtxt());
  if (!ctx) throw std::bad_alloc();
  // NOCDATA turns CDATA sections into text nodes, NONET forbids network access, and the other two
  // keep libxml2 from printing messages, since the error is taken from the context below.
  const int opcoes = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  auto arvore = std::make_shared<TArvoreLeitor>();
  arvore->doc.reset(xmlCtxtReadMemory(ctx.get(), envelope.data(), static_cast<int>(envelope.size()),
                                      nullptr, "UTF-8", opcoes));
  if (!arvore->doc || !ctx->wellFormed) {
    std::string motivo = "texto não é XML";
    int linha = 0;
    if (const xmlError* erro = xmlCtxtGetLastError(ctx.get()); erro && erro->message) {
      motivo = Trim(erro->message);
      linha = erro->line;
    }
    throw EDFeException("XML mal formado: " + motivo +
                        (linha > 0 ? " (linha " + std::to_string(linha) + ")" : ""));
  }
  arvore->raiz = xmlDocGetRootElement(arvore->doc.get());
  return arvore;
}

// ---------------------------------------------------------------------------
// Walking the tree

xmlNodePtr ComoNo(const void* no) {
  return static_cast<xmlNodePtr>(const_cast<void*>(no));
}

const char* Nome(xmlNodePtr n) {
  return reinterpret_cast<const char*>(n->name);
}

bool EhElemento(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE;
}

// The node after n in document order inside the subtree of `limite`;
// with `descer` false the subtree of n itself is skipped.
xmlNodePtr Proximo(xmlNodePtr n, xmlNodePtr limite, bool descer) {
  // In <a><b><c/></b><d/></a> with a as the limit, the walk goes a, b, c, d and ends; with descer
  // false at b it goes straight to d. Climbing stops at limite, so its own siblings are not
  // reached.
  if (descer && n->children && EhElemento(n)) return n->children;
  while (n && n != limite) {
    if (n->next) return n->next;
    n = n->parent;
  }
  return nullptr;
}

bool MesmoNomeSemCaixa(const char* a, const std::string& b) {
  const std::size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A namespace declaration counts too, although libxml2 keeps it in nsDef, apart from the
// attributes.
bool TemAtributos(xmlNodePtr n) {
  return n->properties != nullptr || n->nsDef != nullptr;
}

std::string ValorAtributo(xmlAttrPtr a) {
  std::string v;
  for (xmlNodePtr t = a->children; t; t = t->next)
    if (t->content) v += reinterpret_cast<const char*>(t->content);
  return v;
}

xmlAttrPtr AtributoChamado(xmlNodePtr n, const std::string& nome) {
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    if (nome == reinterpret_cast<const char*>(a->name)) return a;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Canonical text

void Escapar(const char* s, bool atributo, std::string& saida) {
  for (; *s; ++s) {
    switch (*s) {
      case '&':
        saida += "&amp;";
        break;
      case '<':
        saida += "&lt;";
        break;
      case '>':
        saida += "&gt;";
        break;
      case '"':
        if (atributo)
          saida += "&quot;";
        else
          saida += '"';
        break;
      default:
        saida += *s;
    }
  }
}

// The namespace the element declares for itself, if any.
const xmlNs* NamespaceDeclarado(xmlNodePtr n) {
  // Only declarations made on this very element are searched, so a namespace inherited from an
  // ancestor is not repeated on each child.
  if (!n->ns) return nullptr;
  for (const xmlNs* d = n->nsDef; d; d = d->next) {
    const bool mesmoPrefixo = (d->prefix == nullptr && n->ns->prefix == nullptr) ||
                              (d->prefix && n->ns->prefix &&
                               std::strcmp(reinterpret_cast<const char*>(d->prefix),
                                           reinterpret_cast<const char*>(n->ns->prefix)) == 0);
    if (mesmoPrefixo && d->href) return d;
  }
  return nullptr;
}

void Serializar(xmlNodePtr n, std::string& saida);

void SerializarFilhos(xmlNodePtr n, std::string& saida) {
  for (xmlNodePtr f = n->children; f; f = f->next) Serializar(f, saida);
}

// Writes one fixed form whatever the spelling of the source: prefixes are dropped, CDATA becomes
// escaped text, comments and processing instructions vanish, and both <a></a> and <a/> come out as
// <a/>. It recurses through SerializarFilhos, one step per nesting level.
void Serializar(xmlNodePtr n, std::string& saida) {
  switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      if (n->content) Escapar(reinterpret_cast<const char*>(n->content), false, saida);
      return;
    case XML_ELEMENT_NODE:
      break;
    default:
      return;  // comments, processing instructions
  }
  saida += '<';
  saida += Nome(n);
  if (const xmlNs* ns = NamespaceDeclarado(n)) {
    saida += " xmlns=\"";
    Escapar(reinterpret_cast<const char*>(ns->href), true, saida);
    saida += '"';
  }
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    saida += ' ';
    saida += reinterpret_cast<const char*>(a->name);
    saida += "=\"";
    Escapar(ValorAtributo(a).c_str(), true, saida);
    saida += '"';
  }
  if (!n->children) {
    saida += "/>";
    return;
  }
  saida += '>';
  SerializarFilhos(n, saida);
  saida += "</";
  saida += Nome(n);
  saida += '>';
}

std::string TextoCanonico(xmlNodePtr n) {
  std::string s;
  Serializar(n, s);
  return s;
}

// Whether the element holds only text (no element among its children).
bool SoTexto(xmlNodePtr n) {
  for (xmlNodePtr f = n->children; f; f = f->next)
    if (EhElemento(f)) return false;
  return true;
}

std::string TextoDecodificado(xmlNodePtr n) {
  std::string s;
  for (xmlNodePtr f = n->children; f; f = f->next)
    if ((f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE) && f->content)
      s += reinterpret_cast<const char*>(f->content);
  return s;
}

// ---------------------------------------------------------------------------
// Conversions

[[noreturn]] void ErroDataHora(const std::string& TAG, const std::string& texto) {
  throw EConvertError("Tag <" + TAG + "> com data ou hora inválida: " + texto);
}

[[noreturn]] void ErroNumero(const std::string& TAG, const std::string& texto) {
  throw EConvertError("Tag <" + TAG + "> com número inválido: " + texto);
}

// Digits at 1-based positions [de, de + n) as a number, or a conversion error.
int Digitos(const std::string& texto, std::size_t de, std::size_t n, const std::string& TAG) {
  // For 2024-03-05, de = 6 and n = 2 read indexes 5 and 6, the text 03, as 3. The length test
  // comes first so that no index passes the end.
  if (texto.size() < de - 1 + n) ErroDataHora(TAG, texto);
  int v = 0;
  for (std::size_t i = de - 1; i < de - 1 + n; ++i) {
    if (!CharIsNum(texto[i])) ErroDataHora(TAG, texto);
    v = v * 10 + (texto[i] - '0');
  }
  return v;
}

double Data(int ano, int mes, int dia, const std::string& TAG, const std::string& texto) {
  TDateTime r = 0;
  if (!TryEncodeDate(ano, mes, dia, r)) ErroDataHora(TAG, texto);
  return r;
}

double Hora(int h, int n, int s, const std::string& TAG, const std::string& texto) {
  TDateTime r = 0;
  if (!TryEncodeTime(h, n, s, 0, r)) ErroDataHora(TAG, texto);
  return r;
}

// A decimal as the layout writes it: an optional minus sign, digits and
// at most one "." or "," followed by digits. The separator is given back
// as ".".
bool DecimalBemFormado(const std::string& t, std::string& normal) {
  normal.clear();
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') normal += t[i++];
  std::size_t inteiros = 0, decimais = 0;
  bool separador = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (CharIsNum(c)) {
      (separador ? decimais : inteiros) += 1;
      normal += c;
    } else if ((c == '.' || c == ',') && !separador) {
      separador = true;
      normal += '.';
    } else {
      return false;
    }
  }
  // Digits are required on both sides of a separator: 1,5 passes as 1.5, while .5 and 1. and a
  // lone minus do not. 1.234,56 has already failed in the loop at its second separator.
  return inteiros > 0 && (!separador || decimais > 0);
}

// File bytes to UTF-8 text by their byte-order mark; without one, valid
// UTF-8 stays as it is and anything else is read as Windows-1252.
std::string BytesParaTexto(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return UTF16ParaUTF8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return UTF16ParaUTF8(bytes.substr(2), true);
  if (EhUTF8Valido(bytes)) return bytes;
  return CP1252ToUTF8(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// TTextoLeitor

TTextoLeitor::TTextoLeitor(std::string texto)
    : texto_(std::make_shared<const std::string>(std::move(texto))) {}

const std::string& TTextoLeitor::Texto() const {
  return texto_ ? *texto_ : TextoVazio();
}

const void* TLeitor::No(const TTextoLeitor& t, std::shared_ptr<const TArvoreLeitor>& arvore) {
  // Parses on first use and stores the result in t itself, though t is const, so two threads must
  // not make the first call on the same object at once.
  if (!t.arvore_) {
    t.arvore_ = Analisar(t.Texto());
    t.no_ = t.arvore_->raiz;
  }
  arvore = t.arvore_;
  return t.no_;
}

struct TLeitor::Continuacao {
  // What rExtrai last found at one level, enough to tell whether the next request can go on from
  // there. Holding the tree keeps pai and achado valid even after Arquivo is replaced.
  std::shared_ptr<const TArvoreLeitor> arvore;
  const void* pai = nullptr;
  std::string tag;
  int item = 0;
  xmlNodePtr achado = nullptr;
};

// Slot 0 is the whole text and slots 1 to 10 are the extraction levels, each with its own
// continuation; a level outside that range throws from at().
TLeitor::TLeitor() : Nivel(11), FContinuacao(11) {}
TLeitor::~TLeitor() = default;
TLeitor::TLeitor(const TLeitor&) = default;
TLeitor& TLeitor::operator=(const TLeitor&) = default;
TLeitor::TLeitor(TLeitor&&) noexcept = default;
TLeitor& TLeitor::operator=(TLeitor&&) noexcept = default;

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
  // Arquivo is emptied when loading fails, so that the previous text is not read as if it were the
  // new one.
  if (!arquivo) {
    Arquivo = std::string();
    return false;
  }
  return CarregarArquivo(arquivo);
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::string bytes;
  char bloco[65536];
  // A short last block makes read fail, so gcount decides whether bytes are left to append.
  // Checking the size after each block stops an oversized stream at most one block past the limit.
  while (Stream.read(bloco, sizeof bloco) || Stream.gcount() > 0) {
    bytes.append(bloco, static_cast<std::size_t>(Stream.gcount()));
    if (bytes.size() > kTamanhoMaximo) {
      Arquivo = std::string();
      throw EDFeException("O arquivo passa do tamanho máximo aceito (" +
                          std::to_string(kTamanhoMaximo / (1024 * 1024)) + " MB)");
    }
  }
  if (Stream.bad()) {
    Arquivo = std::string();
    return false;
  }
  // Grupo and the levels still hold groups of the earlier text until rExtrai runs again, so
  // extraction must come before the first field is read.
  Arquivo = BytesParaTexto(bytes);
  return true;
}

// Finds the item-th element matching TagInicio, counted from 1, inside the element at nivel - 1,
// and leaves it both at nivel and in Grupo. Levels must be extracted from the top down, since each
// searches what the slot above holds now. The end-tag argument is not used: the tree knows where
// an element ends. When nothing matches, the result and Grupo are empty, which can end a loop over
// items.
std::string TLeitor::rExtrai(int nivel, const std::string& TagInicioArg, const std::string&,
                             int item) {
  const std::string TagInicio = Trim(TagInicioArg);
  Nivel.at(0) = Arquivo;
  const TTextoLeitor& pai = Nivel.at(static_cast<std::size_t>(nivel - 1));
  TTextoLeitor& destino = Nivel.at(static_cast<std::size_t>(nivel));
  Continuacao& cont = FContinuacao.at(static_cast<std::size_t>(nivel));

  // "name" or "name attr=value" (the value between quotes).
  std::string nome = TagInicio, atributo, valor;
  // det nItem="2" is split into the name det, the attribute nItem and the value 2. With a blank
  // but no equals sign, only the name counts.
  if (const std::size_t b = TagInicio.find(' '); b != std::string::npos) {
    nome = TagInicio.substr(0, b);
    const std::string resto = Trim(TagInicio.substr(b + 1));
    const std::size_t igual = resto.find('=');
    if (igual != std::string::npos) {
      atributo = Trim(resto.substr(0, igual));
      valor = Trim(resto.substr(igual + 1));
      if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
          valor.back() == valor.front())
        valor = valor.substr(1, valor.size() - 2);
    }
  }
  auto confere = [&](xmlNodePtr n) {
    if (!EhElemento(n) || nome != Nome(n)) return false;
    if (atributo.empty()) return true;
    const xmlAttrPtr a = AtributoChamado(n, atributo);
    return a && ValorAtributo(a) == valor;
  };

  xmlNodePtr achado = nullptr;
  std::shared_ptr<const TArvoreLeitor> arvore;
  if (!pai.empty() && !nome.empty() && item >= 1) {
    // Arquivo keeps its parsed form so that the next extraction reuses it.
    if (nivel == 1) {
      // pai refers to slot 0 and so sees the parsed copy. Without it each call would build a new
      // tree, and the continuation, which compares tree pointers, would not match.
      No(Arquivo, arvore);
      Nivel.at(0) = Arquivo;
    }
    xmlNodePtr raiz = ComoNo(No(pai, arvore));
    int contados = 0;
    xmlNodePtr n = raiz;
    bool descer = true;
    // Spares a loop over the items from walking from the start each time. For the same tree,
    // parent and tag, a repeated item is returned at once and the next one goes on behind the
    // last: asking for 3 after 2 starts with contados = 2, so the next match is the third.
    if (cont.arvore == arvore && cont.pai == raiz && cont.tag == TagInicio && cont.achado &&
        (cont.item == item || cont.item + 1 == item)) {
      if (cont.item == item) {
        achado = cont.achado;
        n = nullptr;
      } else {
        contados = cont.item;
        n = Proximo(cont.achado, raiz, false);
      }
    }
    for (; n && !achado; n = Proximo(n, raiz, descer)) {
      descer = true;
      // The walk begins at the parent element, which is tested as well; only the synthetic root is
      // passed over.
      if (n != arvore->raiz && confere(n)) {
        if (++contados == item) achado = n;
        descer = false;  // an element of the same name inside one is not counted
      }
    }
    if (achado) cont = Continuacao{arvore, raiz, TagInicio, item, achado};
  }

  std::string resultado;
  if (achado) {
    resultado = TextoCanonico(achado);
    destino = TTextoLeitor(resultado);
    destino.arvore_ = arvore;
    destino.no_ = achado;
  } else {
    destino = TTextoLeitor();
  }
  Grupo = destino;
  return resultado;
}

namespace {

// The element TAG of the group for rCampo, or nullptr.
xmlNodePtr CampoDoGrupo(xmlNodePtr raiz, const TArvoreLeitor& arvore, const std::string& TAG,
                        const std::string& parada) {
  // Walks in document order, so parada cuts off all that comes after its start, not only its own
  // content. Names are compared without regard to case, and a TAG element with attributes or a
  // namespace declaration is passed over.
  for (xmlNodePtr n = raiz; n; n = Proximo(n, raiz, true)) {
    if (!EhElemento(n) || n == arvore.raiz) continue;
    if (!parada.empty() && MesmoNomeSemCaixa(Nome(n), parada)) return nullptr;
    if (MesmoNomeSemCaixa(Nome(n), TAG) && !TemAtributos(n)) return n;
  }
  return nullptr;
}

}  // namespace

// Finds the element through CampoDoGrupo and converts its content by Tipo. A missing element and
// an empty one give the same result, an empty text for tcStr and tcEsp and 0 for the rest, so a
// caller cannot tell them apart. Content that does not fit the type raises an error naming the
// tag.
ValorCampo TLeitor::rCampo(TTipoCampo Tipo, const std::string& TAGArg,
                           const std::string& TAGparada) {
  const std::string TAG = Trim(TAGArg);
  xmlNodePtr no = nullptr;
  if (!Grupo.empty()) {
    std::shared_ptr<const TArvoreLeitor> arvore;
    const xmlNodePtr raiz = ComoNo(No(Grupo, arvore));
    no = CampoDoGrupo(raiz, *arvore, TAG, Trim(TAGparada));
  }
  std::string conteudo;
  if (no) {
    // Plain text is taken decoded from the nodes. The other branch serializes the content again,
    // so an ampersand reaches tcEsp as &amp; and child elements come along as markup.
    if (Tipo == TTipoCampo::tcStr && SoTexto(no)) {
      const std::string texto = Trim(TextoDecodificado(no));
      if (!texto.empty()) return texto;
    } else {
      std::string interno;
      SerializarFilhos(no, interno);
      conteudo = Trim(interno);
    }
  }

  if (conteudo.empty()) {
    if (Tipo == TTipoCampo::tcStr || Tipo == TTipoCampo::tcEsp) return std::string();
    return 0;
  }

  switch (Tipo) {
    case TTipoCampo::tcStr:
      return ReverterFiltroTextoXML(conteudo);
    case TTipoCampo::tcEsp:
      return conteudo;
    case TTipoCampo::tcInt: {
      if (conteudo.size() > 18 || !StrIsNumber(conteudo)) ErroNumero(TAG, conteudo);
      return LerInteiro<long long>(conteudo).value();
    }
    case TTipoCampo::tcDat:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 6, 2, TAG),
                  Digitos(conteudo, 9, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatHor:
      // 2024-03-05T14:30:00 is read by position: the separators are not looked at, and whatever
      // follows character 19, such as a time-zone offset, does not enter the value.
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 6, 2, TAG),
                  Digitos(conteudo, 9, 2, TAG), TAG, conteudo) +
             Hora(Digitos(conteudo, 12, 2, TAG), Digitos(conteudo, 15, 2, TAG),
                  Digitos(conteudo, 18, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcHor:
      return Hora(Digitos(conteudo, 1, 2, TAG), Digitos(conteudo, 4, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatCFe:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 5, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcHorCFe:
      return Hora(Digitos(conteudo, 1, 2, TAG), Digitos(conteudo, 3, 2, TAG),
                  Digitos(conteudo, 5, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatVcto:
      // The day comes first, as in 05/03/2024, so the year starts at position 7.
      return Data(Digitos(conteudo, 7, 4, TAG), Digitos(conteudo, 4, 2, TAG),
                  Digitos(conteudo, 1, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatHorCFe:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 5, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo) +
             Hora(Digitos(conteudo, 9, 2, TAG), Digitos(conteudo, 11, 2, TAG),
                  Digitos(conteudo, 13, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDe2:
    case TTipoCampo::tcDe3:
    case TTipoCampo::tcDe4:
    case TTipoCampo::tcDe6:
    case TTipoCampo::tcDe10: {
      std::string normal;
      if (!DecimalBemFormado(conteudo, normal) || normal.size() > 40) ErroNumero(TAG, conteudo);
      return StringToFloat(normal);
    }
    case TTipoCampo::tcBoolStr:
    case TTipoCampo::tcStrOrig:
    case TTipoCampo::tcNumStr:
      break;
  }
  throw EDFeException("Tag <" + TAG + "> com conteúdo inválido. " + conteudo);
}

// Takes the text through tcEsp instead of a decimal type, so the amount never becomes a double.
// Decimals beyond the four that Currency holds are rounded half to even: 0.00005 becomes 0 and
// 0.00015 becomes 0.0002.
Currency TLeitor::rValor(const std::string& TAGArg, const std::string& TAGparada) {
  const std::string TAG = Trim(TAGArg);
  const std::string conteudo = rCampo(TTipoCampo::tcEsp, TAG, TAGparada).AsString();
  if (conteudo.empty()) return Currency();
  std::string normal;
  if (!DecimalBemFormado(conteudo, normal)) ErroNumero(TAG, conteudo);
  try {
    return Currency::FromString(normal, Arredondamento::MeioParaPar);
  } catch (const std::exception&) {
    throw EConvertError("Tag <" + TAG + "> com valor fora da faixa: " + conteudo);
  }
}

// A CNPJ anywhere in the searched part wins over a CPF, even one that comes earlier, so TAGparada
// must end the search before the block of another holder.
std::string TLeitor::rCampoCNPJCPF(const std::string& TAGparada) {
  std::string numero = rCampo(TTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
  if (numero.empty()) numero = rCampo(TTipoCampo::tcStr, "CPF", TAGparada).AsString();
  return numero;
}

// Reads an attribute from the group element or one below it, matching names by exact case, unlike
// rCampo. With a tag, the first element of that name settles the answer even when it lacks the
// attribute; without one, the search goes on to the first element that has it. The attribute name
// may end in an equals sign.
ValorCampo TLeitor::rAtributo(const std::string& AtributoArg, const std::string& TagArg) {
  const std::string Tag = Trim(TagArg);
  std::string atributo = Trim(AtributoArg);
  if (!atributo.empty() && atributo.back() == '=')
    atributo = TrimRight(atributo.substr(0, atributo.size() - 1));
  if (atributo.empty() || Grupo.empty()) return std::string();
  std::shared_ptr<const TArvoreLeitor> arvore;
  const xmlNodePtr raiz = ComoNo(No(Grupo, arvore));
  for (xmlNodePtr n = raiz; n; n = Proximo(n, raiz, true)) {
    if (!EhElemento(n) || n == arvore->raiz) continue;
    if (!Tag.empty()) {
      if (Tag != Nome(n)) continue;
      const xmlAttrPtr a = AtributoChamado(n, atributo);
      return a ? ValorAtributo(a) : std::string();
    }
    if (const xmlAttrPtr a = AtributoChamado(n, atributo)) return ValorAtributo(a);
  }
  return std::string();
}

int TLeitor::PosLast(const std::string& sub, const std::string& texto) const {
  // The qualified name reaches the free function; a plain PosLast would call this method again
  // without end.
  return balcao::PosLast(sub, texto);
}

// Writes the children of the synthetic root, so the wrapper does not show and a text with several
// top-level elements keeps them all. Two texts that differ only in the XML declaration, or in
// <a></a> against <a/>, give the same result. Malformed text throws from Analisar.
std::string TextoCanonicoXml(const std::string& xml) {
  const auto arvore = Analisar(xml);
  std::string s;
  SerializarFilhos(arvore->raiz, s);
  return s;
}

}  // namespace balcao
