// The receipt PDF as this program writes it, where the receipts of a sale do
// not reach: characters beyond the font subset kept ready, accented glyphs
// made of other glyphs, alignment against the widths the file declares, a
// logo with transparency, receipts of different heights in one file. Every
// file must also pass qpdf's structural check.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>
#include <string>
#include <vector>

#include "fiscal/danfe/PintorRelatorio.h"
#include "support/ReciboTeste.h"

namespace balcao::teste {
namespace {

constexpr double kPontosPorMM = 72 / 25.4;

ItemPreparado Texto(const std::string& texto, TAlinhamento alinhar = TAlinhamento::Esquerda,
                    bool negrito = false) {
  ItemPreparado item;
  item.Texto = texto;
  item.Estilo.Alinhar = alinhar;
  item.Estilo.Negrito = negrito;
  return item;
}

// Writes the receipts and checks the file's structure with qpdf.
std::string Gravar(const PastaTemporariaDanfe& pasta,
                   const std::vector<RelatorioPreparado>& recibos, double larguraMM = 80) {
  const std::string arquivo = pasta.Caminho() + "recibo.pdf";
  GravarRecibosPDF(recibos, larguraMM, arquivo, {"Recibo", "Balcão teste"});
  std::string saida;
  EXPECT_EQ(Executar("qpdf --check " + Sh(arquivo), saida), 0) << saida;
  return arquivo;
}

// The first page rendered at 72 dpi (one pixel per point), RGB.
struct Imagem {
  int largura = 0;
  int altura = 0;
  std::string rgb;
  const unsigned char* Pixel(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) +
            static_cast<std::size_t>(x)) *
               3;
  }
  int Escuros() const {
    int n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (static_cast<unsigned char>(rgb[i]) + static_cast<unsigned char>(rgb[i + 1]) +
              static_cast<unsigned char>(rgb[i + 2]) <
          384)
        ++n;
    return n;
  }
};

Imagem Renderizar(const std::string& pdf, const PastaTemporariaDanfe& pasta) {
  std::string saida;
  const std::string base = pasta.Caminho() + "render";
  EXPECT_EQ(Executar("pdftoppm -r 72 -singlefile " + Sh(pdf) + " " + Sh(base), saida), 0) << saida;
  const std::string ppm = LerArquivo(base + ".ppm");
  Imagem img;
  std::size_t p = 0;
  auto campo = [&]() {
    while (p < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[p]))) ++p;
    const std::size_t inicio = p;
    while (p < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[p]))) ++p;
    return ppm.substr(inicio, p - inicio);
  };
  if (campo() != "P6") return img;
  img.largura = std::stoi(campo());
  img.altura = std::stoi(campo());
  campo();  // maximum value
  img.rgb = ppm.substr(p + 1);
  EXPECT_EQ(img.rgb.size(), static_cast<std::size_t>(img.largura * img.altura * 3));
  return img;
}

TEST(DanfePDFEscrita, TextosDentroEForaDoConjuntoUsualSaemComoForamEscritos) {
  const std::vector<std::string> textos = {
      "Preço unitário – R$ 10,00 • “aspas” € ™ …",  // Latin-1 and Windows-1252
      "Ŵŵ ĝ ř ő ł Ğ",                               // Latin Extended-A, beyond it
      "Ελληνικά Кириллица",                         // other scripts of the font
  };
  RelatorioPreparado r;
  for (const std::string& t : textos) {
    r.Itens.push_back(Texto(t));
    r.Itens.push_back(Texto(t, TAlinhamento::Esquerda, true));
  }
  PastaTemporariaDanfe pasta;
  const std::string pdf = Gravar(pasta, {r});
  const std::string lido = TextoDoPDF(pdf);
  for (const std::string& t : textos) {
    const std::size_t primeira = lido.find(t);
    ASSERT_NE(primeira, std::string::npos) << t << "\n" << lido;
    EXPECT_NE(lido.find(t, primeira + t.size()), std::string::npos) << "negrito: " << t;
  }
  // A document within the usual set and the next one beyond it: the shared
  // subset is not changed by the second.
  r.Itens = {Texto("Café")};
  EXPECT_NE(TextoDoPDF(Gravar(pasta, {r})).find("Café"), std::string::npos);
}

