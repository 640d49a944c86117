/*
 * Reads the TrueType tables of a Qt font, measures and writes text as glyph numbers, and builds
 * the reduced font programs a PDF embeds. DaFonte gives the face for a family and weight, read
 * once by Ler and then kept. Largura and Mostrar walk the text with the same advances and kerning,
 * so the measured width is the one drawn. Mostrar also gathers the glyphs it used, and Subconjunto
 * turns that set into a font through Montar. Glyph numbers stay the same from the original face to
 * the embedded one, which lets the text be written before its subset exists.
 */
#include "fiscal/danfe/FonteTrueType.h"

#include <QFont>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "fiscal/danfe/EscritorPDF.h"

namespace balcao {
namespace {

// Reads a big-endian number. The other readers go through this check, and Ler turns the exception
// into a refusal of the font.
std::uint16_t U16(const std::string& t, std::size_t i) {
  if (i + 2 > t.size()) throw std::out_of_range("tabela TrueType curta");
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[i]) << 8) |
                                    static_cast<unsigned char>(t[i + 1]));
}
std::int16_t S16(const std::string& t, std::size_t i) {
  return static_cast<std::int16_t>(U16(t, i));
}
std::uint32_t U32(const std::string& t, std::size_t i) {
  return (static_cast<std::uint32_t>(U16(t, i)) << 16) | U16(t, i + 2);
}
// Overwrites in place without a bounds check. The table offsets written this way lie within what
// Ler has already read from head, maxp and hhea.
void PorU16(std::string& t, std::size_t i, std::uint32_t v) {
  t[i] = static_cast<char>((v >> 8) & 0xFFU);
  t[i + 1] = static_cast<char>(v & 0xFFU);
}
void PorU32(std::string& t, std::size_t i, std::uint32_t v) {
  PorU16(t, i, v >> 16);
  PorU16(t, i + 2, v & 0xFFFFU);
}
void MaisU16(std::string& t, std::uint32_t v) {
  t += static_cast<char>((v >> 8) & 0xFFU);
  t += static_cast<char>(v & 0xFFU);
}
void MaisU32(std::string& t, std::uint32_t v) {
  MaisU16(t, v >> 16);
  MaisU16(t, v & 0xFFFFU);
}

// Sum of big-endian 32-bit words, wrapping at 32 bits. A short tail counts as if padded with
// zeros, so the padding added later does not change it: 01 02 03 04 05 gives 01020304 + 05000000 =
// 06020304 in hexadecimal.
std::uint32_t SomaTabela(const std::string& t) {
  std::uint32_t soma = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t palavra = 0;
    for (std::size_t k = 0; k < 4; ++k)
      palavra = (palavra << 8) | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0U);
    soma += palavra;
  }
  return soma;
}

// The characters every receipt may use: Latin-1 and the punctuation and
// letters Windows-1252 adds to it.
const std::vector<char32_t>& CaracteresUsuais() {
  static const std::vector<char32_t> lista = [] {
    std::vector<char32_t> l;
    // The control characters from 0x7F to 0x9F are left out between these two ranges.
    for (char32_t c = 0x20; c < 0x7F; ++c) l.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) l.push_back(c);
    for (char32_t c : {0x152,  0x153,  0x160,  0x161,  0x178,  0x17D,  0x17E,  0x192,  0x2C6,
                       0x2DC,  0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
                       0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122})
      l.push_back(c);
    return l;
  }();
  return lista;
}

