/*
 * Builds the configuration, the security facade and the endpoint table, then serves lookups,
 * schema searches and file writes from them. Endpoint lookups go to the table, most of them with a
 * callback that asks the schema search which version is on disk. The schema search keeps the
 * folder listings between calls. Failures found here go through GerarException, which throws or,
 * when the log hook handled the error, returns; code after such a call must therefore leave with
 * an empty or false result.
 */
#include "fiscal/component/ComponenteDFe.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fiscal/component/PacotesSchemas.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"

namespace balcao {

namespace {

const char* const kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

TComponenteDFe::TComponenteDFe() {
  Criar();
}

TComponenteDFe::~TComponenteDFe() {
  // From here SSLParaConfiguracao returns null, so the configuration, which lives a little longer,
  // cannot hand out a destroyed facade.
  FSSL.reset();
  FListaDeSchemas.clear();
  FConfiguracoes.reset();
  FTabela.reset();
}

void TComponenteDFe::Criar() {
  // The configuration comes first because the table is built on its WebServices part.
  FConfiguracoes = CreateConfiguracoes();
  FSSL = std::make_unique<TDFeSSL>();
  FTabela = std::make_unique<TabelaServicos>(FConfiguracoes->WebServices());

  // Values set while the configuration was being created found no facade to go to, so they are
  // copied once here. Without this copy the facade would start with its own defaults whatever the
  // configuration holds.
  const TCertificadosConf& cert = FConfiguracoes->Certificados();
  FSSL->SetArquivoPFX(cert.ArquivoPFX());
  FSSL->SetDadosPFX(cert.DadosPFX());
  FSSL->SetNumeroSerie(cert.NumeroSerie());
  FSSL->SetSenha(cert.Senha());
  // This call is virtual: it gives the derived component's namespace only because Criar then runs
  // inside the derived constructor. From the base constructor it gives an empty one.
  FSSL->NameSpaceURI = GetNameSpaceURI();
  const TWebServicesConf& ws = FConfiguracoes->WebServices();
  FSSL->ProxyHost = ws.ProxyHost();
  FSSL->ProxyPort = ws.ProxyPort();
  FSSL->ProxyUser = ws.ProxyUser();
  FSSL->ProxyPass = ws.ProxyPass();
  FSSL->TimeOut = ws.TimeOut();
  FSSL->TimeOutPorThread = ws.TimeOutPorThread();
  const TGeralConf& geral = FConfiguracoes->Geral();
  FSSL->SetSSLCryptLib(geral.SSLCryptLib());
  FSSL->SetSSLHttpLib(geral.SSLHttpLib());
  FSSL->SetSSLXmlSignLib(geral.SSLXmlSignLib());
}

std::unique_ptr<TConfiguracoes> TComponenteDFe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoes>(this);
}

std::string TComponenteDFe::GetAbout() {
  return "Balcão - componente fiscal";
}

void TComponenteDFe::LerParamsIni(bool ApenasSeNaoLido) {
  FTabela->LerParamsIni(ApenasSeNaoLido);
}

// The base knows no schema names. An empty name makes VersaoDoSchema answer 0 without looking in
// any folder.
std::string TComponenteDFe::NomeServicoToNomeSchema(const std::string&) {
  return {};
}

double TComponenteDFe::ExtrairVersaoNomeArquivoSchema(const std::string& NomeArquivo) {
  std::string nome = NomeArquivo;
  const size_t barra = nome.rfind(PathDelim);
  // The folder is cut off first, since a "_v" in a folder name would otherwise be taken for the
  // version mark. "schemas/nfe_v4.00.xsd" becomes "nfe_v4.00.xsd", then "4.00.xsd", then "4.00".
  if (barra != std::string::npos) nome = nome.substr(barra + 1);
  const size_t p = nome.find(FSeparadorDeVersao);
  if (p == std::string::npos) return 0;
  std::string versao = nome.substr(p + FSeparadorDeVersao.size());
  if (LowerCase(versao).ends_with(".xsd")) versao.resize(versao.size() - 4);
  return VersaoSchemaStringToDouble(versao);
}

std::string TComponenteDFe::VersaoSchemaDoubleToString(double Versao) {
  return VersaoParaTexto(Versao);
}

double TComponenteDFe::VersaoSchemaStringToDouble(const std::string& Versao) {
  // Text that is not a number gives 0, the same value that stands for a name without a version.
  return StringToFloatDef(Versao, 0);
}

void TComponenteDFe::AchaArquivoSchema(const std::string& NomeSchema, double& Versao,
                                       std::string& ArqSchema) {
  // An empty name leaves both Versao and ArqSchema as the caller passed them.
  if (NomeSchema.empty()) return;

  const TArquivosConf& arquivos = FConfiguracoes->Arquivos();
  const std::string pasta = FConfiguracoes->Arquivos().PathSchemas();
  // Path and package together are the key of the kept listing, so changing either one reads the
  // folders again. The line break keeps the two parts apart.
  const std::string origem = pasta + '\n' + arquivos.PacoteSchemas;
  if (FListaDeSchemas.empty() || FPathDosSchemas != origem) {
    FListaDeSchemas.clear();
    std::vector<std::string> pastas;
    try {
      pastas = PastasDeSchemas(pasta, arquivos.PacoteSchemas);
    } catch (const EDFeException& e) {
      // This returns only when the log hook handled the error. The list is still empty then, so
      // the next call tries the folders again.
      GerarException(e.what());
      ArqSchema.clear();
      return;
    }
    bool algum = false;
    for (const std::string& p : pastas) {
      std::vector<std::string> nomes;
      std::error_code ec;
      // The error_code forms do not throw: a folder that cannot be opened just adds no names, and
      // the search goes on with the other folders.
      for (std::filesystem::directory_iterator it(p, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (LowerCase(nome).ends_with(".xsd")) nomes.push_back(nome);
      }
      // Directory order is unspecified. Sorting makes the choice repeatable when two names differ
      // only in letter case or give the same version.
      std::sort(nomes.begin(), nomes.end());
      algum = algum || !nomes.empty();
      FListaDeSchemas.emplace_back(p, std::move(nomes));
    }
    FPathDosSchemas = origem;
    if (!algum) {
      // Emptied so that the failure is not remembered: entries without names would make later
      // calls skip the reading and find nothing without an error.
      FListaDeSchemas.clear();
      GerarException("Nenhum arquivo de Schema encontrado na pasta: \n" + pasta);
      ArqSchema.clear();
      return;
    }
  }

  // The first folder (the newest package) holding a fitting file serves it.
  const std::string desejado =
      Versao != 0 ? NomeSchema + FSeparadorDeVersao + VersaoSchemaDoubleToString(Versao) + ".xsd"
                  : NomeSchema + ".xsd";
  // Both the exact name and the fallback are tried in one folder before the next is opened. A
  // lower version in the first folder therefore wins over an exact match in a later one.
  for (const auto& [p, nomes] : FListaDeSchemas) {
    std::string achado;
    for (const std::string& nome : nomes) {
      // Letter case aside, without copying the names (this runs at every
      // validation).
      if (nome.size() == desejado.size() && PosSemCaixa(nome, desejado) == 0) {
        achado = nome;
        break;
      }
    }
    double melhor = 0;
    // Versao 0 asks for the name without a version and has no fallback. With only nfe_v3.10.xsd
    // and nfe_v4.00.xsd present, a request for "nfe" 3.50 finds no exact name, passes over 4.00 as
    // too high and settles on 3.10, which is also written to Versao.
    if (achado.empty() && Versao > 0) {
      const std::string prefixo = NomeSchema + FSeparadorDeVersao;
      for (const std::string& nome : nomes) {
        if (!nome.starts_with(prefixo)) continue;
        const double v = ExtrairVersaoNomeArquivoSchema(nome);
        // Starting from 0 with a strict comparison leaves out names whose version cannot be read,
        // as they give 0.
        if (v > melhor && v <= Versao) {
          melhor = v;
          achado = nome;
        }
      }
      if (!achado.empty()) Versao = melhor;
    }
    if (!achado.empty()) {
      // Joined without a delimiter, so the folder names must already end with one.
      ArqSchema = p + achado;
      return;
    }
  }
  if (Versao > 0) Versao = 0;
  ArqSchema.clear();
}

std::string TComponenteDFe::GetNomeModeloDFe() {
  return {};
}

std::string TComponenteDFe::GetNameSpaceURI() {
  return {};
}

TabelaServicos::VersaoSchema TComponenteDFe::VersaoDoSchema() {
  // Versao is a copy that AchaArquivoSchema may lower, so the result is the version of the file
  // found, not the one asked for. The callback holds this component and must not outlive it.
  return [this](const std::string& NomeServico, double Versao) -> double {
    const std::string schema = NomeServicoToNomeSchema(NomeServico);
    if (schema.empty()) return 0;
    std::string arquivo;
    AchaArquivoSchema(schema, Versao, arquivo);
    return arquivo.empty() ? 0 : Versao;
  };
}

double TComponenteDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                         TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                         double VersaoBase) {
  return FTabela->LerVersaoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase,
                                    VersaoDoSchema());
}