// A character the template's face lacks (mathematical bold A: in DejaVu
// Serif, not in DejaVu Sans) is drawn from another font, as Qt finds one,
// not as the empty box of the missing glyph.
TEST(DanfePDFEscrita, CaractereQueAFonteNaoTemVemDeOutraFonte) {
  RelatorioPreparado r;
  r.Itens = {Texto("Total 𝐀 pago"), Texto("Ação", TAlinhamento::Direita, true)};
  PastaTemporariaDanfe pasta;
  const std::string pdf = Gravar(pasta, {r});
  EXPECT_NE(TextoDoPDF(pdf).find("Ação"), std::string::npos);
  std::string fontes;
  Executar("pdffonts " + Sh(pdf), fontes);
  bool outra = false;
  const std::regex nome(R"re(\n(?:[A-Z]{6}\+)?(\S+))re");
  for (auto it = std::sregex_iterator(fontes.begin(), fontes.end(), nome);
       it != std::sregex_iterator(); ++it)
    outra = outra || ((*it)[1].str().rfind("DejaVuSans", 0) != 0 && (*it)[1].str() != "name" &&
                      (*it)[1].str().find("---") == std::string::npos);
  EXPECT_TRUE(outra) << fontes;
}

// An accented glyph may be drawn from other glyphs (the letter and the
// accent): it must come out with more ink than the bare letter.
TEST(DanfePDFEscrita, GlifosCompostosDesenhamSeusComponentes) {
  struct Caso {
    const char* composto;
    const char* base;
  };
  for (const Caso& caso : {Caso{"ê", "e"}, Caso{"Ã", "A"}, Caso{"ŵ", "w"}, Caso{"Ř", "R"}}) {
    auto tinta = [](const std::string& texto) {
      RelatorioPreparado r;
      r.TamanhoFonte = 60;
      r.Itens = {Texto(texto, TAlinhamento::Centro, true)};
      PastaTemporariaDanfe pasta;
      return Renderizar(Gravar(pasta, {r}), pasta).Escuros();
    };
    const int base = tinta(caso.base);
    EXPECT_GT(base, 50) << caso.base;
    EXPECT_GT(tinta(caso.composto), base + 20) << caso.composto;
  }
}

// pdftotext places words by the widths the file declares; text aligned to
// the right or centred with other widths would miss the edge or the centre.
TEST(DanfePDFEscrita, AlinhamentoBateComAsLargurasDoArquivo) {
  struct Caso {
    TAlinhamento alinhar;
    bool negrito;
    double larguraMM;
  };
  for (const Caso& caso :
       {Caso{TAlinhamento::Direita, false, 80}, Caso{TAlinhamento::Direita, true, 58},
        Caso{TAlinhamento::Centro, false, 80}, Caso{TAlinhamento::Centro, true, 58}}) {
    RelatorioPreparado r;
    r.Itens = {Texto("Total:R$1.234,56€ŵ", caso.alinhar, caso.negrito)};
    PastaTemporariaDanfe pasta;
    const std::string pdf = Gravar(pasta, {r}, caso.larguraMM);
    std::string saida;
    Executar("pdftotext -bbox " + Sh(pdf) + " -", saida);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        saida, m, std::regex(R"re(xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)")re")))
        << saida;
    const double xMin = std::stod(m[1]);
    const double xMax = std::stod(m[2]);
    const double margem = r.MargemMM * kPontosPorMM;
    const double pagina = caso.larguraMM * kPontosPorMM;
    if (caso.alinhar == TAlinhamento::Direita)
      EXPECT_NEAR(xMax, pagina - margem, 0.3) << caso.larguraMM << " " << caso.negrito;
    else
      EXPECT_NEAR((xMin + xMax) / 2, pagina / 2, 0.3) << caso.larguraMM << " " << caso.negrito;
  }
}