// Character to glyph pairs of a cmap table: its Unicode subtable in
// format 12 (the whole range) or 4 (the basic plane).
std::vector<std::pair<char32_t, std::uint16_t>> LerCmap(const std::string& cmap) {
  std::vector<std::pair<char32_t, std::uint16_t>> pares;
  const std::uint16_t n = U16(cmap, 2);
  // Zero means not found: offset 0 is the table's own header, so no subtable starts there.
  std::size_t formato4 = 0;
  std::size_t formato12 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = 4 + i * 8;
    const std::uint16_t plataforma = U16(cmap, r);
    const std::uint16_t codificacao = U16(cmap, r + 2);
    const std::size_t desvio = U32(cmap, r + 4);
    // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 covers the basic plane and 10
    // the whole range.
    const bool unicode =
        plataforma == 0 || (plataforma == 3 && (codificacao == 1 || codificacao == 10));
    if (!unicode) continue;
    const std::uint16_t formato = U16(cmap, desvio);
    if (formato == 12 && formato12 == 0) formato12 = desvio;
    if (formato == 4 && formato4 == 0) formato4 = desvio;
  }
  // Format 12 wins when both exist, since format 4 cannot hold characters above U+FFFF.
  if (formato12 != 0) {
    const std::uint32_t grupos = U32(cmap, formato12 + 12);
    for (std::uint32_t g = 0; g < grupos; ++g) {
      const std::size_t p = formato12 + 16 + std::size_t{g} * 12;
      const std::uint32_t inicio = U32(cmap, p);
      const std::uint32_t fim = U32(cmap, p + 4);
      const std::uint32_t glifo = U32(cmap, p + 8);
      // Each group maps a run of characters to a run of glyphs: with 0x41 starting at glyph 36,
      // 0x43 gets 38. The limit at 0x10FFFF also keeps `c` from wrapping round when a damaged
      // group ends at 0xFFFFFFFF.
      for (std::uint32_t c = inicio; c <= fim && c <= 0x10FFFF; ++c)
        pares.emplace_back(c, static_cast<std::uint16_t>(glifo + (c - inicio)));
    }
    return pares;
  }
  if (formato4 == 0) return pares;
  // The table stores twice the segment count. Four parallel arrays follow: ends, starts, deltas
  // and range offsets, with two bytes of padding after the ends.
  const std::size_t segmentos = U16(cmap, formato4 + 6) / 2U;
  const std::size_t fins = formato4 + 14;
  const std::size_t inicios = fins + segmentos * 2 + 2;
  const std::size_t deltas = inicios + segmentos * 2;
  const std::size_t faixas = deltas + segmentos * 2;
  for (std::size_t s = 0; s < segmentos; ++s) {
    const std::uint16_t fim = U16(cmap, fins + s * 2);
    const std::uint16_t inicio = U16(cmap, inicios + s * 2);
    const std::uint16_t delta = U16(cmap, deltas + s * 2);
    const std::uint16_t faixa = U16(cmap, faixas + s * 2);
    // 0xFFFF only closes the segment list and is no character.
    for (std::uint32_t c = inicio; c <= fim && c != 0xFFFF; ++c) {
      std::uint16_t glifo = 0;
      if (faixa == 0) {
        // The addition wraps at 16 bits, which is how negative deltas work: 65 + 0xFFE3 gives 36.
        glifo = static_cast<std::uint16_t>(c + delta);
      } else {
        // The range offset counts bytes from the position of its own entry, so that position is
        // part of the sum. Glyph 0 read there means missing and must not have the delta added.
        const std::size_t p = faixas + s * 2 + faixa + (c - inicio) * 2;
        glifo = U16(cmap, p);
        if (glifo != 0) glifo = static_cast<std::uint16_t>(glifo + delta);
      }
      if (glifo != 0) pares.emplace_back(c, glifo);
    }
  }
  return pares;
}

// The PostScript name (name id 6) of a name table; empty when absent.
std::string NomePostScript(const std::string& name) {
  if (name.size() < 6) return {};
  const std::uint16_t n = U16(name, 2);
  const std::size_t textos = U16(name, 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = 6 + i * 12;
    if (U16(name, r + 6) != 6) continue;
    const std::uint16_t plataforma = U16(name, r);
    const std::size_t tamanho = U16(name, r + 8);
    const std::size_t desvio = textos + U16(name, r + 10);
    // A text that falls outside the table is passed over, so a later record with name id 6 can
    // still serve.
    if (desvio + tamanho > name.size()) continue;
    std::string s;
    const bool largo = plataforma == 0 || plataforma == 3;  // UTF-16BE
    // For UTF-16BE the loop starts at the second byte and steps by two, reading only the low byte
    // of each unit.
    for (std::size_t k = largo ? 1 : 0; k < tamanho; k += largo ? 2 : 1) {
      const char c = name[desvio + k];
      // Keeps printable ASCII without blanks and PDF delimiters, because the result is written as
      // a PDF name.
      if (c > ' ' && c < 0x7F && c != '/' && c != '(' && c != ')' && c != '[' && c != ']' &&
          c != '<' && c != '>' && c != '{' && c != '}' && c != '%')
        s += c;
    }
    if (!s.empty()) return s;
  }
  return {};
}

