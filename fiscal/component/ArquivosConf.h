// File settings: where documents, schemas, events and service files go, and
// the storage folder built from the base folder and the sub-folder options.
#pragma once

#include <string>
#include <vector>

#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/DateTime.h"

namespace balcao {

enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral };

class TOrdenacaoPathItem {
 public:
  TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
  // "(nenhum)", "CNPJ", "Modelo", "Data", "Literal".
  std::string GetDisplayName() const;
};

// Ordered sub-folder levels of the storage folder.
class TOrdenacaoPath {
 public:
  TOrdenacaoPathItem& Add();
  TOrdenacaoPathItem& Add(TTagOrdenacaoPath item);
  TOrdenacaoPathItem& Items(int i) { return FItems.at(static_cast<size_t>(i)); }
  const TOrdenacaoPathItem& Items(int i) const { return FItems.at(static_cast<size_t>(i)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  void Delete(int i) { FItems.erase(FItems.begin() + i); }
  void Assign(const TOrdenacaoPath& source) { FItems = source.FItems; }

 private:
  std::vector<TOrdenacaoPathItem> FItems;
};

class TArquivosConf : public RamoConfiguracao {
 public:
  explicit TArquivosConf(TConfiguracoes& configuracoes) : RamoConfiguracao(configuracoes) {}
  virtual void Assign(const TArquivosConf& source);

  bool Salvar = true;

  // Default: program folder + "Docs" (only when the tree has an owner); the
  // value is trimmed, given a trailing delimiter and kept in that form.
  std::string PathSalvar();
  void SetPathSalvar(const std::string& valor) { FPathSalvar = valor; }
  // Default: program folder + "Schemas"; same form as PathSalvar.
  std::string PathSchemas();
  void SetPathSchemas(const std::string& valor) { FPathSchemas = valor; }
  // The schema package validation uses (see PacotesSchemas.h): empty keeps
  // the files straight in PathSchemas; a package name ("PL_010b") takes each
  // file from the newest package folder in PathSchemas at or above it.
  std::string PacoteSchemas;
  // Override file of the endpoint table; default program folder +
  // WebServices.ResourceName + ".ini".
  std::string IniServicos() const;
  void SetIniServicos(const std::string& valor) { FIniServicos = valor; }

  bool AdicionarLiteral = false;
  bool SepararPorCNPJ = false;
  bool SepararPorModelo = false;
  bool SepararPorAno = false;
  // Turning the month off turns the day off; turning the day on turns the
  // month on.
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool valor);
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool valor);

  // Explicit order of the sub-folders; filled from the flags above by the
  // first GetPath that finds it empty, and kept from then on.
  TOrdenacaoPath OrdenacaoPath;

  // Builds and creates the storage folder under APath (PathSalvar when
  // empty): one level per item of OrdenacaoPath. CNPJ and ModeloDescr may be
  // empty, Data 0 (today). Throws std::filesystem::filesystem_error when a
  // folder cannot be created.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                              const std::string& CNPJ = "", TDateTime Data = 0,
                              const std::string& ModeloDescr = "");

 protected:
  // "NFe" or "NFCe" after the owner's model; "NFe" without an owner.
  std::string NomeModeloDFe() const;

 private:
  std::string FPathSalvar;
  std::string FPathSchemas;
  std::string FIniServicos;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
};

struct TDownloadConfNFe {
  std::string PathDownload;
  bool SepararPorNome = false;
};

class TArquivosConfNFe : public TArquivosConf {
 public:
  explicit TArquivosConfNFe(TConfiguracoes& configuracoes) : TArquivosConf(configuracoes) {}
  void Assign(const TArquivosConf& source) override;

  bool EmissaoPathNFe = false;
  bool SalvarEvento = false;
  bool SalvarApenasNFeProcessadas = false;
  bool NormatizarMunicipios = false;
  std::string PathNFe;
  std::string PathInu;
  std::string PathEvento;
  std::string PathArquivoMunicipios;
  TDownloadConfNFe DownloadNFe;

  // Folder of document files; Modelo 55, 65, or 0 for the configured model.
  std::string GetPathNFe(TDateTime Data = 0, const std::string& CNPJ = "", int Modelo = 0);
  // Folder of event files; with AdicionarLiteral a further level named after
  // the event type.
  std::string GetPathEvento(TTpEvento tipoEvento, const std::string& CNPJ = "", TDateTime Data = 0);
  std::string GetPathInu(const std::string& CNPJ = "");
  std::string GetPathDownload(const std::string& xNome = "", const std::string& CNPJ = "",
                              TDateTime Data = 0);
};

}  // namespace balcao
