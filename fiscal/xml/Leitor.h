#pragma once
// The XML reader: the text is parsed once by libxml2 (no DTD, no external
// entity, no network) and groups are cut out of the parsed tree level by
// level; the content of one element at a time is converted by type.
//
// Every group handed back is the canonical text of its element: comments
// and processing instructions removed, CDATA sections and character
// references resolved (then "&", "<" and ">" escaped again), namespace
// prefixes removed (an element that declares its own namespace carries it
// as xmlns="..."), attributes written name="value" with one blank before
// each, an element without content written <name/>.

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/model/Currency.h"
#include "fiscal/xml/ValorCampo.h"

namespace balcao {

struct TArvoreLeitor;

// A text of the reader. It reads like a std::string; when the reader cut it
// out of a parsed document it also remembers the element it came from, so
// reading it again neither parses nor searches the text again, and copying
// it copies no text.
class TTextoLeitor {
 public:
  TTextoLeitor() = default;
  TTextoLeitor(std::string texto);
  TTextoLeitor(const char* texto) : TTextoLeitor(std::string(texto ? texto : "")) {}
  TTextoLeitor& operator=(std::string texto) { return *this = TTextoLeitor(std::move(texto)); }
  TTextoLeitor& operator=(const char* texto) { return *this = TTextoLeitor(texto); }

  const std::string& Texto() const;
  operator const std::string&() const { return Texto(); }

  bool empty() const { return Texto().empty(); }
  std::size_t size() const { return Texto().size(); }
  const char* c_str() const { return Texto().c_str(); }
  std::size_t find(const std::string& s, std::size_t pos = 0) const { return Texto().find(s, pos); }
  std::size_t rfind(const std::string& s, std::size_t pos = std::string::npos) const {
    return Texto().rfind(s, pos);
  }
  std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const {
    return Texto().substr(pos, n);
  }

  friend bool operator==(const TTextoLeitor& a, const TTextoLeitor& b) {
    return a.Texto() == b.Texto();
  }
  friend bool operator==(const TTextoLeitor& a, const std::string& b) { return a.Texto() == b; }
  friend bool operator==(const TTextoLeitor& a, const char* b) { return a.Texto() == b; }
  friend std::string operator+(const std::string& a, const TTextoLeitor& b) {
    return a + b.Texto();
  }
  friend std::string operator+(const TTextoLeitor& a, const std::string& b) {
    return a.Texto() + b;
  }
  friend std::ostream& operator<<(std::ostream& o, const TTextoLeitor& t) { return o << t.Texto(); }

 private:
  friend class TLeitor;
  std::shared_ptr<const std::string> texto_;
  // The parsed document and the element this text is the canonical form of
  // (the document itself for a whole text); filled on first reading.
  mutable std::shared_ptr<const TArvoreLeitor> arvore_;
  mutable const void* no_ = nullptr;
};

class TLeitor {
 public:
  TLeitor();
  ~TLeitor();
  TLeitor(const TLeitor&);
  TLeitor& operator=(const TLeitor&);
  TLeitor(TLeitor&&) noexcept;
  TLeitor& operator=(TLeitor&&) noexcept;

  // Largest text the reader accepts (bytes).
  static constexpr std::size_t kTamanhoMaximo = 64u * 1024u * 1024u;

  TTextoLeitor Arquivo;
  TTextoLeitor Grupo;
  // Index 0 is Arquivo (set on every extraction); index n holds the last
  // group extracted at level n, up to 10.
  std::vector<TTextoLeitor> Nivel;

  // Loads a file into Arquivo as UTF-8 text: a byte-order mark decides the
  // encoding; without one, valid UTF-8 is taken as it is and anything else
  // as Windows-1252. False (and Arquivo emptied) when it cannot be read;
  // EDFeException when it is larger than kTamanhoMaximo (reading stops
  // there, so a device that never ends is not read to the end).
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // The item-th element TagInicio (in document order, the element itself
  // included) inside the group of level nivel - 1; stored in Nivel[nivel]
  // and Grupo. Empty (and Grupo emptied) when there is none. TagInicio may
  // carry one attribute that must match, as in `det nItem="2"`; TagFim is
  // accepted for compatibility (an element ends where it ends). Reading the
  // items 1, 2, 3, ... in turn costs one pass over the group. nivel runs
  // from 1 to 10. Throws EDFeException when the text is not well-formed XML.
  std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "",
                      int item = 1);
  // The content of element TAG (a start tag without attributes, any letter
  // case) of Grupo, converted by type. An element whose start comes after
  // the start tag of TAGparada counts as absent. Throws EDFeException for
  // the types that cannot be read and EConvertError, naming the tag, for a
  // malformed date, time or number.
  ValorCampo rCampo(TTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "");
  // A decimal element read exactly into money (four decimals, half to
  // even from the text as written); 0 when absent. EConvertError naming
  // the tag for a malformed number or one out of the money range.
  Currency rValor(const std::string& TAG, const std::string& TAGparada = "");
  // CNPJ, or CPF when CNPJ is absent or empty.
  std::string rCampoCNPJCPF(const std::string& TAGparada = "");
  // The value of Atributo (such as "Id=" or "versao") of the first element
  // Tag inside Grupo (without Tag: of the first element carrying it); empty
  // text when there is none.
  ValorCampo rAtributo(const std::string& Atributo, const std::string& Tag = "");
  // 1-based position of the last occurrence of sub, 0 when none.
  int PosLast(const std::string& sub, const std::string& texto) const;

 private:
  // The parsed element of a text (the text parsed now when it was not).
  static const void* No(const TTextoLeitor& t, std::shared_ptr<const TArvoreLeitor>& arvore);
  struct Continuacao;
  std::vector<Continuacao> FContinuacao;  // per level: the last item found
};

// The canonical text of an XML text (see above), or EDFeException when it
// is not well-formed.
std::string TextoCanonicoXml(const std::string& xml);

}  // namespace balcao
