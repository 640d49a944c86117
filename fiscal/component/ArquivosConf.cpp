/*
 * Turns the file settings into folder paths and creates those folders on disk. GetPath does the
 * central work: it starts from a base folder and appends the levels listed in OrdenacaoPath, while
 * the document, event, voiding and download methods choose the base, literal and model for it.
 * Some calls that look like reads also store state: PathSalvar and PathSchemas keep their
 * normalised value, GetPath may fill OrdenacaoPath, and GetPathDownload may fill its own base
 * folder. The separation flags are therefore best set before the first path is requested.
 */
#include "fiscal/component/ArquivosConf.h"

#include <filesystem>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// Makes `pasta` end with the delimiter and adds `parte`.
void Acrescentar(std::string& pasta, const std::string& parte) {
  // An empty folder gets no delimiter, so adding "NFe" to it gives the relative path "NFe" and not
  // one at the root. No delimiter is put after the new part.
  if (!pasta.empty() && pasta.back() != PathDelim) pasta += PathDelim;
  pasta += parte;
}

// The folder ends with `sufixo`, delimiters at its end ignored.
bool PastaTerminaCom(std::string pasta, const std::string& sufixo) {
  while (!pasta.empty() && pasta.back() == PathDelim) pasta.pop_back();
  return pasta.ends_with(sufixo);
}

// Trimmed, with a trailing delimiter; the default fills an empty value.
std::string PathComPadrao(std::string& valor, bool temDono, const std::string& padrao) {
  // The value is a reference to the caller's field, so the default and the normalised form are
  // written back and later calls start from them. Without an owner an empty value gets no default.
  if (valor.empty() && temDono) valor = padrao;
  valor = PathWithDelim(Trim(valor));
  return valor;
}

}  // namespace

std::string TOrdenacaoPathItem::GetDisplayName() const {
  switch (Item) {
    case TTagOrdenacaoPath::opCNPJ:
      return "CNPJ";
    case TTagOrdenacaoPath::opModelo:
      return "Modelo";
    case TTagOrdenacaoPath::opData:
      return "Data";
    case TTagOrdenacaoPath::opLiteral:
      return "Literal";
    case TTagOrdenacaoPath::opNenhum:
      break;
  }
  return "(nenhum)";
}

// The reference points into a vector, so a later Add may invalidate it; finish with one item
// before adding the next.
TOrdenacaoPathItem& TOrdenacaoPath::Add() {
  return FItems.emplace_back();
}

TOrdenacaoPathItem& TOrdenacaoPath::Add(TTagOrdenacaoPath item) {
  TOrdenacaoPathItem& novo = Add();
  novo.Item = item;
  return novo;
}

std::string TArquivosConf::PathSalvar() {
  return PathComPadrao(FPathSalvar, Configuracoes().Owner() != nullptr, ApplicationPath() + "Docs");
}

std::string TArquivosConf::PathSchemas() {
  return PathComPadrao(FPathSchemas, Configuracoes().Owner() != nullptr,
                       ApplicationPath() + "Schemas");
}

// Unlike the two folder getters, this stores nothing: the default is rebuilt on each call and
// follows a later change of ResourceName.
std::string TArquivosConf::IniServicos() const {
  if (!FIniServicos.empty()) return FIniServicos;
  return ApplicationPath() + Configuracoes().WebServices().ResourceName + ".ini";
}

// Together with SetSepararPorDia this keeps the rule that day implies month. GetPath relies on it,
// as it adds the day level only inside the month branch.
void TArquivosConf::SetSepararPorMes(bool valor) {
  FSepararPorMes = valor;
  if (!valor) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor) {
  FSepararPorDia = valor;
  if (valor) FSepararPorMes = true;
}

std::string TArquivosConf::NomeModeloDFe() const {
  DonoConfiguracoes* dono = Configuracoes().Owner();
  return dono == nullptr ? "NFe" : dono->GetNomeModeloDFe();
}

