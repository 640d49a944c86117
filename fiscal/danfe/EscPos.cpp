/*
 * Turns a prepared report into one string of ESC/POS bytes. GerarEscPos builds an Escritor, passes
 * it the items in report order and takes the result with Fim. Wrapping and padding work on UTF-8
 * characters, and only the finished line is converted to the DOS code page, so widths match the
 * printed cells. Items that change alignment, weight or size put the defaults back when they end,
 * so no item depends on the one before. The QR code goes out either as text for the printer to
 * encode or as a picture drawn here.
 */
#include "fiscal/danfe/EscPos.h"

#include <algorithm>
#include <vector>

#include "fiscal/model/CodePage.h"

namespace balcao {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// Characters of a UTF-8 text, each kept as its UTF-8 bytes, so wrapping
// counts what the printer prints.
std::vector<std::string> Caracteres(const std::string& texto) {
  // Bytes of the form 10xxxxxx continue the character before them; any other byte starts a new
  // one. "ção" is 5 bytes and gives 3 elements. The r.empty() test covers a text that begins with
  // a continuation byte, since back() on an empty vector is undefined.
  std::vector<std::string> r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80 || r.empty())
      r.emplace_back(1, texto[i]);
    else
      r.back() += texto[i];
  }
  return r;
}

// Joins the half-open range [de, ate); an `ate` past the end is cut to the size.
std::string Juntar(const std::vector<std::string>& cs, std::size_t de, std::size_t ate) {
  std::string r;
  for (std::size_t i = de; i < ate && i < cs.size(); ++i) r += cs[i];
  return r;
}

// Lines of at most `largura` characters: breaks at blanks, inside a word
// only when the word alone is longer.
std::vector<std::string> Quebrar(const std::string& texto, int largura) {
  std::vector<std::string> linhas;
  // At least 1: with a width of 0 the cut would fall on `inicio` and the loop would never advance.
  const auto w = static_cast<std::size_t>(std::max(1, largura));
  for (const std::string& paragrafo : LinhasDoTexto(texto)) {
    const std::vector<std::string> cs = Caracteres(paragrafo);
    std::size_t inicio = 0;
    // An empty paragraph still gives one empty line, so blank lines in the text survive.
    if (cs.empty()) linhas.emplace_back();
    while (inicio < cs.size()) {
      if (cs.size() - inicio <= w) {
        linhas.push_back(Juntar(cs, inicio, cs.size()));
        break;
      }
      std::size_t corte = inicio + w;
      // The search starts at the character just after the full width, which exists because more
      // than `w` characters remain. A word that ends exactly at the edge therefore stays whole:
      // "abc def" at width 3 finds the blank at index 3 and gives "abc" and "def".
      std::size_t branco = corte;
      while (branco > inicio && cs[branco] != " ") --branco;
      // With no blank after `inicio` the cut stays at the full width: "abcdefgh" at 3 gives "abc",
      // "def", "gh".
      if (branco > inicio) corte = branco;
      linhas.push_back(Juntar(cs, inicio, corte));
      // The blanks at the cut are dropped, so a continuation line never starts with one and
      // trailing blanks make no extra line.
      inicio = corte;
      while (inicio < cs.size() && cs[inicio] == " ") ++inicio;
    }
  }
  return linhas;
}

// Pads to `largura` characters, counted as characters and not bytes. A text already that long
// comes back unchanged. When centring, an odd remainder goes to the right: 5 missing blanks become
// 2 before and 3 after.
std::string Preencher(const std::string& texto, int largura, TAlinhamento alinhar) {
  const int n = static_cast<int>(Caracteres(texto).size());
  const int falta = std::max(0, largura - n);
  switch (alinhar) {
    case TAlinhamento::Direita:
      return std::string(static_cast<std::size_t>(falta), ' ') + texto;
    case TAlinhamento::Centro:
      return std::string(static_cast<std::size_t>(falta / 2), ' ') + texto +
             std::string(static_cast<std::size_t>(falta - falta / 2), ' ');
    default:
      return texto + std::string(static_cast<std::size_t>(falta), ' ');
  }
}

// Collects the bytes of one receipt. Fim moves the buffer out, so it must be the last call, and
// made once.
class Escritor {
 public:
  explicit Escritor(const ConfiguracaoEscPos& conf) : FConf(conf) {
    // ESC @ resets the printer, so it has to come before the code page is chosen; after it, the
    // choice would be lost.
    FBytes += {ESC, '@'};
    // ESC t n: 3 is page 860 (Portuguese), 2 is page 850 (multilingual).
    FBytes += {ESC, 't', FConf.PaginaCodigo == TPaginaCodigoEscPos::pcCP860 ? char{3} : char{2}};
  }

