#pragma once
// One owning handle for the objects of the C libraries we use (OpenSSL,
// libxml2, xmlsec, curl): a std::unique_ptr whose deleter calls the
// library's own release function, so no code frees by hand.
//
//   RecursoC<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
//   RecursoC<char, LiberarXml> texto(xmlGetProp(no, nome));
//
// The release function is a template argument: a function of the library
// (EVP_PKEY_free), or, where the library exposes only a macro or a function
// pointer variable (OPENSSL_free, xmlFree), a small function beside the
// code that uses it. It is never called with a null pointer.

#include <memory>

namespace balcao {

template <auto Liberar>
struct LiberadorC {
  template <typename T>
  void operator()(T* p) const noexcept {
    if (p != nullptr) Liberar(p);
  }
};

template <typename T, auto Liberar>
using RecursoC = std::unique_ptr<T, LiberadorC<Liberar>>;

}  // namespace balcao
