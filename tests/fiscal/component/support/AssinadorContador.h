// A signing backend that counts the signatures and schema checks the
// security facade asks of it, and hands each one to the backend it wraps.
#pragma once

#include <memory>
#include <string>

#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/DFeSSLXmlSignFabrica.h"

namespace balcao::teste {

class AssinadorContador : public TDFeSSLXmlSignClass {
 public:
  AssinadorContador(TDFeSSL& ssl, TSSLXmlSignLib lib)
      : TDFeSSLXmlSignClass(ssl), FReal(CriarDFeSSLXmlSignClass(lib, ssl)) {}

  // Wraps the facade's backend choice and takes its place; the returned
  // counter lives as long as the facade keeps it.
  static AssinadorContador& Instalar(TDFeSSL& ssl) {
    auto novo = std::make_unique<AssinadorContador>(ssl, ssl.SSLXmlSignLib());
    AssinadorContador& contador = *novo;
    ssl.TrocarSSLXmlSignClass(std::move(novo));
    return contador;
  }

  std::string ClassName() const override { return FReal->ClassName(); }
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr) override {
    ++assinaturas;
    return FReal->Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                          IdSignature, IdAttr);
  }
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
               std::string& MsgErro) override {
    ++validacoes;
    return FReal->Validar(ConteudoXML, ArqSchema, MsgErro);
  }
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode,
                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                           const std::string& IdAttr) override {
    return FReal->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode,
                                      SelectionNamespaces, IdSignature, IdAttr);
  }

  int assinaturas = 0;
  int validacoes = 0;

 private:
  std::unique_ptr<TDFeSSLXmlSignClass> FReal;
};

}  // namespace balcao::teste
