// The receipt report engine, its first half: a template file describing the
// receipt as bands of texts, columns, separators and pictures, read at print
// time (editable without rebuilding), and the preparation that fills it from
// the report tables into a prepared report that any output (the page
// painter, the ESC/POS writer) renders.
//
// Template language (XML, UTF-8):
//   <relatorio fonte="DejaVu Sans" tamanho="7.5" margem="2">   sizes in points and mm
//     <banda nome="..." tabela="T" quando="T.Campo">  a band; with tabela, once per row
//       <cabecalho>...</cabecalho>                    printed once before the rows
//       <texto alinhar="esquerda|centro|direita" negrito="sim" tamanho="grande|pequeno">
//          literal text with [Tabela.Campo] or [Tabela.Campo:formato] and [#] (row number)
//       </texto>
//       <colunas><coluna peso="3" alinhar="direita">...</coluna>...</colunas>
//       <linha/>  <espaco/>  <imagem campo="T.Campo" altura="15"/>  <qrcode lado="30"/>
//     </banda>
//   </relatorio>
// Every element may carry nome="..." (the before-print rules look at it) and
// quando="T.Campo" or quando="!T.Campo" (printed only when the field is, or
// is not, filled and non-zero; "T.A|T.B" when any of them is). Formats: dinheiro, inteiro, data,
// datahora, percentual; real fields print as money and date-times as "dd/mm/yyyy hh:nn:ss" by
// default.
#pragma once

#include <QImage>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/danfe/QRCodeDANFE.h"

namespace balcao {

class TabelaRelatorio;

// A template that cannot be read or that names what the data lacks.
class EModeloRelatorio : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the preparation asks of the report data.
class FonteDadosRelatorio {
 public:
  virtual ~FonteDadosRelatorio() = default;
  virtual const TabelaRelatorio* Tabela(const std::string& nome) const = 0;
  // Whether a named object prints; `padrao` when no rule speaks of it.
  virtual bool Visivel(const std::string& objeto, bool padrao) const = 0;
  // The text of the QR code; empty when the document carries none.
  virtual std::string TextoQRCode() const = 0;
};

enum class TAlinhamento { Esquerda, Centro, Direita };
enum class TTamanhoTexto { Normal, Grande, Pequeno };

struct EstiloTexto {
  TAlinhamento Alinhar = TAlinhamento::Esquerda;
  bool Negrito = false;
  TTamanhoTexto Tamanho = TTamanhoTexto::Normal;
};

struct ColunaPreparada {
  std::string Texto;
  double Peso = 1;
  TAlinhamento Alinhar = TAlinhamento::Esquerda;
};

enum class TTipoItem { Texto, Colunas, Linha, Espaco, Imagem, QRCode };

// One printable piece of a prepared report. Texts may hold line breaks
// ("\r\n", "\r" or "\n"); each output wraps them to its own width.
struct ItemPreparado {
  TTipoItem Tipo = TTipoItem::Texto;
  EstiloTexto Estilo;
  std::string Texto;
  std::vector<ColunaPreparada> Colunas;
  QImage Imagem;        // Imagem
  double AlturaMM = 0;  // Imagem
  std::string TextoQR;  // QRCode: the text it carries
  MatrizQRCode QR;      // QRCode: its modules
  double LadoMM = 0;    // QRCode: printed side, quiet zone included
};

struct RelatorioPreparado {
  std::string Fonte = "DejaVu Sans";
  double TamanhoFonte = 7.5;  // points
  double MargemMM = 2;
  std::vector<ItemPreparado> Itens;
};

struct NoModelo;

class ModeloRelatorio {
 public:
  ModeloRelatorio();
  ~ModeloRelatorio();
  ModeloRelatorio(ModeloRelatorio&&) noexcept;
  ModeloRelatorio& operator=(ModeloRelatorio&&) noexcept;

  // Parses a template text; EModeloRelatorio with the line and the reason
  // when it is not a valid template.
  static ModeloRelatorio Ler(const std::string& texto);

  // Fills the template from the data. EModeloRelatorio when the template
  // names a table or a field the data does not have.
  RelatorioPreparado Preparar(const FonteDadosRelatorio& dados) const;

 private:
  std::unique_ptr<NoModelo> FRaiz;
};

// Splits a text at its line breaks ("\r\n", "\n\r", "\r", "\n").
std::vector<std::string> LinhasDoTexto(const std::string& texto);

}  // namespace balcao
