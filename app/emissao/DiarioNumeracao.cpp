#include "app/emissao/DiarioNumeracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

namespace {

using nlohmann::json;

constexpr std::pair<TEstadoNumero, const char*> kEstados[] = {
    {TEstadoNumero::enAssinada, "assinada"},     {TEstadoNumero::enEnviada, "enviada"},
    {TEstadoNumero::enAutorizada, "autorizada"}, {TEstadoNumero::enRecusada, "recusada"},
    {TEstadoNumero::enDenegada, "denegada"},     {TEstadoNumero::enIncerta, "incerta"}};

TEstadoNumero EstadoDeTexto(const std::string& t) {
  for (const auto& [e, nome] : kEstados) {
    if (t == nome) return e;
  }
  throw EDiarioNumeracao("estado desconhecido: " + t);
}

constexpr size_t kEntradasConcluidasGuardadas = 100;

bool Concluida(const TEntradaDiario& e) {
  switch (e.estado) {
    case TEstadoNumero::enAutorizada:
      return !e.VendaPorConcluir();
    case TEstadoNumero::enRecusada:
    case TEstadoNumero::enDenegada:
    case TEstadoNumero::enAssinada:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string EstadoNumeroToStr(TEstadoNumero e) {
  for (const auto& [estado, nome] : kEstados) {
    if (estado == e) return nome;
  }
  return {};
}

TDiarioNumeracao::TDiarioNumeracao(const QString& arquivo) : FArquivo(arquivo) {
  QFile f(arquivo);
  if (!f.exists()) return;
  if (!f.open(QIODevice::ReadOnly)) {
    throw EDiarioNumeracao("Não foi possível ler o diário de numeração " + arquivo.toStdString() +
                           ": " + f.errorString().toStdString());
  }
  try {
    const json j = json::parse(f.readAll().toStdString());
    for (const json& x : j.at("entradas")) {
      TEntradaDiario e;
      e.serie = x.at("serie").get<int>();
      e.numero = x.at("numero").get<int>();
      e.chave = x.at("chave").get<std::string>();
      e.estado = EstadoDeTexto(x.at("estado").get<std::string>());
      e.arquivo = x.value("arquivo", "");
      e.protocolo = x.value("protocolo", "");
      e.cStat = x.value("cStat", 0);
      e.xMotivo = x.value("xMotivo", "");
      e.venda = x.value("venda", "");
      e.xml = x.value("xml", "");
      const json estoque = x.value("estoque", json::object());
      for (const auto& [codigo, valor] : estoque.items()) {
        e.estoque[std::stoi(codigo)] = valor.get<int>();
      }
      e.estoqueBaixado = x.value("estoqueBaixado", false);
      e.vendaGravada = x.value("vendaGravada", false);
      FEntradas.push_back(std::move(e));
    }
  } catch (const std::exception& e) {
    throw EDiarioNumeracao("O diário de numeração " + arquivo.toStdString() +
                           " está danificado: " + e.what());
  }
}

std::optional<TEntradaDiario> TDiarioNumeracao::Procurar(int numero, int serie) const {
  for (const TEntradaDiario& e : FEntradas) {
    if (e.numero == numero && e.serie == serie) return e;
  }
  return std::nullopt;
}

std::vector<TEntradaDiario> TDiarioNumeracao::Pendentes() const {
  std::vector<TEntradaDiario> r;
  for (const TEntradaDiario& e : FEntradas) {
    if (e.PodeEstarNaAutoridade() || e.VendaPorConcluir()) r.push_back(e);
  }
  return r;
}

void TDiarioNumeracao::Registrar(const TEntradaDiario& entrada) {
  auto it = std::find_if(FEntradas.begin(), FEntradas.end(), [&](const TEntradaDiario& e) {
    return e.numero == entrada.numero && e.serie == entrada.serie;
  });
  if (it != FEntradas.end()) {
    FEntradas.erase(it);
  }
  FEntradas.push_back(entrada);
  // The oldest finished entries go; open ones stay whatever their age.
  size_t concluidas =
      static_cast<size_t>(std::count_if(FEntradas.begin(), FEntradas.end(), Concluida));
  for (auto i = FEntradas.begin();
       i != FEntradas.end() && concluidas > kEntradasConcluidasGuardadas;) {
    if (Concluida(*i)) {
      i = FEntradas.erase(i);
      --concluidas;
    } else {
      ++i;
    }
  }
  Gravar();
}

void TDiarioNumeracao::Gravar() const {
  json entradas = json::array();
  for (const TEntradaDiario& e : FEntradas) {
    json estoque = json::object();
    for (const auto& [codigo, valor] : e.estoque) estoque[std::to_string(codigo)] = valor;
    json x = {{"serie", e.serie},
              {"numero", e.numero},
              {"chave", e.chave},
              {"estado", EstadoNumeroToStr(e.estado)},
              {"arquivo", e.arquivo},
              {"protocolo", e.protocolo},
              {"cStat", e.cStat},
              {"xMotivo", e.xMotivo},
              {"estoque", estoque},
              {"estoqueBaixado", e.estoqueBaixado},
              {"vendaGravada", e.vendaGravada}};
    // The sale is kept only while it may still have to be stored.
    if (!Concluida(e) && !e.venda.empty()) x["venda"] = e.venda;
    if (e.PodeEstarNaAutoridade() && !e.xml.empty()) x["xml"] = e.xml;
    entradas.push_back(std::move(x));
  }
  QDir().mkpath(QFileInfo(FArquivo).absolutePath());
  const json j = {{"versao", 1}, {"entradas", entradas}};
  try {
    GravarArquivoAtomico(FArquivo, QByteArray::fromStdString(j.dump(1)));
  } catch (const std::exception& e) {
    throw EDiarioNumeracao(e.what());
  }
}

}  // namespace balcao::app