  void Item(const ItemPreparado& item) {
    switch (item.Tipo) {
      case TTipoItem::Texto: {
        Estilo(item.Estilo);
        // Large text is printed at double width, so only half the columns fit: 24 of 48, or 16 of
        // 32.
        const bool grande = item.Estilo.Tamanho == TTamanhoTexto::Grande;
        const int colunas = grande ? FConf.Colunas / 2 : FConf.Colunas;
        for (const std::string& l : Quebrar(item.Texto, colunas)) Linha(l);
        Normal();
        break;
      }
      case TTipoItem::Colunas:
        Colunas(item);
        break;
      case TTipoItem::Linha:
        Linha(std::string(static_cast<std::size_t>(FConf.Colunas), '-'));
        break;
      case TTipoItem::Espaco:
        FBytes += '\n';
        break;
      case TTipoItem::Imagem:
        break;  // logos are left to the printer's own stored picture
      case TTipoItem::QRCode:
        // Centring is done by the printer here, and left alignment is restored after the symbol.
        FBytes += {ESC, 'a', 1};
        if (FConf.QRCodeBitmap)
          QRBitmap(item.QR);
        else
          QRNativo(item.TextoQR);
        FBytes += {ESC, 'a', 0};
        break;
    }
  }

  std::string Fim() {
    // The feed comes before the cut, and a negative count is taken as none.
    FBytes += std::string(static_cast<std::size_t>(std::max(0, FConf.LinhasAntesDoCorte)), '\n');
    // GS V 66 0: feed to the cutter and cut, leaving a hinge.
    if (FConf.Cortar) FBytes += {GS, 'V', 66, 0};
    // ESC p 0 25 250: a pulse on drawer pin 2 (50 ms on, 500 ms off).
    if (FConf.AbrirGaveta) FBytes += {ESC, 'p', 0, 25, static_cast<char>(250)};
    return std::move(FBytes);
  }

 private:
  void Estilo(const EstiloTexto& e) {
    FBytes += {ESC, 'a',
               e.Alinhar == TAlinhamento::Centro    ? char{1}
               : e.Alinhar == TAlinhamento::Direita ? char{2}
                                                    : char{0}};
    FBytes += {ESC, 'E', e.Negrito ? char{1} : char{0}};
    // 0x11 doubles both width (high four bits) and height (low four bits).
    FBytes += {GS, '!', e.Tamanho == TTamanhoTexto::Grande ? char{0x11} : char{0}};
  }

  void Normal() {
    FBytes += {ESC, 'a', 0};
    FBytes += {ESC, 'E', 0};
    FBytes += {GS, '!', 0};
  }

  void Linha(const std::string& texto) {
    // The name given here must agree with the page selected by ESC t in the constructor, or
    // accented letters print as other characters.
    FBytes += UTF8ParaPaginaDOS(
        texto, FConf.PaginaCodigo == TPaginaCodigoEscPos::pcCP860 ? "CP860" : "CP850");
    FBytes += '\n';
  }

  void Colunas(const ItemPreparado& item) {
    // The line is always sent left-aligned at normal size, because each column is aligned by its
    // own blanks and the widths count normal characters. Only the bold setting is taken from the
    // item.
    Estilo({TAlinhamento::Esquerda, item.Estilo.Negrito, TTamanhoTexto::Normal});
    double pesos = 0;
    for (const ColunaPreparada& c : item.Colunas) pesos += c.Peso;
    std::vector<int> larguras;
    int usadas = 0;
    for (std::size_t i = 0; i < item.Colunas.size(); ++i) {
      // Widths are truncated shares of the paper, and the last column takes what is left: three
      // equal weights on 32 columns give 10, 10 and 12. The 1e-9 keeps a sum of zero weights from
      // dividing by zero.
      int w = i + 1 == item.Colunas.size()
                  ? FConf.Colunas - usadas
                  : static_cast<int>(FConf.Colunas * item.Colunas[i].Peso / std::max(pesos, 1e-9));
      larguras.push_back(std::max(1, w));
      usadas += w;
    }
    std::vector<std::vector<std::string>> textos;
    std::size_t linhas = 0;
    for (std::size_t i = 0; i < item.Colunas.size(); ++i) {
      // One blank between columns: text gets the width less one, except the last.
      const int util = i + 1 == item.Colunas.size() ? larguras[i] : std::max(1, larguras[i] - 1);
      textos.push_back(Quebrar(item.Colunas[i].Texto, util));
      linhas = std::max(linhas, textos.back().size());
    }
    for (std::size_t l = 0; l < linhas; ++l) {
      std::string linha;
      for (std::size_t i = 0; i < item.Colunas.size(); ++i) {
        const bool ultima = i + 1 == item.Colunas.size();
        const int util = ultima ? larguras[i] : std::max(1, larguras[i] - 1);
        // A column with fewer lines than the tallest is filled with blanks, which keeps the
        // columns after it in place.
        const std::string t = l < textos[i].size() ? textos[i][l] : "";
        linha += Preencher(t, util, item.Colunas[i].Alinhar);
        if (!ultima) linha += ' ';
      }
      Linha(linha);
    }
    Normal();
  }

