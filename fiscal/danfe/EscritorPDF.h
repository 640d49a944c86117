// A small PDF file writer: numbered objects, Flate-compressed streams, the
// cross-reference table and the trailer. It knows nothing of pages or
// fonts; the receipt painter builds those out of its objects.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace balcao {

// zlib (deflate) compression of `dados`, as a PDF FlateDecode filter reads
// it; `nivel` from 1 (fastest) to 9 (smallest).
std::string ComprimirFlate(std::string_view dados, int nivel = 6);

// A number as PDF writes it: fixed point, at most three decimals, no
// exponent, no locale.
std::string NumeroPDF(double valor);

// A text string for the document information (title, creator): UTF-16BE
// with its byte-order mark, in hexadecimal.
std::string TextoPDF(std::string_view utf8);

class EscritorPDF {
 public:
  EscritorPDF();

  // Reserves the number of an object written later.
  int Reservar();
  // Writes object `numero` with `corpo` (a dictionary, array, ...).
  void Objeto(int numero, std::string_view corpo);
  // Writes object `numero` as a stream. `dicionario` holds the entries
  // besides /Length (and /Filter, added when `comprimido`): "/Type /XObject ...".
  void Fluxo(int numero, std::string_view dicionario, std::string_view dados, bool comprimido);
  // Compresses `dados` and writes them as a stream.
  void FluxoComprimindo(int numero, std::string_view dicionario, std::string_view dados);

  // The whole file: header, objects, cross-reference table and trailer.
  // Every reserved object must have been written.
  std::string Terminar(int catalogo, int informacoes);

 private:
  void Comecar(int numero);

  std::string FArquivo;
  std::vector<std::size_t> FPosicoes;  // by object number - 1; 0 = not written yet
};

}  // namespace balcao
