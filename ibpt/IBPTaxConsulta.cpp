// The single product/service queries of the IBPT web service: a GET with
// the query keys the service knows, through the program's HTTP client, and
// the flat JSON object it answers read into the result record.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "ibpt/IBPTax.h"

namespace balcao {

namespace {

// A value of the answer as text: strings as they are, numbers in their
// JSON form, anything else (null, missing) empty.
std::string Texto(const nlohmann::json& obj, const char* chave) {
  // `find` also copes with a missing key, which operator[] on a const object does not allow.
  const auto it = obj.find(chave);
  if (it == obj.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // A number is written with "." whatever the locale: 4.2 gives "4.2", the same text as when the
  // service sends it quoted.
  if (it->is_number()) return it->dump();
  return {};
}

// Rates may arrive as 4.2 or as "4.2"; going through Texto gives both the same path. A missing or
// null key becomes empty text there and falls back to 0.
double Numero(const nlohmann::json& obj, const char* chave) {
  return StringToFloatDef(Trim(Texto(obj, chave)), 0);
}

// "0.##": at most two decimals, no trailing zeros, "." whatever the locale.
std::string ValorDaConsulta(double valor) {
  // The fixed two decimals put a point in the text, so the loop that strips zeros stops there at
  // the latest: 100 goes "100.00", "100.", "100" and keeps its own zeros, while 10.5 goes "10.50",
  // "10.5".
  std::string t = FloatToString(valor, '.', "0.00");
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// The common part of both queries: settings checked, the request sent, the
// answer read into `dto`; returns the answer object for the kind's own keys.
nlohmann::json Consultar(const TIBPTax& ibpt, const std::string& caminho,
                         const std::vector<std::pair<std::string, std::string>>& chaves,
                         TIBPTaxDTO& dto) {
  std::string url = ibpt.URLServicoWeb + caminho;
  char separador = '?';
  for (const auto& [chave, valor] : chaves) {
    // Trimmed, then encoded, so an "&" or "=" inside a description cannot start another key. The
    // keys are literals of the two callers and go in as they are.
    url += separador + chave + "=" + CodificarURL(Trim(valor));
    separador = '&';
  }
  // Copies just the HTTP client part of the const component, so the token can join the list of
  // secrets without changing the caller's object. The same copy must send the request and mask the
  // error text below.
  THTTPCliente http = ibpt;
  http.Segredos.push_back(ibpt.Token);
  dto.JSON = http.HTTPGet(url);
  // With exceptions off, malformed text gives a discarded value, which is not an object; broken
  // JSON and a valid array or string therefore end in the same EIBPTax.
  nlohmann::json obj = nlohmann::json::parse(dto.JSON, nullptr, false);
  if (!obj.is_object())
    throw EIBPTax("Resposta do serviço do IBPT não é um objeto JSON: " +
                  http.Mascarar(dto.JSON.substr(0, 200)));
  dto.Codigo = Texto(obj, "Codigo");
  dto.UF = Texto(obj, "UF");
  dto.Descricao = Texto(obj, "Descricao");
  dto.Nacional = Numero(obj, "Nacional");
  dto.Estadual = Numero(obj, "Estadual");
  dto.Municipal = Numero(obj, "Municipal");
  dto.Importado = Numero(obj, "Importado");
  // Dates come as day/month/year text; one that is missing or does not fit that form leaves 0.
  dto.VigenciaInicio = StringToDateTimeDef(Texto(obj, "VigenciaInicio"), 0, "dd/mm/yyyy");
  dto.VigenciaFim = StringToDateTimeDef(Texto(obj, "VigenciaFim"), 0, "dd/mm/yyyy");
  dto.Chave = Texto(obj, "Chave");
  dto.Versao = Texto(obj, "Versao");
  dto.Fonte = Texto(obj, "Fonte");
  dto.Valor = Numero(obj, "Valor");
  dto.ValorTributoNacional = Numero(obj, "ValorTributoNacional");
  dto.ValorTributoEstadual = Numero(obj, "ValorTributoEstadual");
  dto.ValorTributoMunicipal = Numero(obj, "ValorTributoMunicipal");
  dto.ValorTributoImportado = Numero(obj, "ValorTributoImportado");
  return obj;
}

// The checks both queries share, in the order they are reported.
void ConferirConfiguracao(const TIBPTax& ibpt) {
  if (Trim(ibpt.Token).empty()) throw EIBPTax("Token não foi configurado no componente IBPTax.");
  if (Trim(ibpt.CNPJEmpresa).empty())
    throw EIBPTax("CNPJ não foi configurado no componente IBPTax.");
  // Only the digits are checked, so a CNPJ typed with punctuation passes; the queries send the
  // same OnlyNumber form.
  if (!DFeUtil::ValidarCNPJ(OnlyNumber(ibpt.CNPJEmpresa)))
    throw EIBPTax("CNPJ configurado é inválido.");
}

}  // namespace

TIBPTaxProdutoDTO TIBPTax::API_ConsultarProduto(const std::string& ACodigo, const std::string& AUF,
                                                int AExcecao, const std::string& ADescricao,
                                                const std::string& AUnidadeMedida,
                                                double AValorUnitario, const std::string& AGtin,
                                                const std::string& ACodigoInterno) const {
  ConferirConfiguracao(*this);
  if (Trim(ACodigo).empty()) throw EIBPTax("NCM não foi informado.");
  if (Trim(AUF).empty()) throw EIBPTax("UF não foi informado.");
  if (AExcecao < 0) throw EIBPTax("Informe 0 quando não houver exceção ou o código da exceção.");
  std::vector<std::pair<std::string, std::string>> chaves = {
      {"token", Token},
      {"cnpj", OnlyNumber(CNPJEmpresa)},
      {"codigo", ACodigo},
      {"uf", AUF},
      {"ex", std::to_string(AExcecao)},
      {"descricao", ADescricao},
      {"unidadeMedida", AUnidadeMedida},
      {"valor", ValorDaConsulta(AValorUnitario)},
      {"gtin", AGtin}};
  // The internal code is left out when blank, unlike gtin, whose key is sent even with an empty
  // value.
  if (!Trim(ACodigoInterno).empty()) chaves.emplace_back("codigoInterno", ACodigoInterno);
  TIBPTaxProdutoDTO dto;
  const nlohmann::json obj = Consultar(*this, "/api/v1/produtos", chaves, dto);
  // Read through double and cut to int; a missing EX gives 0, the value for no exception.
  dto.EX = static_cast<int>(Numero(obj, "EX"));
  return dto;
}

TIBPTaxServicoDTO TIBPTax::API_ConsultarServico(const std::string& ACodigo, const std::string& AUF,
                                                const std::string& ADescricao,
                                                const std::string& AUnidadeMedida,
                                                double AValorUnitario) const {
  // Same order as for products: settings first, then arguments, and no request goes out until they
  // have passed.
  ConferirConfiguracao(*this);
  if (Trim(ACodigo).empty()) throw EIBPTax("Código NBS/LC-116 não foi informado.");
  if (Trim(AUF).empty()) throw EIBPTax("UF não foi informado.");
  TIBPTaxServicoDTO dto;
  const nlohmann::json obj = Consultar(*this, "/api/v1/servicos",
                                       {{"token", Token},
                                        {"cnpj", OnlyNumber(CNPJEmpresa)},
                                        {"codigo", ACodigo},
                                        {"uf", AUF},
                                        {"descricao", ADescricao},
                                        {"unidadeMedida", AUnidadeMedida},
                                        {"valor", ValorDaConsulta(AValorUnitario)}},
                                       dto);
  dto.Tipo = static_cast<int>(Numero(obj, "Tipo"));
  return dto;
}

}  // namespace balcao
