/*
 * Builds a PDF in memory by appending objects to one string and noting the byte offset where each
 * starts. A number comes from Reservar first, so objects can refer to each other before they are
 * written, in whatever order. Terminar turns the offsets into the cross-reference table.
 */
#include "fiscal/danfe/EscritorPDF.h"

#include <zlib.h>

#include <QString>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace balcao {

std::string ComprimirFlate(std::string_view dados, int nivel) {
  // compressBound gives the worst case, so the buffer cannot be too small. `tamanho` goes in as
  // capacity and comes back as the length written.
  uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
  std::string saida(tamanho, '\0');
  if (compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                reinterpret_cast<const Bytef*>(dados.data()), static_cast<uLong>(dados.size()),
                nivel) != Z_OK)
    throw std::runtime_error("Falha ao comprimir o conteúdo do PDF");
  saida.resize(tamanho);
  return saida;
}

std::string NumeroPDF(double valor) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 3);
  std::string s(buf, r.ptr);
  // 12.500 becomes 12.5 and 3.000 becomes 3. A tiny negative such as -0.0001 is reduced to "-0",
  // hence the test below.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string TextoPDF(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "<FEFF";
  const QString texto = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  for (const QChar c : texto) {
    const unsigned u = c.unicode();
    // Four hex digits per UTF-16 unit: "A" gives <FEFF0041>, and characters past U+FFFF come out
    // as their surrogate pair.
    for (int d = 12; d >= 0; d -= 4) s += kHex[(u >> d) & 0xFU];
  }
  return s + ">";
}

EscritorPDF::EscritorPDF() {
  // A binary comment after the header tells transfer programs the file is binary.
  FArquivo = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

int EscritorPDF::Reservar() {
  // 0 can mean "not written" because the header occupies the start of the file.
  FPosicoes.push_back(0);
  return static_cast<int>(FPosicoes.size());
}

void EscritorPDF::Comecar(int numero) {
  if (numero < 1 || static_cast<std::size_t>(numero) > FPosicoes.size())
    throw std::logic_error("Objeto PDF não reservado");
  FPosicoes[static_cast<std::size_t>(numero) - 1] = FArquivo.size();
  FArquivo += std::to_string(numero);
  FArquivo += " 0 obj\n";
}

void EscritorPDF::Objeto(int numero, std::string_view corpo) {
  Comecar(numero);
  FArquivo += corpo;
  FArquivo += "\nendobj\n";
}

void EscritorPDF::Fluxo(int numero, std::string_view dicionario, std::string_view dados,
                        bool comprimido) {
  Comecar(numero);
  FArquivo += "<< ";
  FArquivo += dicionario;
  if (comprimido) FArquivo += " /Filter /FlateDecode";
  FArquivo += " /Length ";
  // The length covers the data alone, without the line break before endstream.
  FArquivo += std::to_string(dados.size());
  FArquivo += " >>\nstream\n";
  FArquivo += dados;
  FArquivo += "\nendstream\nendobj\n";
}

void EscritorPDF::FluxoComprimindo(int numero, std::string_view dicionario,
                                   std::string_view dados) {
  Fluxo(numero, dicionario, ComprimirFlate(dados), true);
}

std::string EscritorPDF::Terminar(int catalogo, int informacoes) {
  const std::size_t xref = FArquivo.size();
  FArquivo += "xref\n0 " + std::to_string(FPosicoes.size() + 1) + "\n0000000000 65535 f \n";
  char linha[40];
  for (std::size_t posicao : FPosicoes) {
    if (posicao == 0) throw std::logic_error("Objeto PDF reservado e não escrito");
    // Each entry must be exactly 20 bytes, which is why a blank precedes the line break.
    std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", posicao);
    FArquivo += linha;
  }
  FArquivo += "trailer\n<< /Size " + std::to_string(FPosicoes.size() + 1) + " /Root " +
              std::to_string(catalogo) + " 0 R /Info " + std::to_string(informacoes) +
              " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // The buffer is moved out, so the writer is finished after this call.
  return std::move(FArquivo);
}

}  // namespace balcao
