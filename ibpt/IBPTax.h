#pragma once
// TIBPTax: the IBPT table of approximate tax rates (one row per NCM, NBS or
// service-list code with its federal, state and municipal percentages) as
// the IBPT publishes it: a semicolon-separated text, UTF-8 or Windows-1252,
// read from a file, a stream, lines or a download. Keeps the rows, their
// validity, key, version and source, looks codes up through an index built
// once per table, and exports the rows in five formats.

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "ibpt/HTTPCliente.h"

namespace balcao {

class EIBPTax : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TIBPTaxTabela { tabNCM, tabNBS, tabLST };

enum class TIBPTaxExporta { exTXT, exCSV, exDSV, exXML, exHTML };

struct TIBPTaxRegistro {
  TIBPTaxTabela Tabela = TIBPTaxTabela::tabNCM;
  std::string Excecao;
  std::string NCM;
  std::string Descricao;
  double Estadual = 0;
  double FederalNacional = 0;
  double FederalImportado = 0;
  double Municipal = 0;
};

// The owning list of rows.
class TIBPTaxRegistros {
 public:
  TIBPTaxRegistro& New() { return FItens.emplace_back(); }
  TIBPTaxRegistro& operator[](std::size_t i) { return FItens.at(i); }
  const TIBPTaxRegistro& operator[](std::size_t i) const { return FItens.at(i); }
  std::size_t Count() const { return FItens.size(); }
  bool empty() const { return FItens.empty(); }
  void Clear() { FItens.clear(); }
  auto begin() const { return FItens.begin(); }
  auto end() const { return FItens.end(); }

 private:
  std::vector<TIBPTaxRegistro> FItens;
};

// Exact lookups by code and exception code, built once over a list of rows
// (which must outlive it and stay unchanged). Codes and exceptions are
// compared trimmed; the first row of a key in list order wins.
class TIndiceIBPT {
 public:
  TIndiceIBPT() = default;
  explicit TIndiceIBPT(const TIBPTaxRegistros& registros);

  // The row of (ncm, ex), or null. An empty `ex` finds only rows without
  // an exception code.
  const TIBPTaxRegistro* Procurar(std::string_view ncm, std::string_view ex = {}) const;
  std::size_t Count() const { return FPorChave.size(); }

 private:
  const TIBPTaxRegistros* FRegistros = nullptr;
  std::unordered_map<std::string, std::size_t> FPorChave;
};

// The approximate tax of an item: rate (percent) × value / 100, rounded to
// two decimals, halves to even, computed exactly.
Currency ValorAproximadoTributos(Currency valor, Currency aliquota);

// Table text of an unknown encoding to UTF-8: a UTF-8 byte-order mark is
// dropped; well-formed UTF-8 stays; anything else is read as Windows-1252.
std::string DecodificarTabelaIBPT(std::string bytes);

// The download address of a state's table from a settings template: "{UF}"
// becomes the state's abbreviation and "{TOKEN}" the URL-encoded token.
// A token with no "{TOKEN}" in the template goes as the query key `token`.
std::string MontarURLTabelaIBPT(const std::string& modelo, const std::string& uf,
                                const std::string& token);

// What the IBPT web service answers for one product or service; every
// field read from the answer's JSON object (missing keys empty or 0), the
// whole answer in `JSON`.
struct TIBPTaxDTO {
  std::string JSON;
  std::string Codigo;
  std::string UF;
  std::string Descricao;
  double Nacional = 0;
  double Estadual = 0;
  double Municipal = 0;
  double Importado = 0;
  TDateTime VigenciaInicio = 0;
  TDateTime VigenciaFim = 0;
  std::string Chave;
  std::string Versao;
  std::string Fonte;
  double Valor = 0;
  double ValorTributoNacional = 0;
  double ValorTributoEstadual = 0;
  double ValorTributoMunicipal = 0;
  double ValorTributoImportado = 0;
};

struct TIBPTaxProdutoDTO : TIBPTaxDTO {
  int EX = 0;
};

struct TIBPTaxServicoDTO : TIBPTaxDTO {
  int Tipo = 0;
};

class TIBPTax : public THTTPCliente {
 public:
  // The IBPT web service of the single product/service queries: scheme and
  // host (and port), without a trailing "/".
  std::string URLServicoWeb = "https://apidoni.ibpt.org.br";

  // A row that could not be imported: the whole line and the reason.
  std::function<void(const std::string& ALinha, const std::string& AErro)> OnErroImportacao;

  std::string URLDownload;
  // Kept out of every message: see THTTPCliente::Segredos.
  std::string Token;
  std::string CNPJEmpresa;
  TIBPTaxRegistros Itens;

  const std::string& ChaveArquivo() const { return FChaveArquivo; }
  const std::string& VersaoArquivo() const { return FVersaoArquivo; }
  const std::string& Fonte() const { return FFonte; }
  TDateTime VigenciaInicio() const { return FVigenciaInicio; }
  TDateTime VigenciaFim() const { return FVigenciaFim; }

  bool AbrirTabela(const std::string& AFileName);
  bool AbrirTabela(std::istream& AConteudoArquivo);
  bool AbrirTabela(const std::vector<std::string>* AConteudoArquivo);
  bool DownloadTabela();
  // Reads the held text into `Itens`; the number of rows.
  int PopularItens();

  const TIBPTaxRegistro* Procurar(const std::string& ACodigo, const std::string& ex,
                                  bool BuscaParcial, TIBPTaxTabela ATabela) const;
  bool Procurar(const std::string& ACodigo, std::string& ex, bool BuscaParcial, double& aliqFedNac,
                double& aliqFedImp, double& aliqEstadual, double& aliqMunicipal,
                TIBPTaxTabela& tabela, std::string& descricao) const;
  // The index of the rows read last (rebuilt by every PopularItens).
  const TIndiceIBPT& Indice() const { return FIndice; }

  void Exportar(const std::string& AArquivo, TIBPTaxExporta ATipo) const;

  // The approximate taxes of one product (NCM) or service (NBS or LC-116
  // item) of the company `CNPJEmpresa` in a state, asked of the IBPT web
  // service with `Token`. `AValorUnitario` is sent with at most two
  // decimals. Missing settings or arguments raise EIBPTax; a failed request
  // or an answer that is not a JSON object raises (EHTTPCliente / EIBPTax).
  TIBPTaxProdutoDTO API_ConsultarProduto(const std::string& ACodigo, const std::string& AUF,
                                         int AExcecao, const std::string& ADescricao,
                                         const std::string& AUnidadeMedida, double AValorUnitario,
                                         const std::string& AGtin,
                                         const std::string& ACodigoInterno = "") const;
  TIBPTaxServicoDTO API_ConsultarServico(const std::string& ACodigo, const std::string& AUF,
                                         const std::string& ADescricao,
                                         const std::string& AUnidadeMedida,
                                         double AValorUnitario) const;

 private:
  // Replaces the held text with these bytes, decoded.
  void GuardarTexto(std::string bytes);

  std::vector<std::string> FLinhas;
  std::string FChaveArquivo;
  std::string FVersaoArquivo;
  std::string FFonte;
  TDateTime FVigenciaInicio = 0;
  TDateTime FVigenciaFim = 0;
  TIndiceIBPT FIndice;
};

}  // namespace balcao
