#include "fiscal/component/NotasFiscais.h"

#include <string_view>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

namespace {

// A closing tag looked up while walking a text forwards. The last place
// found is kept, so the text is scanned again only once the walk has gone
// past it: reading many documents of one text stays linear in its size.
class MarcaAdiante {
 public:
  MarcaAdiante(const std::string& texto, std::string_view marca) : FTexto(texto), FMarca(marca) {}

  // The end (just past it) of the first tag at or after `de`, or npos.
  size_t FimApos(size_t de) {
    if (!FProcurada || (FPos != std::string::npos && FPos < de)) {
      FPos = FTexto.find(FMarca, de);
      FProcurada = true;
    }
    return FPos == std::string::npos ? FPos : FPos + FMarca.size();
  }

 private:
  const std::string& FTexto;
  std::string_view FMarca;
  size_t FPos = std::string::npos;
  bool FProcurada = false;
};

size_t PularBrancos(const std::string& texto, size_t de) {
  while (de < texto.size() && static_cast<unsigned char>(texto[de]) <= ' ') ++de;
  return de;
}

ImpressoraDANFE& Impressora(TComponenteNFe& componente) {
  ImpressoraDANFE* impressora = componente.DANFE();
  if (impressora == nullptr) throw ENFeException("Componente DANFE não associado.");
  return *impressora;
}

}  // namespace

TNotasFiscais::TNotasFiscais(TComponenteDFe* AOwner)
    : FComponente(dynamic_cast<TComponenteNFe*>(AOwner)) {
  if (FComponente == nullptr) throw ENFeException("AOwner deve ser do tipo TComponenteNFe");
}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const {
  return FComponente->Configuracoes();
}

NotaFiscal& TNotasFiscais::Add() {
  FItems.push_back(std::make_unique<NotaFiscal>(*this));
  return *FItems.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index) {
  auto it = FItems.insert(FItems.begin() + Index, std::make_unique<NotaFiscal>(*this));
  return **it;
}

void TNotasFiscais::GerarNFe() {
  for (auto& item : FItems) item->GerarXML();
}

void TNotasFiscais::Assinar() {
  for (auto& item : FItems) item->Assinar();
}

void TNotasFiscais::Validar() {
  for (auto& item : FItems) item->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  if (FItems.empty()) {
    Erros = "Nenhuma NFe carregada";
    return false;
  }
  bool todas = true;
  for (auto& item : FItems) {
    if (!item->VerificarAssinatura()) {
      Erros += item->ErroValidacao + "\n";
      todas = false;
    }
  }
  return todas;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(std::string& Erros) {
  Erros.clear();
  bool todas = true;
  for (auto& item : FItems) {
    if (!item->ValidarRegrasdeNegocios()) {
      Erros += item->ErroRegrasdeNegocios + kCRLF;
      todas = false;
    }
  }
  return todas;
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe) {
  TLeitor leitor;
  if (!leitor.CarregarArquivo(CaminhoArquivo)) {
    throw ENFeException("Não foi possível ler o arquivo " + CaminhoArquivo);
  }
  const int antes = Count();
  const bool resultado = LoadFromString(leitor.Arquivo, AGerarNFe);
  for (int i = antes; i < Count(); ++i) Items(i).NomeArq = CaminhoArquivo;
  return resultado;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFe) {
  AStream.clear();
  AStream.seekg(0);
  TLeitor leitor;
  if (!leitor.CarregarArquivo(AStream)) throw ENFeException("Não foi possível ler os dados");
  return LoadFromString(leitor.Arquivo, AGerarNFe);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe) {
  std::string texto = XmlEhUTF8(AXMLString) ? RemoverDeclaracaoXML(AXMLString) : AXMLString;
  // A document written with namespace prefixes, CDATA or references in its
  // tags is found in its canonical form; a plain one is kept as written, so
  // its signature still covers the same bytes.
  if (texto.find("</NFe>") == std::string::npos) {
    try {
      texto = TextoCanonicoXml(texto);
    } catch (const EDFeException&) {
      // not XML at all: no document in it
    }
  }
  MarcaAdiante nfe(texto, "</NFe>");
  MarcaAdiante proc(texto, "</nfeProc>");
  MarcaAdiante procAntigo(texto, "</procNFe>");

  size_t inicio = PularBrancos(texto, 0);
  for (;;) {
    const size_t fimNFe = nfe.FimApos(inicio);
    if (fimNFe == std::string::npos) break;
    // A wrapper's end closes this piece only when no other NFe ends before
    // it: a bare NFe followed by an nfeProc is two documents, and the
    // second one's protocol must not be read into the first.
    const size_t proximaNFe = nfe.FimApos(fimNFe);
    size_t fim = proc.FimApos(inicio);
    if (fim == std::string::npos) fim = procAntigo.FimApos(inicio);
    if (fim == std::string::npos || (proximaNFe != std::string::npos && fim > proximaNFe)) {
      fim = fimNFe;
    }

    NotaFiscal& nota = Add();
    nota.LerXML(texto.substr(inicio, fim - inicio));
    if (AGerarNFe) nota.GerarXML();
    inicio = PularBrancos(texto, fim);
  }
  return Count() > 0;
}

bool TNotasFiscais::GravarXML(const std::string& APathNomeArquivo) {
  const size_t barra = APathNomeArquivo.rfind(PathDelim);
  const std::string pasta =
      barra == std::string::npos ? std::string() : APathNomeArquivo.substr(0, barra + 1);
  const std::string nome =
      barra == std::string::npos ? APathNomeArquivo : APathNomeArquivo.substr(barra + 1);
  for (auto& item : FItems) {
    if (!item->GravarXML(nome, pasta)) return false;
  }
  return true;
}

void TNotasFiscais::Imprimir() {
  Impressora(*FComponente).ImprimirDANFE(nullptr);
}

void TNotasFiscais::ImprimirCancelado() {
  Impressora(*FComponente).ImprimirDANFECancelado(nullptr);
}

void TNotasFiscais::ImprimirResumido() {
  Impressora(*FComponente).ImprimirDANFEResumido(nullptr);
}

void TNotasFiscais::ImprimirPDF() {
  Impressora(*FComponente).ImprimirDANFEPDF(nullptr);
}

void TNotasFiscais::ImprimirResumidoPDF() {
  Impressora(*FComponente).ImprimirDANFEResumidoPDF(nullptr);
}

}  // namespace balcao
