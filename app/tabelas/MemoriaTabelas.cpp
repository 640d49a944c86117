/*
 * Keeps a short list of file entries behind one mutex, in the order they were remembered, oldest
 * first. Remembering a file again drops its entry and adds the new one at the end; a lookup does
 * not move it. Entries are handed out as shared pointers, so one that is dropped stays alive for
 * whoever holds it.
 */
#include "app/tabelas/MemoriaTabelas.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace balcao::app {

namespace {

// The few tables a sale touches (products, sales, sale items, the tax
// table) and room for the screens' own; the oldest goes first.
constexpr std::size_t kMaximo = 8;

struct Entrada {
  QString Arquivo;
  std::shared_ptr<const TTabelaLembrada> Tabela;
};

std::mutex& Trava() {
  static std::mutex m;
  return m;
}

std::vector<Entrada>& Entradas() {
  static std::vector<Entrada> e;
  return e;
}

// The caller must hold Trava, and the iterator is good until the list changes.
std::vector<Entrada>::iterator Achar(const QString& arquivo) {
  auto& e = Entradas();
  return std::find_if(e.begin(), e.end(), [&](const Entrada& x) { return x.Arquivo == arquivo; });
}

}  // namespace

std::shared_ptr<const TTabelaLembrada> UltimaTabelaLembrada(const QString& arquivo) {
  const std::lock_guard<std::mutex> l(Trava());
  const auto it = Achar(arquivo);
  return it == Entradas().end() ? nullptr : it->Tabela;
}

std::shared_ptr<const TTabelaLembrada> TabelaLembrada(const QString& arquivo,
                                                      const QByteArray& texto) {
  // No lock here: UltimaTabelaLembrada takes it, and a std::mutex must not be locked twice by one
  // thread.
  auto t = UltimaTabelaLembrada(arquivo);
  return t && t->Texto == texto ? t : nullptr;
}

void LembrarTabela(const QString& arquivo, std::shared_ptr<const TTabelaLembrada> tabela) {
  const std::lock_guard<std::mutex> l(Trava());
  auto& e = Entradas();
  if (const auto it = Achar(arquivo); it != e.end()) e.erase(it);
  if (e.size() >= kMaximo) e.erase(e.begin());
  e.push_back({arquivo, std::move(tabela)});
}

void EsquecerTabela(const QString& arquivo) {
  const std::lock_guard<std::mutex> l(Trava());
  auto& e = Entradas();
  if (const auto it = Achar(arquivo); it != e.end()) e.erase(it);
}

}  // namespace balcao::app
