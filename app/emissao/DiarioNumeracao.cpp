#include "app/emissao/DiarioNumeracao.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/tabelas/Tabela.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"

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
// Changes appended after the last whole writing before the journal is
// written whole again (so reading it at start-up stays quick; the issuing
// keeps it in memory between sales). A sale appends about four lines, two
// of them with its signed document.
constexpr int kLinhasAcrescentadas = 128;
constexpr qint64 kBytesAcrescentados = 512 * 1024;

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

TEntradaDiario EntradaDeJson(const json& x) {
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
    const std::optional<int> produto = LerInteiro<int>(codigo, /*soDigitos=*/true);
    if (!produto) throw EDiarioNumeracao("código de produto inválido no estoque: " + codigo);
    e.estoque[*produto] = valor.get<int>();
  }
  e.estoqueBaixado = x.value("estoqueBaixado", false);
  e.vendaGravada = x.value("vendaGravada", false);
  return e;
}

json EntradaComoJson(const TEntradaDiario& e) {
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
  return x;
}

// Appends a line to the journal and waits for it to be on disk. On failure
// the file is cut back to what it held, so no half line stays in it.
void AcrescentarLinha(const QString& arquivo, const std::string& linha) {
  const QByteArray nome = QFile::encodeName(arquivo);
  const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  auto falhar = [&](int erro) {
    throw EDiarioNumeracao("Não foi possível gravar o diário de numeração " +
                           arquivo.toStdString() + ": " + std::strerror(erro));
  };
  if (fd < 0) falhar(errno);
  struct stat antes {};
  if (::fstat(fd, &antes) != 0) {
    const int erro = errno;
    ::close(fd);
    falhar(erro);
  }
  std::size_t escrito = 0;
  int erro = 0;
  auto escreverAte = [&](std::size_t fim) {
    while (erro == 0 && escrito < fim) {
      const ssize_t n = ::write(fd, linha.data() + escrito, fim - escrito);
      if (n < 0) {
        if (errno != EINTR) erro = errno;
        continue;
      }
      escrito += static_cast<std::size_t>(n);
    }
  };
  escreverAte(linha.size() / 2);
  if (detail::AoGravarMetade) detail::AoGravarMetade();
  escreverAte(linha.size());
  if (erro == 0 && ::fdatasync(fd) != 0) erro = errno;
  if (erro != 0) {
    if (::ftruncate(fd, antes.st_size) == 0) (void)::fdatasync(fd);
    ::close(fd);
    falhar(erro);
  }
  if (::close(fd) != 0) falhar(errno);
}

}  // namespace

std::string EstadoNumeroToStr(TEstadoNumero e) {
  for (const auto& [estado, nome] : kEstados) {
    if (estado == e) return nome;
  }
  return {};
}

TDiarioNumeracao::TDiarioNumeracao(const QString& arquivo) : FArquivo(arquivo) {
  Reler();
}

void TDiarioNumeracao::Esquecer() {
  FEntradas.clear();
  FLinhas = 0;
  FBytes = 0;
  FReescrever = false;
  FIdentidade.reset();
}

std::optional<TDiarioNumeracao::Identidade> TDiarioNumeracao::IdentidadeDe(const QString& arquivo) {
  struct stat s {};
  if (::stat(QFile::encodeName(arquivo).constData(), &s) != 0) return std::nullopt;
  return Identidade{static_cast<unsigned long long>(s.st_ino), static_cast<long long>(s.st_size),
                    static_cast<long long>(s.st_mtim.tv_sec),
                    static_cast<long long>(s.st_mtim.tv_nsec)};
}

void TDiarioNumeracao::Reler() {
  // Taken before reading: a change made while reading shows next time.
  const std::optional<Identidade> agora = IdentidadeDe(FArquivo);
  if (FIdentidade && agora == FIdentidade) return;
  if (!agora) {
    Esquecer();  // no file: an empty journal
    return;
  }
  QFile f(FArquivo);
  if (!f.open(QIODevice::ReadOnly)) {
    throw EDiarioNumeracao("Não foi possível ler o diário de numeração " + FArquivo.toStdString() +
                           ": " + f.errorString().toStdString());
  }
  const std::string texto = f.readAll().toStdString();
  Esquecer();
  try {
    Ler(texto);
  } catch (const std::exception& e) {
    Esquecer();
    throw EDiarioNumeracao("O diário de numeração " + FArquivo.toStdString() +
                           " está danificado: " + e.what());
  }
  FIdentidade = agora;
}

// The journal is its last whole writing on the first line, then one line
// per change made since, each the whole entry as it then stood. A journal
// written whole over several lines (as it was once written) is read whole.
void TDiarioNumeracao::Ler(const std::string& texto) {
  const std::size_t fimPrimeira = texto.find('\n');
  const json primeira = json::parse(texto.substr(0, fimPrimeira), nullptr, false);
  if (primeira.is_discarded() || !primeira.is_object()) {
    const json inteiro = json::parse(texto);
    for (const json& x : inteiro.at("entradas")) FEntradas.push_back(EntradaDeJson(x));
    FReescrever = true;
    return;
  }
  for (const json& x : primeira.at("entradas")) FEntradas.push_back(EntradaDeJson(x));
  std::size_t inicio = fimPrimeira == std::string::npos ? texto.size() : fimPrimeira + 1;
  while (inicio < texto.size()) {
    const std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) {
      // A change cut short by a crash: it was never registered, and the
      // step it announced never began. The next change rewrites the file.
      FReescrever = true;
      break;
    }
    Aplicar(EntradaDeJson(json::parse(texto.substr(inicio, fim - inicio)).at("entrada")));
    ++FLinhas;
    FBytes += static_cast<qint64>(fim + 1 - inicio);
    inicio = fim + 1;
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

void TDiarioNumeracao::Aplicar(const TEntradaDiario& entrada) {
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
}

void TDiarioNumeracao::Registrar(const TEntradaDiario& entrada) {
  Aplicar(entrada);
  const std::string linha = json{{"entrada", EntradaComoJson(entrada)}}.dump() + "\n";
  if (FReescrever || FLinhas >= kLinhasAcrescentadas ||
      FBytes + static_cast<qint64>(linha.size()) > kBytesAcrescentados ||
      !QFileInfo::exists(FArquivo)) {
    Gravar();
    return;
  }
  try {
    AcrescentarLinha(FArquivo, linha);
  } catch (...) {
    FReescrever = true;
    FIdentidade.reset();
    throw;
  }
  ++FLinhas;
  FBytes += static_cast<qint64>(linha.size());
  FIdentidade = IdentidadeDe(FArquivo);
}

void TDiarioNumeracao::Gravar() {
  json entradas = json::array();
  for (const TEntradaDiario& e : FEntradas) entradas.push_back(EntradaComoJson(e));
  QDir().mkpath(QFileInfo(FArquivo).absolutePath());
  const std::string texto = json{{"versao", 2}, {"entradas", entradas}}.dump() + "\n";
  try {
    GravarArquivoAtomico(FArquivo, QByteArray::fromStdString(texto));
  } catch (const std::exception& e) {
    FReescrever = true;
    FIdentidade.reset();
    throw EDiarioNumeracao(e.what());
  }
  FReescrever = false;
  FLinhas = 0;
  FBytes = 0;
  FIdentidade = IdentidadeDe(FArquivo);
}

}  // namespace balcao::app
