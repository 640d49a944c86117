// A TrueType face as the receipt PDF embeds it: the font Qt picks for a
// family (its raw tables, read through QRawFont), the character to glyph
// map, the advances, and subsets of the font program for a document's
// glyphs, with their widths and the text map a reader extracts text by.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QFont;
class QString;

namespace balcao {

// The embedded font program for some glyphs of a face and what the PDF
// says of it. Glyph numbers are the face's own (the program keeps them:
// a glyph not in the subset is empty).
struct SubconjuntoFonte {
  std::string Nome;                   // PostScript name with its six-letter subset tag
  std::string ProgramaComprimido;     // the TrueType file, Flate-compressed
  std::size_t TamanhoPrograma = 0;    // its size uncompressed
  std::string Larguras;               // the CIDFont's W array, 1000 units per em
  std::string ParaUnicodeComprimido;  // the ToUnicode CMap, Flate-compressed
  std::set<std::uint16_t> Glifos;     // the glyphs it holds
};

class FaceTrueType {
 public:
  // The face Qt uses for the family and weight of `fonte`, loaded once per
  // process and kept. Nullptr when the font Qt picks has no TrueType
  // outlines (the caller falls back to Qt's own PDF engine).
  static const FaceTrueType* DaFonte(const QFont& fonte);

  // The glyph of a character; 0 (the missing-glyph box) when the face has none.
  std::uint16_t Glifo(char32_t c) const;
  // Whether every character of the text has a glyph in the face.
  bool Cobre(const QString& texto) const;
  // The advance of a glyph, in em.
  double Avanco(std::uint16_t glifo) const;
  // The width of a text, in em, with the face's pair kerning.
  double Largura(const QString& texto) const;
  // The text as the operand of a PDF TJ operator: its glyphs, two bytes
  // each, with the kerning between them ("[<0035004C> 55 <0046>]"); the
  // glyphs go into `usados`.
  std::string Mostrar(const QString& texto, std::set<std::uint16_t>& usados) const;
  // Baseline below the top of a line, and the distance between lines, in em.
  double Ascendente() const { return FAscendente; }
  double EntreLinhas() const { return FEntreLinhas; }
  // The entries of the font descriptor beside its name and file:
  // "/Flags ... /FontBBox [...] /ItalicAngle ... /Ascent ... ...".
  const std::string& Descritor() const { return FDescritor; }

  // The subset holding `usados` and the face's usual set (Latin-1, the
  // Windows-1252 punctuation). The usual set alone is built once and
  // shared; a document with glyphs beyond it gets a subset of its own.
  std::shared_ptr<const SubconjuntoFonte> Subconjunto(const std::set<std::uint16_t>& usados) const;

  FaceTrueType(const FaceTrueType&) = delete;
  FaceTrueType& operator=(const FaceTrueType&) = delete;
  ~FaceTrueType();

 private:
  FaceTrueType() = default;
  bool Ler(const QFont& fonte);
  std::shared_ptr<SubconjuntoFonte> Montar(std::set<std::uint16_t> glifos) const;
  std::int16_t Kerning(std::uint16_t esquerda, std::uint16_t direita) const;

  std::unordered_map<std::string, std::string> FTabelas;  // by tag
  std::string FNomePS;
  std::uint16_t FUnidadesPorEm = 1000;
  std::uint16_t FGlifos = 0;
  bool FLocaLonga = false;
  std::uint16_t FMetricasH = 0;
  std::vector<std::uint16_t> FAvancos;                       // by glyph
  std::uint16_t FLatin[256] = {};                            // glyphs of U+0000..U+00FF
  std::unordered_map<char32_t, std::uint16_t> FMapa;         // the rest of the characters
  std::unordered_map<std::uint32_t, std::int16_t> FKerning;  // by left << 16 | right
  std::vector<bool> FKernaAEsquerda;        // glyphs with a kerning pair on their right
  std::vector<char32_t> FCaractereDoGlifo;  // lowest character of each glyph; 0 = none
  double FAscendente = 0;
  double FEntreLinhas = 0;
  std::string FDescritor;
  std::shared_ptr<const SubconjuntoFonte> FUsual;
};

}  // namespace balcao
