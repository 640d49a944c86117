#include "fiscal/component/NotasFiscais.h"

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

namespace {

// The end of the first `marca` in `texto` (just past it), or npos.
size_t FimDe(const std::string& texto, const std::string& marca) {
  const size_t p = texto.find(marca);
  return p == std::string::npos ? p : p + marca.size();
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
  std::string resto = XmlEhUTF8(AXMLString) ? RemoverDeclaracaoXML(AXMLString) : AXMLString;

  while (resto.find("</NFe>") != std::string::npos) {
    // A wrapper's end closes this piece only when no other NFe ends before
    // it: a bare NFe followed by an nfeProc is two documents, and the
    // second one's protocol must not be read into the first.
    const size_t fimNFe = FimDe(resto, "</NFe>");
    const size_t proximaNFe = resto.find("</NFe>", fimNFe);
    size_t fim = FimDe(resto, "</nfeProc>");
    if (fim == std::string::npos) fim = FimDe(resto, "</procNFe>");
    if (fim == std::string::npos || fim > proximaNFe) fim = fimNFe;
    const std::string parte = resto.substr(0, fim);
    resto = Trim(resto.substr(fim));

    NotaFiscal& nota = Add();
    nota.LerXML(parte);
    if (AGerarNFe) nota.GerarXML();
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