// The six capital letters a subset's name starts with, from its glyphs.
std::string Etiqueta(const std::set<std::uint16_t>& glifos) {
  // The set is walked in ascending order, so equal sets give equal letters. The letters are six
  // base-26 digits of the hash.
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint16_t g : glifos) h = (h ^ g) * 1099511628211ULL;
  std::string e;
  for (int i = 0; i < 6; ++i) {
    e += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return e;
}

}  // namespace

FaceTrueType::~FaceTrueType() = default;

const FaceTrueType* FaceTrueType::DaFonte(const QFont& fonte) {
  static std::mutex guarda;
  static std::map<std::pair<QString, bool>, std::unique_ptr<FaceTrueType>> faces;
  // The lock is held while the face is read, so two threads asking for the same font do not both
  // build it.
  const std::lock_guard<std::mutex> trava(guarda);
  // Size is not part of the key because metrics are kept relative to the em and serve all sizes.
  const auto chave = std::make_pair(fonte.family(), fonte.bold());
  auto i = faces.find(chave);
  if (i == faces.end()) {
    std::unique_ptr<FaceTrueType> face(new FaceTrueType);
    // A font that cannot be used is stored as null, so it is not read again and the caller gets
    // nullptr each time. Faces stay owned by the static map; callers must not delete them.
    if (!face->Ler(fonte)) face.reset();
    i = faces.emplace(chave, std::move(face)).first;
  }
  return i->second.get();
}

