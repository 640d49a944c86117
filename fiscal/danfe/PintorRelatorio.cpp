/*
 * Turns prepared receipts into pages, either painted on a Qt paged device or written as a PDF. A
 * layout pass wraps the texts and gives each item its rectangle, measuring through an interface so
 * that it works in device pixels or in points. The result is a flat list of drawings, which one
 * backend paints with QPainter and the other turns into PDF operators. Saving tries the built-in
 * PDF first and goes through Qt's PDF engine when the fonts do not allow it. The drawings point
 * into the prepared reports, so these must stay alive and unmoved until the output is finished.
 */
#include "fiscal/danfe/PintorRelatorio.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "fiscal/danfe/EscritorPDF.h"
#include "fiscal/danfe/FonteTrueType.h"

namespace balcao {
namespace {

// Decodes UTF-8 with the explicit size, so the text does not depend on a terminating zero.
QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// One drawing of the laid-out receipt, in device pixels.
struct Desenho {
  // Decides which fields count: texto, fonte and alinhar serve Texto only, while Imagem and QR
  // take their content from item.
  enum Tipo { Texto, Traco, Imagem, QR } tipo = Texto;
  // In the units of the layout that made it, pixels for a device and points for the built-in PDF,
  // with y growing downwards in both.
  QRectF area;
  QString texto;
  int fonte = 0;  // index into the fonts of the layout
  Qt::Alignment alinhar = Qt::AlignLeft;
  // Borrowed from the report's item list; it dangles if the report is destroyed or its items are
  // moved.
  const ItemPreparado* item = nullptr;
};

Qt::Alignment Alinhamento(TAlinhamento a) {
  switch (a) {
    case TAlinhamento::Centro:
      return Qt::AlignHCenter;
    case TAlinhamento::Direita:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

// The six fonts of a layout: normal, large and small, each regular and bold.
std::vector<QFont> FontesDoRelatorio(const RelatorioPreparado& r) {
  std::vector<QFont> fontes;
  // The nesting fixes the index as size * 2 + bold, the same formula Diagramacao::Fonte uses: 0
  // and 1 are normal, 2 and 3 large, 4 and 5 small. Changing the order here means changing it
  // there too.
  for (int tamanho = 0; tamanho < 3; ++tamanho) {
    for (int negrito = 0; negrito < 2; ++negrito) {
      QFont f(Q(r.Fonte));
      // With a base size of 8 points, large texts come out at 10.8 and small ones at 6.8.
      const double escala = tamanho == 1 ? 1.35 : tamanho == 2 ? 0.85 : 1.0;
      f.setPointSizeF(r.TamanhoFonte * escala);
      f.setBold(negrito == 1);
      fontes.push_back(f);
    }
  }
  return fontes;
}

// How a layout measures its texts, in the units it places them in.
class Medidas {
 public:
  virtual ~Medidas() = default;
  // The font is given by its index in FontesDoRelatorio, so an implementation must keep its
  // metrics in that same order.
  virtual double Largura(int fonte, const QString& texto) const = 0;
  virtual double Linha(int fonte) const = 0;
};

// Qt's measures of the fonts on a paint device (a printer), in its pixels.
class MedidasDoDispositivo : public Medidas {
 public:
  MedidasDoDispositivo(const std::vector<QFont>& fontes, QPaintDevice& dispositivo) {
    // Binding the metrics to the device gives advances at its resolution, so the widths used for
    // wrapping match what QPainter later draws there.
    for (const QFont& f : fontes) FMetricas.emplace_back(f, &dispositivo);
  }
  double Largura(int fonte, const QString& texto) const override {
    return FMetricas[static_cast<std::size_t>(fonte)].horizontalAdvance(texto);
  }
  double Linha(int fonte) const override {
    return FMetricas[static_cast<std::size_t>(fonte)].lineSpacing();
  }

 private:
  std::vector<QFontMetricsF> FMetricas;
};

// The embedded faces' own advances, in points: what the PDF draws with.
class MedidasDasFaces : public Medidas {
 public:
  MedidasDasFaces(std::vector<const FaceTrueType*> faces, std::vector<double> tamanhos)
      : FFaces(std::move(faces)), FTamanhos(std::move(tamanhos)) {}
  double Largura(int fonte, const QString& texto) const override {
    const auto i = static_cast<std::size_t>(fonte);
    // A face measures per unit of font size, so an advance of 0.5 at 10 points is 5 points wide.
    return FFaces[i]->Largura(texto) * FTamanhos[i];
  }
  double Linha(int fonte) const override {
    const auto i = static_cast<std::size_t>(fonte);
    return FFaces[i]->EntreLinhas() * FTamanhos[i];
  }

 private:
  std::vector<const FaceTrueType*> FFaces;
  std::vector<double> FTamanhos;
};

// Lays a report out from top to bottom, entirely within the constructor: Colocar receives the y
// where an item starts and returns the y where the next one begins. Afterwards the object is only
// read, for its drawings and its total height. The same code serves both backends, because the
// scale and the text measures come from outside.
class Diagramacao {
 public:
  Diagramacao(const RelatorioPreparado& r, double larguraMM, double pxPorMM, const Medidas& medidas)
      : FPxPorMM(pxPorMM), FMedidas(medidas) {
    FMargem = r.MargemMM * FPxPorMM;
    // The margin is taken off both sides: an 80 mm roll with 3 mm margins leaves 74 mm for
    // content.
    FLargura = larguraMM * FPxPorMM - 2 * FMargem;
    double y = FMargem;
    for (const ItemPreparado& item : r.Itens) y = Colocar(item, y);
    // The last y already includes the top margin, so only the bottom one is added.
    FAltura = y + FMargem;
  }

  double AlturaPx() const { return FAltura; }
  double PxPorMM() const { return FPxPorMM; }
  const std::vector<Desenho>& Desenhos() const { return FDesenhos; }

 private:
  int Fonte(const EstiloTexto& e) const {
    const int tamanho = e.Tamanho == TTamanhoTexto::Grande    ? 1
                        : e.Tamanho == TTamanhoTexto::Pequeno ? 2
                                                              : 0;
    return tamanho * 2 + (e.Negrito ? 1 : 0);
  }

  // The lines of a text wrapped to a width: at blanks when it can, inside
  // a word when the word alone is wider.
  std::vector<QString> Quebrar(const std::string& texto, int fonte, double largura) const {
    // Widths are in layout units, so the limit passed in has to be in the same units.
    auto medir = [this, fonte](const QString& t) { return FMedidas.Largura(fonte, t); };
    std::vector<QString> linhas;
    for (const std::string& paragrafo : LinhasDoTexto(texto)) {
      const QString s = Q(paragrafo);
      // A paragraph that fits is kept exactly as it came, with its blanks; only a wider one is
      // split into words.
      if (medir(s) <= largura) {
        linhas.push_back(s);
        continue;
      }
      QString atual;
      for (const QString& palavra : s.split(' ')) {
        const QString tentativa = atual.isEmpty() ? palavra : atual + ' ' + palavra;
        if (medir(tentativa) <= largura) {
          atual = tentativa;
          continue;
        }
        if (!atual.isEmpty()) linhas.push_back(atual);
        // The word that did not fit opens the next line, and may still be too wide on its own.
        atual = palavra;
        // Cuts pieces off an overlong word until the rest fits. Each piece keeps at least one
        // character, so the loop ends even when the width is narrower than a single character.
        while (medir(atual) > largura && atual.size() > 1) {
          int n = static_cast<int>(atual.size()) - 1;
          while (n > 1 && medir(atual.left(n)) > largura) --n;
          linhas.push_back(atual.left(n));
          // The remainder stays in atual, so the following words can still join it on the same
          // line.
          atual = atual.mid(n);
        }
      }
      // The loop pushes a line only when the next word overflows it, so the last one is still
      // pending here.
      linhas.push_back(atual);
    }
    return linhas;
  }

  // Appends the item's drawings starting at y and returns the y below it. Vertical distances
  // follow the line height of the item's own font, so spaces and rules grow with the text size.
  double Colocar(const ItemPreparado& item, double y) {
    const int fonte = Fonte(item.Estilo);
    const double linha = FMedidas.Linha(fonte);
    switch (item.Tipo) {
      case TTipoItem::Texto: {
        for (const QString& l : Quebrar(item.Texto, fonte, FLargura)) {
          FDesenhos.push_back({Desenho::Texto, QRectF(FMargem, y, FLargura, linha), l,
                               Fonte(item.Estilo), Alinhamento(item.Estilo.Alinhar), &item});
          y += linha;
        }
        return y;
      }
      case TTipoItem::Colunas: {
        double pesos = 0;
        for (const ColunaPreparada& c : item.Colunas) pesos += c.Peso;
        double x = FMargem;
        std::size_t maior = 0;
        // A gap of 0.8 mm is kept free at the right of each column, so that neighbouring texts do
        // not touch.
        const double folga = 0.8 * FPxPorMM;
        for (const ColunaPreparada& c : item.Colunas) {
          // Weights are relative shares: 3 and 1 over 72 mm give columns of 54 and 18 mm, with
          // 53.2 and 17.2 mm usable for text. A total weight of zero gives zero width instead of a
          // division by zero.
          const double w = pesos > 0 ? FLargura * c.Peso / pesos : 0;
          // The lower bound of one unit keeps the wrapping width positive when a column is
          // narrower than the gap.
          const auto linhas = Quebrar(c.Texto, fonte, std::max(1.0, w - folga));
          for (std::size_t i = 0; i < linhas.size(); ++i)
            FDesenhos.push_back({Desenho::Texto,
                                 QRectF(x, y + static_cast<double>(i) * linha, w - folga, linha),
                                 linhas[i], Fonte(item.Estilo), Alinhamento(c.Alinhar), &item});
          // Columns wrap independently from the same top, so the one with most lines sets the
          // height of the row.
          maior = std::max(maior, linhas.size());
          x += w;
        }
        return y + static_cast<double>(maior) * linha;
      }
      case TTipoItem::Linha:
        // The rectangle is 0.6 of a line high and the backends draw the stroke through its middle,
        // which leaves equal space above and below.
        FDesenhos.push_back(
            {Desenho::Traco, QRectF(FMargem, y, FLargura, linha * 0.6), {}, 0, {}, &item});
        return y + linha * 0.6;
      case TTipoItem::Espaco:
        return y + linha * 0.5;
      case TTipoItem::Imagem: {
        // The height comes from the template and the width follows from the image's proportions,
        // up to the content width. The image is then centred.
        const double h = item.AlturaMM * FPxPorMM;
        const double w =
            std::min(FLargura, h * item.Imagem.width() / std::max(1, item.Imagem.height()));
        FDesenhos.push_back(
            {Desenho::Imagem, QRectF(FMargem + (FLargura - w) / 2, y, w, h), {}, 0, {}, &item});
        return y + h + linha * 0.3;
      }
      case TTipoItem::QRCode: {
        // The side is limited to the content width, so the code stays square and within the
        // margins on a narrow roll.
        const double lado = std::min(FLargura, item.LadoMM * FPxPorMM);
        FDesenhos.push_back({Desenho::QR,
                             QRectF(FMargem + (FLargura - lado) / 2, y, lado, lado),
                             {},
                             0,
                             {},
                             &item});
        return y + lado;
      }
    }
    return y;
  }

  double FPxPorMM;
  const Medidas& FMedidas;
  double FMargem = 0;
  double FLargura = 0;
  double FAltura = 0;
  std::vector<Desenho> FDesenhos;
};

// Calls corrida(x, y, length) for each horizontal run of dark modules.
template <class Corrida>
void CorridasQR(const MatrizQRCode& m, Corrida&& corrida) {
  // A row of dark, dark, light, dark reports (0, y, 2) and (3, y, 1). Merging modules into runs
  // means far fewer rectangles than drawing them one by one.
  for (int y = 0; y < m.Lado; ++y) {
    int x = 0;
    while (x < m.Lado) {
      if (!m.Modulo(x, y)) {
        ++x;
        continue;
      }
      int fim = x;
      while (fim < m.Lado && m.Modulo(fim, y)) ++fim;
      corrida(x, y, fim - x);
      // The search resumes right after the run, at a light module or at the end of the row.
      x = fim;
    }
  }
}

// Draws in layout order with the fonts the layout measured. Handing over another font list would
// make the texts disagree with their rectangles.
void Pintar(QPainter& p, const Diagramacao& diagramacao, const std::vector<QFont>& fontes) {
  for (const Desenho& d : diagramacao.Desenhos()) {
    switch (d.tipo) {
      case Desenho::Texto:
        p.setFont(fontes[static_cast<std::size_t>(d.fonte)]);
        p.drawText(d.area, static_cast<int>(d.alinhar | Qt::AlignTop), d.texto);
        break;
      case Desenho::Traco: {
        QPen caneta(Qt::black);
        // The pen is 0.2 mm thick at any resolution; at 600 dpi that is about 4.7 pixels.
        caneta.setWidthF(0.2 * diagramacao.PxPorMM());
        caneta.setStyle(Qt::DashLine);
        p.setPen(caneta);
        const double y = d.area.center().y();
        p.drawLine(QPointF(d.area.left(), y), QPointF(d.area.right(), y));
        // QPainter draws text with the current pen, so the dashed one must not stay set for the
        // texts that follow.
        p.setPen(Qt::black);
        break;
      }
      case Desenho::Imagem:
        p.drawImage(d.area, d.item->Imagem);
        break;
      case Desenho::QR: {
        const MatrizQRCode& m = d.item->QR;
        const double modulo = d.area.width() / m.Lado;
        // The white ground covers the whole square first, so that only the dark runs remain to be
        // drawn.
        p.fillRect(d.area, Qt::white);
        // A hair of overlap keeps neighbouring runs from showing seams.
        CorridasQR(m, [&](int x, int y, int n) {
          p.fillRect(QRectF(d.area.left() + x * modulo, d.area.top() + y * modulo, n * modulo + 0.5,
                            modulo + 0.5),
                     Qt::black);
        });
        break;
      }
    }
  }
}

void AjustarPagina(QPagedPaintDevice& dispositivo, double larguraMM, double alturaMM) {
  // ExactMatch stops Qt from swapping the roll's size for a standard paper size that is merely
  // close.
  dispositivo.setPageSize(QPageSize(QSizeF(larguraMM, alturaMM), QPageSize::Millimeter,
                                    QStringLiteral("Bobina"), QPageSize::ExactMatch));
  // The layout already includes the report's margin, so a page margin would shift the content a
  // second time.
  dispositivo.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A receipt laid out on a paint device, with the fonts it paints with.
struct ReciboNoDispositivo {
  ReciboNoDispositivo(const RelatorioPreparado& r, double larguraMM, QPaintDevice& dispositivo)
      : Fontes(FontesDoRelatorio(r)),
        Medidas(Fontes, dispositivo),
        Diagrama(r, larguraMM, dispositivo.logicalDpiX() / 25.4, Medidas) {}
  // The declaration order matters: members are initialised in this order, the metrics need the
  // fonts, and the layout needs the metrics. The layout also keeps a reference to Medidas, so a
  // copied or moved object would refer to the old one.
  std::vector<QFont> Fontes;
  MedidasDoDispositivo Medidas;
  Diagramacao Diagrama;
};

double AlturaMM(const Diagramacao& d, double larguraMM) {
  // A page is never shorter than it is wide: a receipt of 50 mm on an 80 mm roll gets a page of 80
  // by 80 mm.
  return std::max(larguraMM, d.AlturaPx() / d.PxPorMM());
}

// PDF user space counts 72 points to the inch, so 80 mm is about 226.8 points.
constexpr double kPontosPorMM = 72 / 25.4;

// The receipts as a PDF file made here: each page's drawings become a
// content stream in points, the texts drawn with subsets of the template's
// faces embedded as CID fonts, the logo as an image.
class DocumentoPDF {
 public:
  // False when a face of the template cannot be embedded this way, or a
  // text has a character the face lacks (Qt's engine takes it from
  // another font).
  bool Montar(const std::vector<RelatorioPreparado>& recibos, double larguraMM) {
    // Lays out each receipt and writes its content stream, collecting faces, glyphs and images
    // across the pages as it goes. Arquivo relies on these collections, so it may only run after
    // this returned true. On false the object may hold some of the pages and has to be dropped.
    for (const RelatorioPreparado& r : recibos) {
      std::vector<const FaceTrueType*> faces;
      std::vector<double> tamanhos;
      std::vector<int> recursos;
      for (const QFont& f : FontesDoRelatorio(r)) {
        const FaceTrueType* face = FaceTrueType::DaFonte(f);
        if (face == nullptr) return false;
        faces.push_back(face);
        tamanhos.push_back(f.pointSizeF());
        // recursos maps the layout's font index to the number of the embedded face, so styles that
        // resolve to the same face share one resource and differ only in size.
        recursos.push_back(Recurso(face));
      }
      const MedidasDasFaces medidas(faces, tamanhos);
      const Diagramacao d(r, larguraMM, kPontosPorMM, medidas);
      // Checked before any content is written, because an embedded font has no fallback: a
      // character the face lacks must send the whole document to the other engine.
      for (const Desenho& desenho : d.Desenhos())
        if (desenho.tipo == Desenho::Texto &&
            !faces[static_cast<std::size_t>(desenho.fonte)]->Cobre(desenho.texto))
          return false;
      Pagina pagina;
      pagina.Largura = larguraMM * kPontosPorMM;
      pagina.Altura = AlturaMM(d, larguraMM) * kPontosPorMM;
      // The height is passed along because PDF counts y from the bottom of the page while the
      // layout counts from the top.
      pagina.Conteudo = Conteudo(d, faces, tamanhos, recursos, pagina.Altura);
      FPaginas.push_back(std::move(pagina));
    }
    return true;
  }

  std::string Arquivo(const MetadadosPDF& metadados) {
    EscritorPDF pdf;
    // Numbers are reserved before the objects are written, since they refer to one another in both
    // directions: a page names its parent, and the parent lists its pages.
    const int catalogo = pdf.Reservar();
    const int paginas = pdf.Reservar();
    const int informacoes = pdf.Reservar();
    // One resource dictionary serves every page, which is why faces and images are numbered across
    // the document and not per page.
    const int recursos = pdf.Reservar();
    std::string lista;
    for (const Pagina& pagina : FPaginas) {
      const int n = pdf.Reservar();
      const int conteudo = pdf.Reservar();
      pdf.Objeto(n, "<< /Type /Page /Parent " + Ref(paginas) + " /MediaBox [0 0 " +
                        NumeroPDF(pagina.Largura) + " " + NumeroPDF(pagina.Altura) +
                        "] /Resources " + Ref(recursos) + " /Contents " + Ref(conteudo) + " >>");
      // The fastest level: a receipt is written while the customer waits,
      // and the page's text compresses nearly as well at it.
      pdf.Fluxo(conteudo, "", ComprimirFlate(pagina.Conteudo, 1), true);
      lista += Ref(n) + " ";
    }
    pdf.Objeto(paginas, "<< /Type /Pages /Kids [" + lista + "] /Count " +
                            std::to_string(FPaginas.size()) + " >>");
    std::string dicionario = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    // Ref(Fonte(...)) also writes the font's objects into the file. The glyph sets must be
    // complete by then, which holds because the page contents were built beforehand.
    for (std::size_t i = 0; i < FFaces.size(); ++i)
      dicionario += " /F" + std::to_string(i) + " " + Ref(Fonte(pdf, i));
    dicionario += " >> /XObject <<";
    for (std::size_t i = 0; i < FImagens.size(); ++i)
      dicionario += " /Im" + std::to_string(i) + " " + Ref(Imagem(pdf, *FImagens[i]));
    pdf.Objeto(recursos, dicionario + " >> >>");
    pdf.Objeto(catalogo, "<< /Type /Catalog /Pages " + Ref(paginas) + " >>");
    // Taken in UTC to match the Z appended to the creation date below.
    const std::string data =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    pdf.Objeto(informacoes, "<< /Title " + TextoPDF(metadados.Titulo) + " /Creator " +
                                TextoPDF(metadados.Criador) + " /CreationDate (D:" + data +
                                "Z) >>");
    return pdf.Terminar(catalogo, informacoes);
  }

 private:
  struct Pagina {
    double Largura = 0;
    double Altura = 0;
    std::string Conteudo;
  };

  static std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

  // Returns the number of a face, adding it on first use. FFaces and FUsados grow together, so one
  // index is valid in both.
  int Recurso(const FaceTrueType* face) {
    for (std::size_t i = 0; i < FFaces.size(); ++i)
      if (FFaces[i] == face) return static_cast<int>(i);
    FFaces.push_back(face);
    FUsados.emplace_back();
    return static_cast<int>(FFaces.size()) - 1;
  }

  int RecursoImagem(const QImage& imagem) {
    // Copies of a QImage that share their pixels have the same cache key, so a logo repeated on
    // several receipts is embedded once.
    for (std::size_t i = 0; i < FImagens.size(); ++i)
      if (FImagens[i]->cacheKey() == imagem.cacheKey()) return static_cast<int>(i);
    // Only the address is kept, and the pixels are read later in Arquivo; the receipts given to
    // Montar must therefore outlive that call.
    FImagens.push_back(&imagem);
    return static_cast<int>(FImagens.size()) - 1;
  }

  std::string Conteudo(const Diagramacao& d, const std::vector<const FaceTrueType*>& faces,
                       const std::vector<double>& tamanhos, const std::vector<int>& recursos,
                       double altura) {
    std::string c;
    auto n = [](double v) { return NumeroPDF(v); };
    for (const Desenho& desenho : d.Desenhos()) {
      const QRectF& a = desenho.area;
      switch (desenho.tipo) {
        case Desenho::Texto: {
          const auto f = static_cast<std::size_t>(desenho.fonte);
          const FaceTrueType& face = *faces[f];
          const double tamanho = tamanhos[f];
          // Measured with the same face and size as the layout, so centred and right-aligned lines
          // stay inside the width they were wrapped to.
          const double largura = face.Largura(desenho.texto) * tamanho;
          double x = a.left();
          if ((desenho.alinhar & Qt::AlignRight) != 0)
            x = a.right() - largura;
          else if ((desenho.alinhar & Qt::AlignHCenter) != 0)
            x = a.left() + (a.width() - largura) / 2;
          // Text is placed by its baseline, not its top. On a page 300 points high, a line at 20
          // with an ascent of 0.9 and size 10 has its baseline at 29, written as 271 from the
          // bottom.
          const double base = a.top() + face.Ascendente() * tamanho;
          // Mostrar gets the face's set to note the glyphs it shows; Fonte later builds the
          // embedded subset from it.
          std::set<std::uint16_t>& usados = FUsados[static_cast<std::size_t>(recursos[f])];
          c += "BT /F" + std::to_string(recursos[f]) + " " + n(tamanho) + " Tf " + n(x) + " " +
               n(altura - base) + " Td " + face.Mostrar(desenho.texto, usados) + " TJ ET\n";
          break;
        }
        case Desenho::Traco: {
          // Qt's dash line: dashes of four pen widths, gaps of two.
          const double caneta = 0.2 * kPontosPorMM;
          const double y = altura - a.center().y();
          // The q and Q pair confines the width, cap and dash pattern to this stroke. Cap style 2
          // is the projecting square, which is also the default cap of a QPen.
          c += "q " + n(caneta) + " w 2 J [" + n(4 * caneta) + " " + n(2 * caneta) + "] 0 d " +
               n(a.left()) + " " + n(y) + " m " + n(a.right()) + " " + n(y) + " l S Q\n";
          break;
        }
        case Desenho::Imagem:
          // An image fills the unit square in PDF, so the matrix scales it to the area and moves
          // its lower left corner into place.
          c += "q " + n(a.width()) + " 0 0 " + n(a.height()) + " " + n(a.left()) + " " +
               n(altura - a.bottom()) + " cm /Im" +
               std::to_string(RecursoImagem(desenho.item->Imagem)) + " Do Q\n";
          break;
        case Desenho::QR: {
          const MatrizQRCode& m = desenho.item->QR;
          const double modulo = a.width() / m.Lado;
          // Paints the ground white, then sets the fill back to black for the modules and for the
          // texts that come after.
          c += "1 g " + n(a.left()) + " " + n(altura - a.bottom()) + " " + n(a.width()) + " " +
               n(a.height()) + " re f 0 g\n";
          // One path for every run: filled at once, neighbouring runs show no seams.
          CorridasQR(m, [&](int x, int y, int comprimento) {
            // The re operator starts at the lower left corner, hence y + 1. With 2-point modules
            // and the code's top at 100 on a 300-point page, row 0 starts at 198.
            c += n(a.left() + x * modulo) + " " + n(altura - a.top() - (y + 1) * modulo) + " " +
                 n(comprimento * modulo) + " " + n(modulo) + " re\n";
          });
          c += "f\n";
          break;
        }
      }
    }
    return c;
  }

  // Writes the chain of objects a composite font needs and returns the number of the outermost
  // one, which the pages refer to: Type0 font, CID font, descriptor and font program, plus the map
  // back to Unicode that lets readers search and copy the text.
  int Fonte(EscritorPDF& pdf, std::size_t i) {
    const FaceTrueType& face = *FFaces[i];
    const std::shared_ptr<const SubconjuntoFonte> s = face.Subconjunto(FUsados[i]);
    const int tipo0 = pdf.Reservar();
    const int cid = pdf.Reservar();
    const int descritor = pdf.Reservar();
    const int programa = pdf.Reservar();
    const int texto = pdf.Reservar();
    pdf.Objeto(tipo0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + s->Nome +
                          " /Encoding /Identity-H /DescendantFonts [" + Ref(cid) + "] /ToUnicode " +
                          Ref(texto) + " >>");
    // The identity map makes the codes in the page text glyph numbers of the embedded program. The
    // default width is 0, so the widths of the drawn glyphs have to come from the /W array.
    pdf.Objeto(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + s->Nome +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                        ">> /FontDescriptor " +
                        Ref(descritor) + " /CIDToGIDMap /Identity /DW 0 /W " + s->Larguras + " >>");
    pdf.Objeto(descritor, "<< /Type /FontDescriptor /FontName /" + s->Nome + " " +
                              face.Descritor() + " /FontFile2 " + Ref(programa) + " >>");
    // Length1 is the size of the font program before compression, as PDF requires for TrueType
    // data.
    pdf.Fluxo(programa, "/Length1 " + std::to_string(s->TamanhoPrograma), s->ProgramaComprimido,
              true);
    pdf.Fluxo(texto, "", s->ParaUnicodeComprimido, true);
    return tipo0;
  }

  static int Imagem(EscritorPDF& pdf, const QImage& original) {
    const bool alfa = original.hasAlphaChannel();
    // Both formats have a fixed byte order, red first, whatever the machine's endianness, so the
    // bytes can be copied straight into the stream.
    const QImage imagem =
        original.convertToFormat(alfa ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const auto largura = static_cast<std::size_t>(imagem.width());
    std::string cores;
    std::string opacidade;
    bool transparente = false;
    for (int y = 0; y < imagem.height(); ++y) {
      // Read row by row because QImage pads its rows to 4 bytes: an RGB row 5 pixels wide takes 16
      // bytes, of which only 15 belong in the PDF.
      const auto* linha = reinterpret_cast<const char*>(imagem.constScanLine(y));
      if (!alfa) {
        cores.append(linha, largura * 3);
        continue;
      }
      for (std::size_t x = 0; x < largura; ++x) {
        cores.append(linha + x * 4, 3);
        opacidade += linha[x * 4 + 3];
        // An image that has an alpha channel but is opaque throughout needs no mask, and none is
        // written.
        transparente = transparente || static_cast<unsigned char>(linha[x * 4 + 3]) != 255;
      }
    }
    const std::string tamanho = " /Width " + std::to_string(imagem.width()) + " /Height " +
                                std::to_string(imagem.height()) + " /BitsPerComponent 8";
    const int n = pdf.Reservar();
    std::string dicionario = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + tamanho;
    if (transparente) {
      // PDF keeps opacity apart from colour, as a grey image of the same size that the main one
      // names as its soft mask.
      const int mascara = pdf.Reservar();
      pdf.FluxoComprimindo(
          mascara, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + tamanho, opacidade);
      dicionario += " /SMask " + Ref(mascara);
    }
    pdf.FluxoComprimindo(n, dicionario, cores);
    return n;
  }

  std::vector<Pagina> FPaginas;
  std::vector<const FaceTrueType*> FFaces;       // /F<i>
  std::vector<std::set<std::uint16_t>> FUsados;  // glyphs drawn, by face
  std::vector<const QImage*> FImagens;           // /Im<i>
};

}  // namespace

void GarantirAplicacaoQt() {
  // A program that already has its own Qt application keeps it, and nothing is changed.
  if (QCoreApplication::instance() != nullptr) return;
  // Static because QGuiApplication keeps a reference to argc and uses argv for as long as it
  // lives.
  static int argc = 1;
  static char nome[] = "balcao";
  static char* argv[] = {nome, nullptr};
  // Has to be set before the application is created, which is when Qt picks its platform.
  // Offscreen lets receipts be made without a display, and a value already set in the environment
  // wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication aplicacao(argc, argv);
}

double AlturaReciboMM(const RelatorioPreparado& relatorio, double larguraMM,
                      QPagedPaintDevice& dispositivo) {
  GarantirAplicacaoQt();
  // Runs the full layout only to measure it; nothing is painted and the device's page is left
  // alone.
  const ReciboNoDispositivo r(relatorio, larguraMM, dispositivo);
  return AlturaMM(r.Diagrama, larguraMM);
}

bool PintarRecibos(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                   QPagedPaintDevice& dispositivo) {
  // With no receipts there is no first page to size, so the device is left untouched and this
  // counts as success.
  if (recibos.empty()) return true;
  GarantirAplicacaoQt();
  // Held by pointer so the vector can grow without moving a receipt, whose layout refers to its
  // own metrics.
  std::vector<std::unique_ptr<ReciboNoDispositivo>> paginas;
  for (const RelatorioPreparado& r : recibos)
    paginas.push_back(std::make_unique<ReciboNoDispositivo>(r, larguraMM, dispositivo));
  // The first page's size has to be in place before the painter begins, since begin opens that
  // page.
  AjustarPagina(dispositivo, larguraMM, AlturaMM(paginas.front()->Diagrama, larguraMM));
  QPainter p;
  if (!p.begin(&dispositivo)) return false;
  p.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    if (i > 0) {
      // Each receipt has its own length, and the new size applies to the page that newPage starts,
      // so it is set first.
      AjustarPagina(dispositivo, larguraMM, AlturaMM(paginas[i]->Diagrama, larguraMM));
      dispositivo.newPage();
    }
    Pintar(p, paginas[i]->Diagrama, paginas[i]->Fontes);
  }
  // Ending the painter finishes the output, so its result is part of the success reported.
  return p.end();
}

namespace {

// A template font without TrueType outlines, or a character it lacks, goes
// through Qt's PDF engine.
void GravarComQt(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                 const std::string& arquivo, const MetadadosPDF& metadados) {
  QPdfWriter pdf(Q(arquivo));
  // Set before painting, because the layout takes its pixels per millimetre from the device: 600
  // dpi gives about 23.6.
  pdf.setResolution(600);
  pdf.setTitle(Q(metadados.Titulo));
  pdf.setCreator(Q(metadados.Criador));
  if (!PintarRecibos(recibos, larguraMM, pdf))
    throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo);
}

}  // namespace

void GravarRecibosPDF(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                      const std::string& arquivo, const MetadadosPDF& metadados) {
  // Needed before Montar, which creates and resolves QFont objects.
  GarantirAplicacaoQt();
  DocumentoPDF documento;
  if (recibos.empty() || !documento.Montar(recibos, larguraMM)) {
    GravarComQt(recibos, larguraMM, arquivo, metadados);
    return;
  }
  std::string bytes;
  try {
    // The whole PDF is built in memory before the file is opened, so falling back to Qt here
    // leaves no partial file behind.
    bytes = documento.Arquivo(metadados);
  } catch (const std::out_of_range&) {
    // A glyph beyond the usual set whose outline the font tables do not hold.
    GravarComQt(recibos, larguraMM, arquivo, metadados);
    return;
  }
  std::FILE* f = std::fopen(arquivo.c_str(), "wb");
  // A short write counts as failure, not only a file that could not be opened.
  bool gravou = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a failed write. Its
  // result matters because buffered data may only reach the disk at that point.
  if (f != nullptr) gravou = std::fclose(f) == 0 && gravou;
  if (!gravou) throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo);
}

}  // namespace balcao