// A logo 40 mm wide and 20 mm tall, centred on 80 mm paper below the 2 mm
// margin: its left half red, its right half blue, or transparent.
TEST(DanfePDFEscrita, LogoOpacoOuComTransparencia) {
  struct Caso {
    const char* nome;
    QImage::Format formato;
    QColor direita;
    int esperado[3];  // the right half on paper
  };
  for (const Caso& caso :
       {Caso{"opaco", QImage::Format_RGB32, Qt::blue, {0, 0, 255}},
        Caso{"transparente", QImage::Format_ARGB32, QColor(0, 0, 255, 0), {255, 255, 255}}}) {
    QImage logo(40, 20, caso.formato);
    logo.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
      for (int x = 20; x < 40; ++x) logo.setPixelColor(x, y, caso.direita);
    RelatorioPreparado r;
    ItemPreparado item;
    item.Tipo = TTipoItem::Imagem;
    item.Imagem = logo;
    item.AlturaMM = 20;
    r.Itens = {item, Texto("depois do logo")};
    PastaTemporariaDanfe pasta;
    const Imagem pagina = Renderizar(Gravar(pasta, {r}), pasta);
    ASSERT_GT(pagina.altura, 0) << caso.nome;
    const int y = static_cast<int>(12 * kPontosPorMM);
    const unsigned char* esquerda = pagina.Pixel(static_cast<int>(30 * kPontosPorMM), y);
    const unsigned char* direita = pagina.Pixel(static_cast<int>(50 * kPontosPorMM), y);
    EXPECT_EQ(esquerda[0], 255) << caso.nome;
    EXPECT_EQ(esquerda[1], 0) << caso.nome;
    EXPECT_EQ(esquerda[2], 0) << caso.nome;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(direita[c], caso.esperado[c]) << caso.nome << " " << c;
  }
}

TEST(DanfePDFEscrita, RecibosDeAlturasDiferentesNumArquivo) {
  RelatorioPreparado curto;
  curto.Itens = {Texto("PRIMEIRO RECIBO")};
  RelatorioPreparado longo;
  for (int i = 0; i < 60; ++i) longo.Itens.push_back(Texto("linha " + std::to_string(i)));
  longo.Itens.push_back(Texto("SEGUNDO RECIBO ŵ"));
  PastaTemporariaDanfe pasta;
  const std::string pdf = Gravar(pasta, {curto, longo});
  std::string info;
  Executar("pdfinfo -f 1 -l 2 " + Sh(pdf), info);
  const std::regex tamanho(R"re(size:\s+([0-9.]+) x ([0-9.]+) pts)re");
  std::vector<double> alturas;
  for (auto it = std::sregex_iterator(info.begin(), info.end(), tamanho);
       it != std::sregex_iterator(); ++it) {
    EXPECT_NEAR(std::stod((*it)[1]), 80 * kPontosPorMM, 0.01);
    alturas.push_back(std::stod((*it)[2]));
  }
  ASSERT_EQ(alturas.size(), 2U) << info;
  EXPECT_NEAR(alturas[0], 80 * kPontosPorMM, 0.01);  // never shorter than wide
  EXPECT_GT(alturas[1], 2 * alturas[0]);
  std::string pagina;
  Executar("pdftotext -f 2 -l 2 -enc UTF-8 " + Sh(pdf) + " -", pagina);
  EXPECT_EQ(pagina.find("PRIMEIRO RECIBO"), std::string::npos);
  EXPECT_NE(pagina.find("SEGUNDO RECIBO ŵ"), std::string::npos) << pagina;
}

TEST(DanfePDFEscrita, PastaInexistenteDizQualArquivoNaoFoiGravado) {
  PastaTemporariaDanfe pasta;
  const std::string arquivo = pasta.Caminho() + "nao/existe/recibo.pdf";
  RelatorioPreparado r;
  r.Itens = {Texto("nada")};
  try {
    GravarRecibosPDF({r}, 80, arquivo, {});
    FAIL() << "gravou";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o arquivo " + arquivo);
  }
}

}  // namespace
}  // namespace balcao::teste
