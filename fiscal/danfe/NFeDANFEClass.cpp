/*
 * Keeps the two-way link between a printer and its fiscal component and works out the folder that
 * receives PDF files. Linking and unlinking both go through the component's SetDANFE, so this
 * class doesn't change the pointer here. PathPDF combines the stored folder with the linked
 * component's configuration and first document, so its answer can change as documents are loaded.
 */
#include "fiscal/danfe/NFeDANFEClass.h"

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotaFiscal.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

TNFeDANFEClass::~TNFeDANFEClass() = default;

void TNFeDANFEClass::SetComponenteNFe(TComponenteNFe* componente) {
  if (componente != nullptr) {
    componente->SetDANFE(this);
  } else if (ComponenteNFe() != nullptr) {
    ComponenteNFe()->SetDANFE(nullptr);
  }
}

// Blank input is stored as empty, not as a lone delimiter, because PathPDF recognises an unset
// folder by its being empty.
void TNFeDANFEClass::SetPathPDF(const std::string& valor) {
  FPathPDF = Trim(valor).empty() ? std::string() : PathWithDelim(Trim(valor));
}

std::string TNFeDANFEClass::PathPDF() const {
  std::string pasta = Trim(FPathPDF);
  if (pasta.empty()) pasta = ApplicationPath() + "pdf";
  TComponenteNFe* componente = ComponenteNFe();
  // The count is tested before Items(0) is read; without a component or a document the plain
  // folder is returned.
  if (UsarSeparadorPathPDF && componente != nullptr && componente->NotasFiscais().Count() > 0) {
    const TNFe& nfe = componente->NotasFiscais().Items(0).NFe();
    TArquivosConfNFe& arquivos = componente->Configuracoes().Arquivos();
    // With EmissaoPathNFe off, the current date goes into the rule, so the same document can get
    // another folder on another day.
    const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : Now();
    const std::string literal =
        arquivos.AdicionarLiteral ? (nfe.Ide.modelo == 55 ? "NFe" : "NFCe") : "";
    pasta = arquivos.GetPath(pasta, literal, nfe.Emit.CNPJCPF, data);
  }
  return PathWithDelim(pasta);
}

void TNFeDANFEClass::NaoImplementado(const std::string& operacao) const {
  throw ENFeException(operacao + " não implementado em: " + NomeClasse());
}

}  // namespace balcao