std::string TComponenteDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                           TTipoAmbiente TipoAmbiente,
                                           const std::string& NomeServico, double VersaoBase) {
  return FTabela->LerURLDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase,
                                 VersaoDoSchema());
}

void TComponenteDFe::LerServicoChaveDeParams(const std::string& NomeSessao,
                                             const std::string& NomeServico, double& Versao,
                                             std::string& URL) {
  FTabela->LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, URL);
}

void TComponenteDFe::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                 double& Versao, std::string& Valor) {
  FTabela->LerDeParams(NomeSessao, NomeServico, Versao, Valor);
}

void TComponenteDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                        TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                        double& Versao, std::string& URL, std::string& Servico,
                                        std::string& SoapAction) {
  FTabela->LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, Servico,
                              SoapAction, VersaoDoSchema());
}

void TComponenteDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                        TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                        double& Versao, std::string& URL) {
  FTabela->LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL,
                              VersaoDoSchema());
}

bool TComponenteDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                            const std::string& aPath, bool ConteudoEhUTF8, TModoGravacao modo) {
  return GravarArquivo(NomeArquivo, ConteudoXML, aPath, ConteudoEhUTF8, false, modo);
}

bool TComponenteDFe::GravarSeMudou(const std::string& NomeArquivo, const std::string& ConteudoXML) {
  return GravarArquivo(NomeArquivo, ConteudoXML, "", true, true, TModoGravacao::mgDuravel);
}

