#pragma once
// Owning handles for the C resources the simulator uses (libxml2, OpenSSL,
// xmlsec, SQLite): every one is freed by its own function, never by hand.

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sqlite3.h>

#include <memory>

namespace balcao::sim {

template <auto Liberar>
struct LiberaCom {
  template <typename T>
  void operator()(T* p) const {
    if (p) Liberar(p);
  }
};

template <typename T, auto Liberar>
using Handle = std::unique_ptr<T, LiberaCom<Liberar>>;

using DocXml = Handle<xmlDoc, xmlFreeDoc>;
using EsquemaXml = Handle<xmlSchema, xmlSchemaFree>;
using X509Ptr = Handle<X509, X509_free>;
using PKeyPtr = Handle<EVP_PKEY, EVP_PKEY_free>;
using BioPtr = Handle<BIO, BIO_free_all>;
using StmtPtr = Handle<sqlite3_stmt, sqlite3_finalize>;

}  // namespace balcao::sim
