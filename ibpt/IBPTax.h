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

class TIBPTax : public THTTPCliente {
 public:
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
