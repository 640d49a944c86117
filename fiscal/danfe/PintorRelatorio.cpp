#include "fiscal/danfe/PintorRelatorio.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <stdexcept>
#include <vector>

namespace balcao {
namespace {

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// One drawing of the laid-out receipt, in device pixels.
struct Desenho {
  enum Tipo { Texto, Traco, Imagem, QR } tipo = Texto;
  QRectF area;
  QString texto;
  int fonte = 0;  // index into the fonts of the layout
  Qt::Alignment alinhar = Qt::AlignLeft;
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

class Diagramacao {
 public:
  Diagramacao(const RelatorioPreparado& r, double larguraMM, QPaintDevice& dispositivo)
      : FPxPorMM(dispositivo.logicalDpiX() / 25.4) {
    for (int tamanho = 0; tamanho < 3; ++tamanho) {
      for (int negrito = 0; negrito < 2; ++negrito) {
        QFont f(Q(r.Fonte));
        const double escala = tamanho == 1 ? 1.35 : tamanho == 2 ? 0.85 : 1.0;
        f.setPointSizeF(r.TamanhoFonte * escala);
        f.setBold(negrito == 1);
        FFontes.push_back(f);
        FMetricas.emplace_back(f, &dispositivo);
      }
    }
    FMargem = r.MargemMM * FPxPorMM;
    FLargura = larguraMM * FPxPorMM - 2 * FMargem;
    double y = FMargem;
    for (const ItemPreparado& item : r.Itens) y = Colocar(item, y);
    FAltura = y + FMargem;
  }

  double AlturaPx() const { return FAltura; }
  double PxPorMM() const { return FPxPorMM; }

  void Pintar(QPainter& p) const {
    for (const Desenho& d : FDesenhos) {
      switch (d.tipo) {
        case Desenho::Texto:
          p.setFont(FFontes[static_cast<std::size_t>(d.fonte)]);
          p.drawText(d.area, static_cast<int>(d.alinhar | Qt::AlignTop), d.texto);
          break;
        case Desenho::Traco: {
          QPen caneta(Qt::black);
          caneta.setWidthF(0.2 * FPxPorMM);
          caneta.setStyle(Qt::DashLine);
          p.setPen(caneta);
          const double y = d.area.center().y();
          p.drawLine(QPointF(d.area.left(), y), QPointF(d.area.right(), y));
          p.setPen(Qt::black);
          break;
        }
        case Desenho::Imagem:
          p.drawImage(d.area, d.item->Imagem);
          break;
        case Desenho::QR: {
          const MatrizQRCode& m = d.item->QR;
          const double modulo = d.area.width() / m.Lado;
          p.fillRect(d.area, Qt::white);
          for (int y = 0; y < m.Lado; ++y) {
            int x = 0;
            while (x < m.Lado) {
              if (!m.Modulo(x, y)) {
                ++x;
                continue;
              }
              int fim = x;
              while (fim < m.Lado && m.Modulo(fim, y)) ++fim;
              // A hair of overlap keeps neighbouring runs from showing seams.
              p.fillRect(QRectF(d.area.left() + x * modulo, d.area.top() + y * modulo,
                                (fim - x) * modulo + 0.5, modulo + 0.5),
                         Qt::black);
              x = fim;
            }
          }
          break;
        }
      }
    }
  }

 private:
  int Fonte(const EstiloTexto& e) const {
    const int tamanho = e.Tamanho == TTamanhoTexto::Grande    ? 1
                        : e.Tamanho == TTamanhoTexto::Pequeno ? 2
                                                              : 0;
    return tamanho * 2 + (e.Negrito ? 1 : 0);
  }

  // The lines of a text wrapped to a width: at blanks when it can, inside
  // a word when the word alone is wider.
  std::vector<QString> Quebrar(const std::string& texto, const QFontMetricsF& fm,
                               double largura) const {
    std::vector<QString> linhas;
    for (const std::string& paragrafo : LinhasDoTexto(texto)) {
      const QString s = Q(paragrafo);
      if (fm.horizontalAdvance(s) <= largura) {
        linhas.push_back(s);
        continue;
      }
      QString atual;
      for (const QString& palavra : s.split(' ')) {
        const QString tentativa = atual.isEmpty() ? palavra : atual + ' ' + palavra;
        if (fm.horizontalAdvance(tentativa) <= largura) {
          atual = tentativa;
          continue;
        }
        if (!atual.isEmpty()) linhas.push_back(atual);
        atual = palavra;
        while (fm.horizontalAdvance(atual) > largura && atual.size() > 1) {
          int n = static_cast<int>(atual.size()) - 1;
          while (n > 1 && fm.horizontalAdvance(atual.left(n)) > largura) --n;
          linhas.push_back(atual.left(n));
          atual = atual.mid(n);
        }
      }
      linhas.push_back(atual);
    }
    return linhas;
  }