namespace {
bool ArquivoContem(const std::string& arquivo, const std::string& conteudo) {
  // Opened at the end so that tellg gives the size. A missing file or another size answers false
  // without reading the content.
  std::ifstream f(arquivo, std::ios::binary | std::ios::ate);
  if (!f || static_cast<std::uintmax_t>(f.tellg()) != conteudo.size()) return false;
  f.seekg(0);
  std::string lido(conteudo.size(), '\0');
  f.read(lido.data(), static_cast<std::streamsize>(lido.size()));
  // The stream is tested as well, because a short read sets its fail state.
  return f && lido == conteudo;
}
}  // namespace

bool TComponenteDFe::GravarArquivo(const std::string& NomeArquivo, const std::string& ConteudoXML,
                                   const std::string& aPath, bool ConteudoEhUTF8, bool SoSeMudou,
                                   TModoGravacao modo) {
  const std::filesystem::path caminho(NomeArquivo);
  const std::string nome = caminho.filename().string();
  // A name such as "xml/" has a folder but no file part. The test stands before the try, so the
  // handler below cannot report this error a second time.
  if (nome.empty()) {
    GerarException("Nome de arquivo não informado");
    return false;
  }
  try {
    std::string pasta = caminho.parent_path().string();
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = FConfiguracoes->Arquivos().PathSalvar();
    pasta = PathWithDelim(pasta);

    std::string conteudo = ReplaceAll(ConteudoXML, "<-><->", "");
    if (!ConteudoEhUTF8 || XmlEhUTF8(conteudo)) {
      conteudo = ConverteXMLtoUTF8(conteudo);
    } else {
      conteudo = kDeclaracaoUTF8 + conteudo;
    }

    // Compared after the conversion, because the file holds the converted bytes; the raw text
    // would differ whenever a declaration was added.
    if (SoSeMudou && ArquivoContem(pasta + nome, conteudo)) return true;
    std::filesystem::create_directories(pasta);
    GravarArquivoAtomico(pasta + nome, conteudo, modo);
    return true;
  } catch (const std::exception& e) {
    // Failures of the folder creation and of the write both end here. The false below is reached
    // only when the hook handled the report.
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

void TComponenteDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string mensagem = Msg;
  if (E != nullptr) mensagem += std::string("\n") + E->what();
  bool tratado = false;
  // The "ERRO: " prefix goes to the log only. With "Erro ao salvar." and the cause "x", the
  // exception text is "Erro ao salvar.", a line break and "x".
  FazerLog("ERRO: " + mensagem, tratado);
  if (!tratado) throw EDFeException(mensagem);
}

void TComponenteDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  // Cleared first, so with no hook, or an empty message, the error counts as not handled and
  // GerarException throws.
  Tratado = false;
  if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

}  // namespace balcao
