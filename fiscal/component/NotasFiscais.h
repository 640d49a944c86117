// The documents the fiscal component works on, in order: generation,
// signing, schema and signature checks, loading from files or text (several
// documents in one text too), storing and printing.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/component/NotaFiscal.h"

namespace balcao {

class TComponenteDFe;
class TComponenteNFe;
class TConfiguracoesNFe;

class TNotasFiscais {
 public:
  // The owner must be the NF-e component ("AOwner deve ser do tipo
  // TComponenteNFe" otherwise).
  explicit TNotasFiscais(TComponenteDFe* AOwner);
  ~TNotasFiscais();
  TNotasFiscais(const TNotasFiscais&) = delete;
  TNotasFiscais& operator=(const TNotasFiscais&) = delete;

  TComponenteNFe& Componente() const { return *FComponente; }
  TConfiguracoesNFe& Configuracoes() const;
  static constexpr const char* kNamePath = "NotaFiscal";

  NotaFiscal& Add();
  NotaFiscal& Insert(int Index);
  NotaFiscal& Items(int Index) const { return *FItems.at(static_cast<size_t>(Index)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  void Delete(int Index) { FItems.erase(FItems.begin() + Index); }

  void GerarNFe();
  void Assinar();
  // Raises at the first invalid document.
  void Validar();
  bool VerificarAssinatura(std::string& Erros);
  // Every document's business-rule check, in order; Erros receives the
  // ErroRegrasdeNegocios of each failing one followed by CR LF. True when
  // all pass (also when the set is empty).
  bool ValidarRegrasdeNegocios(std::string& Erros);

  // Each adds the documents found; true when the set is not empty afterwards.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
  bool LoadFromStream(std::istream& AStream, bool AGerarNFe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);

  // Stores every document, in order; the argument may give the file name,
  // the folder, both or neither. Stops at the first failure.
  bool GravarXML(const std::string& APathNomeArquivo = "");

  void Imprimir();
  void ImprimirCancelado();
  void ImprimirResumido();
  void ImprimirPDF();
  void ImprimirResumidoPDF();

 private:
  TComponenteNFe* FComponente;
  std::vector<std::unique_ptr<NotaFiscal>> FItems;
};

}  // namespace balcao