// Loads the tables and derives the metrics, character maps, descriptor, name and kerning. False
// means the face must not be used, as it may be half filled.
bool FaceTrueType::Ler(const QFont& fonte) {
  const QRawFont bruta = QRawFont::fromFont(fonte);
  if (!bruta.isValid()) return false;
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap", "cvt ", "fpgm",
                          "prep", "OS/2", "name", "kern"}) {
    const QByteArray t = bruta.fontTable(tag);
    if (!t.isEmpty()) FTabelas[tag] = t.toStdString();
  }
  // Fonts with CFF outlines have no glyf or loca and are refused here.
  for (const char* essencial : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap"})
    if (FTabelas.count(essencial) == 0) return false;
  try {
    const std::string& head = FTabelas["head"];
    const std::string& hhea = FTabelas["hhea"];
    FUnidadesPorEm = U16(head, 18);
    // Later metrics are divided by this value, so zero cannot be accepted.
    if (FUnidadesPorEm == 0) return false;
    FLocaLonga = S16(head, 50) != 0;
    FGlifos = U16(FTabelas["maxp"], 4);
    FMetricasH = std::min<std::uint16_t>(U16(hhea, 34), FGlifos);
    if (FMetricasH == 0) return false;
    const std::string& hmtx = FTabelas["hmtx"];
    FAvancos.resize(FGlifos);
    // Glyphs past the last full metric share its advance: with 3 metrics, glyph 10 reads offset 2
    // * 4 = 8.
    for (std::size_t g = 0; g < FGlifos; ++g)
      FAvancos[g] = U16(hmtx, std::min<std::size_t>(g, FMetricasH - 1U) * 4);
    const std::size_t entradas = FLocaLonga ? 4 : 2;
    // loca holds one entry more than there are glyphs, since the end of each glyph is the start of
    // the next.
    if (FTabelas["loca"].size() < (std::size_t{FGlifos} + 1) * entradas) return false;

    FCaractereDoGlifo.assign(FGlifos, 0);
    for (const auto& [c, g] : LerCmap(FTabelas["cmap"])) {
      if (g >= FGlifos) continue;
      if (c < 256)
        FLatin[c] = g;
      else
        FMapa.emplace(c, g);
      // When several characters share a glyph the lowest is kept, so a glyph used for both blank
      // and no-break space is copied out of the PDF as a plain blank. Zero means no character.
      if (FCaractereDoGlifo[g] == 0 || c < FCaractereDoGlifo[g]) FCaractereDoGlifo[g] = c;
    }

    const double em = FUnidadesPorEm;
    const double ascendente = S16(hhea, 4);
    const double descendente = S16(hhea, 6);
    const double entrelinha = S16(hhea, 8);
    FAscendente = ascendente / em;
    // The descender is negative in hhea, so subtracting it adds its depth: 1900, -500 and no gap
    // on an em of 2048 give 2400 / 2048, about 1.17.
    FEntreLinhas = (ascendente - descendente + entrelinha) / em;
    auto mil = [em](double v) { return NumeroPDF(v * 1000 / em); };
    double altura = ascendente;
    const auto os2 = FTabelas.find("OS/2");
    // The capital height exists only from version 2 of OS/2; otherwise the ascender stands in for
    // it.
    if (os2 != FTabelas.end() && os2->second.size() >= 90 && U16(os2->second, 0) >= 2)
      altura = S16(os2->second, 88);
    FDescritor = "/Flags 32 /FontBBox [" + mil(S16(head, 36)) + " " + mil(S16(head, 38)) + " " +
                 mil(S16(head, 40)) + " " + mil(S16(head, 42)) + "] /ItalicAngle 0 /Ascent " +
                 mil(ascendente) + " /Descent " + mil(descendente) + " /CapHeight " + mil(altura) +
                 " /StemV " + (fonte.bold() ? "120" : "80");
    FNomePS = NomePostScript(FTabelas.count("name") != 0 ? FTabelas["name"] : std::string());
    if (FNomePS.empty()) {
      for (const QChar c : bruta.familyName())
        if (c.unicode() > ' ' && c.unicode() < 0x7F) FNomePS += static_cast<char>(c.unicode());
      if (fonte.bold()) FNomePS += "-Bold";
    }
    // Pair kerning from the horizontal format-0 subtables of kern, as Qt
    // applies it when it lays text out.
    const auto kern = FTabelas.find("kern");
    // One flag per left glyph lets Kerning answer most lookups for glyphs without pairs before
    // searching the map.
    FKernaAEsquerda.assign(FGlifos, false);
    if (kern != FTabelas.end() && kern->second.size() >= 4 && U16(kern->second, 0) == 0) {
      const std::string& k = kern->second;
      std::size_t p = 4;
      for (std::uint16_t t = U16(k, 2); t > 0 && p + 14 <= k.size(); --t) {
        const std::uint16_t cobertura = U16(k, p + 4);
        const std::size_t pares = U16(k, p + 6);
        // Accepts format 0 with the horizontal bit set and the minimum and cross-stream bits
        // clear.
        if ((cobertura >> 8) == 0 && (cobertura & 0x0007U) == 0x0001U)
          for (std::size_t i = 0; i < pares && p + 20 + i * 6 <= k.size(); ++i) {
            const std::size_t q = p + 14 + i * 6;
            // Pairs start after 14 bytes of subtable header, 6 bytes each: left glyph, right
            // glyph, value. The key packs left above right, in the order Kerning looks it up.
            FKerning.emplace((std::uint32_t{U16(k, q)} << 16) | U16(k, q + 2), S16(k, q + 4));
            if (U16(k, q) < FGlifos) FKernaAEsquerda[U16(k, q)] = true;
          }
        // A subtable's length field overflows past 64 KiB: step by its pairs.
        p += (cobertura >> 8) == 0 ? 14 + pares * 6 : U16(k, p + 2);
      }
    }
    // These three are already digested above, and Montar does not read them.
    FTabelas.erase("kern");
    FTabelas.erase("name");
    FTabelas.erase("cmap");

    std::set<std::uint16_t> usuais;
    for (char32_t c : CaracteresUsuais()) usuais.insert(Glifo(c));
    // Must stay the last step: Montar needs the advances, the glyph-to-character list and the name
    // filled in. Keeping it inside the try also refuses a font whose usual glyphs are damaged.
    FUsual = Montar(std::move(usuais));
  } catch (const std::out_of_range&) {
    return false;  // a damaged table: Qt's own engine takes the font
  }
  return true;
}