  // Dots per module: the symbol (quiet zone apart) at least 30 mm wide on
  // 80 mm paper and 25 mm on 58 mm, at the usual 8 dots per mm.
  int Modulo(const MatrizQRCode& m) const {
    // A configured size is used as it is, without the limits below.
    if (FConf.PontosPorModulo > 0) return FConf.PontosPorModulo;
    const int pontos = FConf.Colunas >= 48 ? 240 : 200;
    const int modulos = std::max(1, m.Lado - 2 * m.Margem);
    // Division rounded up, then held between 2 and 8 dots. For 57 modules on 48 columns, (240 +
    // 56) / 57 gives 5, so the symbol is 285 dots wide.
    return std::clamp((pontos + modulos - 1) / modulos, 2, 8);
  }

  void QRNativo(const std::string& texto) {
    // The matrix is built only to learn its size; the printer encodes the symbol itself from the
    // text.
    const int modulo = Modulo(CodificarQRCode(texto));
    // Function 165: model 2.
    FBytes += {GS, '(', 'k', 4, 0, '1', 'A', '2', 0};
    // Function 167: module size in dots.
    FBytes += {GS, '(', 'k', 3, 0, '1', 'C', static_cast<char>(modulo)};
    // Function 169: error correction M ('1' = 49).
    FBytes += {GS, '(', 'k', 3, 0, '1', 'E', '1'};
    // Function 180: store the data (pL pH count the three bytes after them too).
    const std::size_t n = texto.size() + 3;
    // The length goes low byte first: a 300-byte text gives n = 303, sent as 47 and 1.
    FBytes += {GS,  '(', 'k', static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
               '1', 'P', '0'};
    FBytes += texto;
    // Function 181: print it.
    FBytes += {GS, '(', 'k', 3, 0, '1', 'Q', '0'};
    FBytes += '\n';
  }

  void QRBitmap(const MatrizQRCode& m) {
    const int escala = Modulo(m);
    const int largura = m.Lado * escala;
    // Rows are whole bytes: 325 dots take 41 bytes, and the 3 spare bits stay white. The command
    // counts the width in bytes but the height in dots, each low byte first.
    const int bytesLinha = (largura + 7) / 8;
    const int altura = largura;
    // GS v 0: raster picture, normal density.
    FBytes += {GS,
               'v',
               '0',
               0,
               static_cast<char>(bytesLinha & 0xFF),
               static_cast<char>(bytesLinha >> 8),
               static_cast<char>(altura & 0xFF),
               static_cast<char>(altura >> 8)};
    for (int y = 0; y < altura; ++y) {
      for (int b = 0; b < bytesLinha; ++b) {
        unsigned char byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = b * 8 + bit;
          // The width test also keeps the spare bits from reading outside the matrix. Dividing by
          // `escala` repeats each module across and down, and the leftmost dot is the highest bit.
          if (x < largura && m.Modulo(x / escala, y / escala))
            byte |= static_cast<unsigned char>(0x80 >> bit);
        }
        FBytes += static_cast<char>(byte);
      }
    }
    FBytes += '\n';
  }

  const ConfiguracaoEscPos& FConf;
  std::string FBytes;
};

}  // namespace

int ColunasDaLargura(double larguraMM) {
  return larguraMM < 70 ? 32 : 48;
}

// A report without items still gives the reset, the feed and whatever cut or drawer pulse is
// configured.
std::string GerarEscPos(const RelatorioPreparado& relatorio, const ConfiguracaoEscPos& conf) {
  Escritor e(conf);
  for (const ItemPreparado& item : relatorio.Itens) e.Item(item);
  return e.Fim();
}

}  // namespace balcao
