/*
 * Each item sits in its own heap allocation, so a reference from Add or Items stays valid while
 * the collection grows, until that item is removed or replaced.
 */
#pragma once
// A collection that owns its items: Add appends a new item at the end,
// Items(i) is 0-based, Assign is a deep copy.

#include <memory>
#include <stdexcept>
#include <vector>

namespace balcao {

template <class T>
class TColecao {
 public:
  TColecao() = default;
  TColecao(const TColecao&) = delete;
  TColecao& operator=(const TColecao&) = delete;
  TColecao(TColecao&&) noexcept = default;
  TColecao& operator=(TColecao&&) noexcept = default;

  T& Add() {
    itens_.push_back(std::make_unique<T>());
    return *itens_.back();
  }
  T& Items(int i) { return *itens_.at(Indice(i)); }
  const T& Items(int i) const { return *itens_.at(Indice(i)); }
  T& operator[](int i) { return Items(i); }
  const T& operator[](int i) const { return Items(i); }
  int Count() const { return static_cast<int>(itens_.size()); }
  void Clear() { itens_.clear(); }
  void Delete(int i) { itens_.erase(itens_.begin() + static_cast<std::ptrdiff_t>(Indice(i))); }

  void Assign(const TColecao& origem) {
    if (&origem == this) return;
    // The copies are built in a separate vector first, so if copying an item throws, the current
    // contents stay as they were.
    std::vector<std::unique_ptr<T>> copia;
    copia.reserve(origem.itens_.size());
    for (const auto& item : origem.itens_) {
      auto novo = std::make_unique<T>();
      // T needs either its own Assign, which is preferred, or copy assignment.
      if constexpr (requires { novo->Assign(*item); })
        novo->Assign(*item);
      else
        *novo = *item;
      copia.push_back(std::move(novo));
    }
    itens_ = std::move(copia);
  }

 private:
  std::size_t Indice(int i) const {
    // Negatives are tested before the cast, which would turn -1 into a huge unsigned value. With
    // three items, 0 to 2 pass.
    if (i < 0 || static_cast<std::size_t>(i) >= itens_.size())
      throw std::out_of_range("Índice fora da coleção");
    return static_cast<std::size_t>(i);
  }
  std::vector<std::unique_ptr<T>> itens_;
};

}  // namespace balcao