// Returns 0, the missing-glyph symbol, for a character the face lacks.
std::uint16_t FaceTrueType::Glifo(char32_t c) const {
  if (c < 256) return FLatin[c];
  const auto i = FMapa.find(c);
  return i == FMapa.end() ? std::uint16_t{0} : i->second;
}

// True for an empty text. Useful before Mostrar, which writes glyph 0 for uncovered characters
// without complaint.
bool FaceTrueType::Cobre(const QString& texto) const {
  const QList<uint> caracteres = texto.toUcs4();
  return std::all_of(caracteres.begin(), caracteres.end(),
                     [this](char32_t c) { return Glifo(c) != 0; });
}

double FaceTrueType::Avanco(std::uint16_t glifo) const {
  return glifo < FAvancos.size() ? static_cast<double>(FAvancos[glifo]) / FUnidadesPorEm : 0.0;
}

std::int16_t FaceTrueType::Kerning(std::uint16_t esquerda, std::uint16_t direita) const {
  if (esquerda >= FKernaAEsquerda.size() || !FKernaAEsquerda[esquerda]) return 0;
  const auto i = FKerning.find((std::uint32_t{esquerda} << 16) | direita);
  return i == FKerning.end() ? std::int16_t{0} : i->second;
}

double FaceTrueType::Largura(const QString& texto) const {
  // Sums whole font units and divides once, so rounding does not build up along the text. The
  // result is in ems, to be multiplied by the font size.
  std::int64_t unidades = 0;
  std::uint16_t anterior = 0;
  bool primeiro = true;
  for (const char32_t c : texto.toUcs4()) {
    const std::uint16_t g = Glifo(c);
    unidades += FAvancos[g] + (primeiro ? 0 : Kerning(anterior, g));
    anterior = g;
    primeiro = false;
  }
  return static_cast<double>(unidades) / FUnidadesPorEm;
}

std::string FaceTrueType::Mostrar(const QString& texto, std::set<std::uint16_t>& usados) const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "[<";
  std::uint16_t anterior = 0;
  bool primeiro = true;
  for (const char32_t c : texto.toUcs4()) {
    const std::uint16_t g = Glifo(c);
    const std::int16_t k = primeiro ? std::int16_t{0} : Kerning(anterior, g);
    // The PDF operator subtracts these numbers, in thousandths of an em, so the sign is turned:
    // kerning of -100 on an em of 2048 gives 48.828, as in [<0024> 48.828 <0039>].
    if (k != 0) s += "> " + NumeroPDF(-k * 1000.0 / FUnidadesPorEm) + " <";
    for (int d = 12; d >= 0; d -= 4) s += kHex[(g >> d) & 0xFU];
    usados.insert(g);
    anterior = g;
    primeiro = false;
  }
  return s + ">]";
}

std::shared_ptr<const SubconjuntoFonte> FaceTrueType::Subconjunto(
    const std::set<std::uint16_t>& usados) const {
  // Texts within the usual characters share one ready subset. Otherwise a new one is built on each
  // call, with the usual glyphs plus the extra ones.
  if (std::includes(FUsual->Glifos.begin(), FUsual->Glifos.end(), usados.begin(), usados.end()))
    return FUsual;
  std::set<std::uint16_t> glifos = FUsual->Glifos;
  glifos.insert(usados.begin(), usados.end());
  return Montar(std::move(glifos));
}