// With base "/srv/docs/", year, month and day on, and year 2024, month 3, day 5, the result is
// "/srv/docs/2024/03/05"; with the year flag off it is "/srv/docs/202403/05". The result ends with
// a delimiter only if the base did and no level was added.
std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral,
                                   const std::string& CNPJ, TDateTime Data,
                                   const std::string& ModeloDescr) {
  std::string pasta = APath.empty() ? PathSalvar() : APath;

  // An order already set by the caller is left alone. Otherwise the default is CNPJ, model, date,
  // literal. Once filled, turning on SepararPorCNPJ, for instance, adds no level until the list is
  // cleared, but the year, month and day flags are still read on every call.
  if (OrdenacaoPath.Count() == 0) {
    if (SepararPorCNPJ) OrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
    if (SepararPorModelo) OrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
    if (SepararPorAno || SepararPorMes() || SepararPorDia()) {
      OrdenacaoPath.Add(TTagOrdenacaoPath::opData);
    }
    if (AdicionarLiteral) OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
  }

  for (int i = 0; i < OrdenacaoPath.Count(); ++i) {
    switch (OrdenacaoPath.Items(i).Item) {
      case TTagOrdenacaoPath::opCNPJ: {
        std::string digitos = SoCaracteresCNPJ(CNPJ);
        if (digitos.empty()) {
          // The certificate's CNPJ, when one is loaded or a source is set
          // (reading it loads the certificate on demand).
          TDFeSSL* ssl = SSL();
          // The certificate is consulted only when one is loaded or configured. If no CNPJ comes
          // from either source, the level is left out and the path is one folder shorter.
          if (ssl != nullptr && (ssl->CertificadoLido() || !ssl->ArquivoPFX().empty() ||
                                 !ssl->DadosPFX().empty() || !ssl->NumeroSerie().empty())) {
            digitos = SoCaracteresCNPJ(ssl->CertCNPJ());
          }
        }
        if (!digitos.empty()) Acrescentar(pasta, digitos);
        break;
      }
      case TTagOrdenacaoPath::opModelo:
        Acrescentar(pasta, ModeloDescr.empty() ? NomeModeloDFe() : ModeloDescr);
        break;
      case TTagOrdenacaoPath::opData: {
        int ano = 0, mes = 0, dia = 0;
        DecodeDate(Data == 0 ? Date() : Data, ano, mes, dia);
        const std::string textoAno = IntToStrZero(ano, 4);
        const std::string textoMes = IntToStrZero(mes, 2);
        if (SepararPorAno) Acrescentar(pasta, textoAno);
        if (SepararPorMes()) {
          // Without a year level the year goes into the month's name, so March of two different
          // years does not share a folder.
          Acrescentar(pasta, SepararPorAno ? textoMes : textoAno + textoMes);
          if (SepararPorDia()) Acrescentar(pasta, IntToStrZero(dia, 2));
        }
        break;
      }
      case TTagOrdenacaoPath::opLiteral:
        // Avoids a doubled level: a path that already ends in "NFe", from the base or from a model
        // level just added, does not get "NFe" again.
        if (!ALiteral.empty() && !PastaTerminaCom(pasta, ALiteral)) Acrescentar(pasta, ALiteral);
        break;
      case TTagOrdenacaoPath::opNenhum:
        break;
    }
  }

  // create_directories accepts folders that already exist, so repeated calls for the same path are
  // fine.
  if (!pasta.empty()) std::filesystem::create_directories(pasta);
  return pasta;
}

// Copies the raw path fields, not the getters' results, so a path left unset in the source stays
// unset here and takes its default through this object's own owner. Levels that GetPath has
// already filled in the source come along too.
void TArquivosConf::Assign(const TArquivosConf& source) {
  Salvar = source.Salvar;
  FPathSalvar = source.FPathSalvar;
  FPathSchemas = source.FPathSchemas;
  PacoteSchemas = source.PacoteSchemas;
  FIniServicos = source.FIniServicos;
  AdicionarLiteral = source.AdicionarLiteral;
  SepararPorCNPJ = source.SepararPorCNPJ;
  SepararPorModelo = source.SepararPorModelo;
  SepararPorAno = source.SepararPorAno;
  SetSepararPorMes(source.SepararPorMes());
  SetSepararPorDia(source.SepararPorDia());
  OrdenacaoPath.Assign(source.OrdenacaoPath);
}

// The same name serves as literal and model description. For model 65 with both options on and no
// date level between them, the folder "NFCe" appears once.
std::string TArquivosConfNFe::GetPathNFe(TDateTime Data, const std::string& CNPJ, int Modelo) {
  std::string nome;
  switch (Modelo) {
    case 55:
      nome = "NFe";
      break;
    case 65:
      nome = "NFCe";
      break;
    default:
      nome = NomeModeloDFe();
      break;
  }
  return GetPath(PathNFe, nome, CNPJ, Data, nome);
}

std::string TArquivosConfNFe::GetPathEvento(TTpEvento tipoEvento, const std::string& CNPJ,
                                            TDateTime Data) {
  std::string pasta = GetPath(PathEvento, "Evento", CNPJ, Data);
  if (AdicionarLiteral) {
    // GetPath has created the folders only up to its own result, so the level for the event type
    // needs a second create_directories.
    Acrescentar(pasta, TpEventoToDescStr(tipoEvento));
    std::filesystem::create_directories(pasta);
  }
  return pasta;
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ) {
  // No date is passed, so a date level uses today's.
  return GetPath(PathInu, "Inu", CNPJ);
}

std::string TArquivosConfNFe::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                              TDateTime Data) {
  // The fallback is stored in the settings, so later calls keep this folder even if PathSalvar is
  // changed afterwards.
  if (DownloadNFe.PathDownload.empty()) DownloadNFe.PathDownload = PathSalvar();
  std::string base = DownloadNFe.PathDownload;
  if (DownloadNFe.SepararPorNome && !xNome.empty()) {
    // The name is reduced to letters and digits, so a path delimiter in it cannot create extra
    // levels. It comes before the levels GetPath adds.
    base = PathWithDelim(base) + OnlyAlphaNum(xNome);
  }
  return GetPath(base, "Down", CNPJ, Data);
}

void TArquivosConfNFe::Assign(const TArquivosConf& source) {
  TArquivosConf::Assign(source);
  // The cast gives null when the source holds only the common settings; the fields specific to
  // this class then keep their present values.
  if (const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&source)) {
    EmissaoPathNFe = nfe->EmissaoPathNFe;
    SalvarEvento = nfe->SalvarEvento;
    SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
    NormatizarMunicipios = nfe->NormatizarMunicipios;
    PathNFe = nfe->PathNFe;
    PathInu = nfe->PathInu;
    PathEvento = nfe->PathEvento;
    PathArquivoMunicipios = nfe->PathArquivoMunicipios;
    DownloadNFe = nfe->DownloadNFe;
  }
}

}  // namespace balcao