  double Colocar(const ItemPreparado& item, double y) {
    const QFontMetricsF& fm = FMetricas[static_cast<std::size_t>(Fonte(item.Estilo))];
    const double linha = fm.lineSpacing();
    switch (item.Tipo) {
      case TTipoItem::Texto: {
        for (const QString& l : Quebrar(item.Texto, fm, FLargura)) {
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
        const double folga = 0.8 * FPxPorMM;
        for (const ColunaPreparada& c : item.Colunas) {
          const double w = pesos > 0 ? FLargura * c.Peso / pesos : 0;
          const auto linhas = Quebrar(c.Texto, fm, std::max(1.0, w - folga));
          for (std::size_t i = 0; i < linhas.size(); ++i)
            FDesenhos.push_back({Desenho::Texto,
                                 QRectF(x, y + static_cast<double>(i) * linha, w - folga, linha),
                                 linhas[i], Fonte(item.Estilo), Alinhamento(c.Alinhar), &item});
          maior = std::max(maior, linhas.size());
          x += w;
        }
        return y + static_cast<double>(maior) * linha;
      }
      case TTipoItem::Linha:
        FDesenhos.push_back(
            {Desenho::Traco, QRectF(FMargem, y, FLargura, linha * 0.6), {}, 0, {}, &item});
        return y + linha * 0.6;
      case TTipoItem::Espaco:
        return y + linha * 0.5;
      case TTipoItem::Imagem: {
        const double h = item.AlturaMM * FPxPorMM;
        const double w =
            std::min(FLargura, h * item.Imagem.width() / std::max(1, item.Imagem.height()));
        FDesenhos.push_back(
            {Desenho::Imagem, QRectF(FMargem + (FLargura - w) / 2, y, w, h), {}, 0, {}, &item});
        return y + h + linha * 0.3;
      }
      case TTipoItem::QRCode: {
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
  std::vector<QFont> FFontes;
  std::vector<QFontMetricsF> FMetricas;
  double FMargem = 0;
  double FLargura = 0;
  double FAltura = 0;
  std::vector<Desenho> FDesenhos;
};

void AjustarPagina(QPagedPaintDevice& dispositivo, double larguraMM, double alturaMM) {
  dispositivo.setPageSize(QPageSize(QSizeF(larguraMM, alturaMM), QPageSize::Millimeter,
                                    QStringLiteral("Bobina"), QPageSize::ExactMatch));
  dispositivo.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void GarantirAplicacaoQt() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char nome[] = "balcao";
  static char* argv[] = {nome, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication aplicacao(argc, argv);
}

double AlturaReciboMM(const RelatorioPreparado& relatorio, double larguraMM,
                      QPagedPaintDevice& dispositivo) {
  GarantirAplicacaoQt();
  const Diagramacao d(relatorio, larguraMM, dispositivo);
  return std::max(larguraMM, d.AlturaPx() / d.PxPorMM());
}

bool PintarRecibos(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                   QPagedPaintDevice& dispositivo) {
  if (recibos.empty()) return true;
  GarantirAplicacaoQt();
  std::vector<std::unique_ptr<Diagramacao>> paginas;
  for (const RelatorioPreparado& r : recibos)
    paginas.push_back(std::make_unique<Diagramacao>(r, larguraMM, dispositivo));
  auto altura = [larguraMM](const Diagramacao& d) {
    return std::max(larguraMM, d.AlturaPx() / d.PxPorMM());
  };
  AjustarPagina(dispositivo, larguraMM, altura(*paginas.front()));
  QPainter p;
  if (!p.begin(&dispositivo)) return false;
  p.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    if (i > 0) {
      AjustarPagina(dispositivo, larguraMM, altura(*paginas[i]));
      dispositivo.newPage();
    }
    paginas[i]->Pintar(p);
  }
  return p.end();
}

void GravarRecibosPDF(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                      const std::string& arquivo, const MetadadosPDF& metadados) {
  GarantirAplicacaoQt();
  QPdfWriter pdf(Q(arquivo));
  pdf.setResolution(600);
  pdf.setTitle(Q(metadados.Titulo));
  pdf.setCreator(Q(metadados.Criador));
  if (!PintarRecibos(recibos, larguraMM, pdf))
    throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo);
}

}  // namespace balcao