// Takes the set by value because it grows here. First it adds the parts of composite glyphs, then
// rebuilds glyf, loca and hmtx, assembles the font file, and last writes the width list and the
// map back to Unicode.
std::shared_ptr<SubconjuntoFonte> FaceTrueType::Montar(std::set<std::uint16_t> glifos) const {
  const std::string& loca = FTabelas.at("loca");
  const std::string& glyf = FTabelas.at("glyf");
  auto inicio = [&](std::size_t g) -> std::size_t {
    // The short form of loca stores offsets divided by two.
    return FLocaLonga ? U32(loca, g * 4) : std::size_t{U16(loca, g * 2)} * 2;
  };
  // Start and length of a glyph's data; length 0 is valid and means nothing to draw, as for a
  // blank.
  auto dados = [&](std::uint16_t g) -> std::pair<std::size_t, std::size_t> {
    const std::size_t a = inicio(g);
    const std::size_t b = inicio(std::size_t{g} + 1);
    if (b < a || b > glyf.size()) throw std::out_of_range("glifo fora da tabela");
    return {a, b - a};
  };

  // A composite glyph is drawn from other glyphs: they go in as well.
  glifos.insert(0);
  std::vector<std::uint16_t> pendentes(glifos.begin(), glifos.end());
  // A component is queued only when newly inserted in the set, so the loop ends even if glyphs
  // refer to each other in a circle.
  while (!pendentes.empty()) {
    const std::uint16_t g = pendentes.back();
    pendentes.pop_back();
    const auto [a, n] = dados(g);
    // A negative contour count marks a composite; its component records follow the 10-byte glyph
    // header.
    if (n < 10 || S16(glyf, a) >= 0) continue;
    std::size_t p = a + 10;
    for (;;) {
      const std::uint16_t flags = U16(glyf, p);
      const std::uint16_t componente = U16(glyf, p + 2);
      if (componente < FGlifos && glifos.insert(componente).second) pendentes.push_back(componente);
      // The record length depends on its flags: arguments take 4 bytes or 2, then one scale takes
      // 2, separate x and y scales 4, and a full matrix 8. With 0x0021 the step is 8 bytes and
      // another record follows.
      p += 4 + ((flags & 0x0001U) != 0 ? 4U : 2U);
      if ((flags & 0x0008U) != 0)
        p += 2;
      else if ((flags & 0x0040U) != 0)
        p += 4;
      else if ((flags & 0x0080U) != 0)
        p += 8;
      if ((flags & 0x0020U) == 0) break;
    }
  }

  // Glyph numbers stay the face's own, so the font can stop after the
  // highest one; the others before it are left empty.
  const std::size_t total = std::size_t{*glifos.rbegin()} + 1;
  const std::size_t metricas = std::min<std::size_t>(FMetricasH, total);
  const std::string& hmtx = FTabelas.at("hmtx");
  std::string novoGlyf;
  std::string novaLoca;
  std::string novoHmtx;
  for (std::size_t g = 0; g < total; ++g) {
    // The offset is noted before the data is added, so an unused glyph starts where the next one
    // does and counts as empty.
    MaisU32(novaLoca, static_cast<std::uint32_t>(novoGlyf.size()));
    const bool usado = glifos.count(static_cast<std::uint16_t>(g)) != 0;
    if (usado) {
      const auto [a, n] = dados(static_cast<std::uint16_t>(g));
      novoGlyf.append(glyf, a, n);
      while (novoGlyf.size() % 4 != 0) novoGlyf += '\0';
    }
    // The first glyphs have 4 bytes, advance and left bearing, and the rest only the 2-byte
    // bearing. With 3 full metrics in the face, the bearing of glyph 5 is at 3 * 4 + 2 * 2 = 16.
    if (g < metricas) {
      MaisU32(novoHmtx, usado ? U32(hmtx, g * 4) : 0U);
    } else {
      const std::size_t lsb = FMetricasH * 4U + (g - FMetricasH) * 2U;
      MaisU16(novoHmtx, usado && lsb + 2 <= hmtx.size() ? U16(hmtx, lsb) : 0U);
    }
  }
  // The closing entry gives the end of the last glyph.
  MaisU32(novaLoca, static_cast<std::uint32_t>(novoGlyf.size()));

  std::map<std::string, std::string> tabelas;  // sorted by tag, as the directory must be
  for (const char* tag : {"head", "hhea", "maxp", "cvt ", "fpgm", "prep", "OS/2"}) {
    const auto t = FTabelas.find(tag);
    if (t != FTabelas.end()) tabelas[tag] = t->second;
  }
  tabelas["glyf"] = std::move(novoGlyf);
  tabelas["loca"] = std::move(novaLoca);
  tabelas["hmtx"] = std::move(novoHmtx);
  PorU32(tabelas["head"], 8, 0);   // checkSumAdjustment, set below
  PorU16(tabelas["head"], 50, 1);  // long offsets in loca
  // These counts must agree with the loca and hmtx just built, or a reader would look past their
  // ends.
  PorU16(tabelas["maxp"], 4, static_cast<std::uint32_t>(total));
  PorU16(tabelas["hhea"], 34, static_cast<std::uint32_t>(metricas));

  const auto n = static_cast<std::uint32_t>(tabelas.size());
  std::uint32_t potencia = 1;
  std::uint32_t expoente = 0;
  // Finds the largest power of two not above the table count, for the directory's search fields:
  // 10 tables give 8 and exponent 3, written as 128, 3 and 32.
  while (potencia * 2 <= n) {
    potencia *= 2;
    ++expoente;
  }
  std::string programa;
  MaisU32(programa, 0x00010000);
  MaisU16(programa, n);
  MaisU16(programa, potencia * 16);
  MaisU16(programa, expoente);
  MaisU16(programa, n * 16 - potencia * 16);
  std::size_t desvio = 12 + tabelas.size() * 16;
  std::size_t desvioHead = 0;
  for (const auto& [tag, t] : tabelas) {
    programa += tag;
    MaisU32(programa, SomaTabela(t));
    MaisU32(programa, static_cast<std::uint32_t>(desvio));
    MaisU32(programa, static_cast<std::uint32_t>(t.size()));
    if (tag == "head") desvioHead = desvio;
    // Rounded up to a multiple of 4, exactly as the next loop pads: a table of 54 bytes takes 56.
    // Both loops must use the same order for the offsets to hold.
    desvio += (t.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, t] : tabelas) {
    programa += t;
    while (programa.size() % 4 != 0) programa += '\0';
  }
  // Computed over the whole file while the field is still zero, so this has to follow the last
  // table.
  PorU32(programa, desvioHead + 8, 0xB1B0AFBAU - SomaTabela(programa));

  auto s = std::make_shared<SubconjuntoFonte>();
  s->Nome = Etiqueta(glifos) + "+" + FNomePS;
  s->TamanhoPrograma = programa.size();
  // Most subsets are made once per process: worth the smallest output.
  s->ProgramaComprimido = ComprimirFlate(programa, 9);

  // Widths by runs of consecutive glyphs: "first [w w w] first [w] ...".
  std::string w = "[";
  // -2 makes glyph 0 open the first run instead of seeming to continue one. Glyphs 0, 3 and 4 give
  // a list such as [0 [500] 3 [250 300]].
  int anterior = -2;
  for (std::uint16_t g : glifos) {
    if (g != anterior + 1)
      w += (anterior >= 0 ? "] " : "") + std::to_string(g) + " [";
    else
      w += ' ';
    w += NumeroPDF(Avanco(g) * 1000);
    anterior = g;
  }
  s->Larguras = w + "]]";

  std::vector<std::pair<std::uint16_t, char32_t>> texto;
  // Glyphs without a character of their own, such as parts of composites, get no entry.
  for (std::uint16_t g : glifos)
    if (FCaractereDoGlifo[g] != 0) texto.emplace_back(g, FCaractereDoGlifo[g]);
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char hex[32];
  // A bfchar block may hold at most 100 entries: 250 glyphs become blocks of 100, 100 and 50.
  for (std::size_t i = 0; i < texto.size(); i += 100) {
    const std::size_t fim = std::min(texto.size(), i + 100);
    cmap += std::to_string(fim - i) + " beginbfchar\n";
    for (std::size_t k = i; k < fim; ++k) {
      const auto [g, c] = texto[k];
      if (c >= 0x10000) {
        // Characters above U+FFFF are written as a surrogate pair: U+1F600 gives D83D DE00.
        const char32_t v = c - 0x10000;
        std::snprintf(hex, sizeof hex, "<%04X> <%04X%04X>\n", unsigned{g},
                      static_cast<unsigned>(0xD800 + (v >> 10)),
                      static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      } else {
        std::snprintf(hex, sizeof hex, "<%04X> <%04X>\n", unsigned{g}, static_cast<unsigned>(c));
      }
      cmap += hex;
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  s->ParaUnicodeComprimido = ComprimirFlate(cmap);
  // Moved only now, since the name, widths and Unicode map above still read the set.
  s->Glifos = std::move(glifos);
  return s;
}

}  // namespace balcao
