#pragma once
// Building blocks of the document model: the deep copy every class offers
// as Assign, and the owning collection of a repeated XML group.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace balcao {

// Gives a class whose members are all values (strings, numbers, owned
// groups and collections) its Assign: a deep copy of every property.
template <typename T>
class Copiavel {
 public:
  void Assign(const T& origem) { static_cast<T&>(*this) = origem; }
};

// A collection owns its items; each item is created whole by Add and stays
// at the same address until it is deleted or the collection is cleared.
// Copying (and Assign) copies every item, so a copy shares nothing.
template <typename T>
class TColecao {
 public:
  TColecao() = default;
  TColecao(const TColecao& origem) { CopiarDe(origem); }
  TColecao& operator=(const TColecao& origem) {
    if (this != &origem) CopiarDe(origem);
    return *this;
  }
  TColecao(TColecao&&) noexcept = default;
  TColecao& operator=(TColecao&&) noexcept = default;
  ~TColecao() = default;

  // Appends a new item and returns it.
  T& Add() {
    itens_.push_back(std::make_unique<T>());
    return *itens_.back();
  }
  // Zero-based; an index outside 0..Count()-1 throws std::out_of_range.
  T& Items(int i) { return *itens_.at(Indice(i)); }
  const T& Items(int i) const { return *itens_.at(Indice(i)); }
  T& operator[](int i) { return Items(i); }
  const T& operator[](int i) const { return Items(i); }
  int Count() const { return static_cast<int>(itens_.size()); }
  void Clear() { itens_.clear(); }
  void Delete(int i) { itens_.erase(itens_.begin() + static_cast<std::ptrdiff_t>(Indice(i))); }
  void Assign(const TColecao& origem) { *this = origem; }

 private:
  std::size_t Indice(int i) const {
    if (i < 0 || i >= Count())
      throw std::out_of_range("Índice fora dos limites da lista (" + std::to_string(i) + ")");
    return static_cast<std::size_t>(i);
  }
  void CopiarDe(const TColecao& origem) {
    std::vector<std::unique_ptr<T>> copia;
    copia.reserve(origem.itens_.size());
    for (const auto& item : origem.itens_) copia.push_back(std::make_unique<T>(*item));
    itens_ = std::move(copia);
  }

  std::vector<std::unique_ptr<T>> itens_;
};

}  // namespace balcao
