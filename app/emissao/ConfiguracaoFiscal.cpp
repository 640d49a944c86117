/*
 * Prepares the fiscal component and the receipt printer for one program folder. Settings are
 * layered: fixed values come first, then those of the emitter record, then the certificate, and
 * the training guard last, so a later step overrides an earlier one. A value the record does not
 * supply keeps what the component already had. The same pass creates the working folders and fills
 * the schema folder from the files installed beside the executable. Failures in folders or copies
 * are raised as exceptions.
 */
#include "app/emissao/ConfiguracaoFiscal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

#include "app/emissao/Treinamento.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/Tabela.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/danfe/NFeDANFEFR.h"

namespace balcao::app {

namespace {

// AjustarNFCe spells these same names in the component's paths, so a name changed here must change
// there too.
const char* const kPastasFiscais[] = {"GERADAS", "SCHEMAS", "Transmitidas", "Canceladas",
                                      "Inutilizados"};

// Leaves exactly one slash at the end, so names can be appended directly: "/srv/loja" and
// "/srv/loja//" both give "/srv/loja/". The root stays "/".
std::string ComBarra(const QString& pasta) {
  QString p = QDir::cleanPath(pasta);
  if (!p.endsWith('/')) p += '/';
  return p.toStdString();
}

// Looks only at files directly in the folder, not in subfolders. A folder that does not exist
// lists as empty and gives false.
bool TemEsquemas(const QString& pasta) {
  return !QDir(pasta).entryList({"*.xsd"}, QDir::Files).isEmpty();
}

// Copies the schema files of `origem` missing from `destino`.
void CopiarEsquemas(const QDir& origem, const QString& destino) {
  if (!TemEsquemas(origem.path())) return;  // nothing shipped to copy from
  // Every plain file is copied, not only the .xsd ones; subfolders are left out.
  for (const QString& nome : origem.entryList(QDir::Files)) {
    const QString alvo = destino + '/' + nome;
    // QFile::copy refuses to overwrite, so without the existence test a file already in place
    // would be reported as a failed copy.
    if (!QFileInfo::exists(alvo) && !QFile::copy(origem.filePath(nome), alvo))
      throw std::runtime_error("Não foi possível copiar o esquema " + nome.toStdString() +
                               " para " + destino.toStdString());
  }
}

// The emitter's text field, empty when the (older) record has no such field.
QString Campo(const TTabela& emitente, const char* nome) {
  return emitente.TemCampo(nome) ? emitente.AsString(nome) : QString();
}

}  // namespace

// Follows the /proc/self/exe link, so the answer does not depend on how the program was started.
// If the link cannot be read, the current folder is used.
QString PastaExecutavel() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return QDir::currentPath();
  return QString::fromStdString(exe.parent_path().string());
}

// State, environment and QR code version set here are defaults that AjustarNFCe may replace.
// Calling this after AjustarNFCe would undo the emitter's choices.
void FixarConfiguracaoComponente(TComponenteNFe& componente) {
  TConfiguracoesNFe& conf = componente.Configuracoes();
  // The Windows certificate store, WinHTTP and MSXML backends do not exist
  // here: the portable preset stands in for all three.
  conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  conf.Geral().SetFormatoAlerta(TGeralConf::kFormatoAlertaPadrao);
  conf.Geral().ValidarDigest = false;
  conf.Geral().SetModeloDF(TModeloDF::moNFCe);
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  conf.Arquivos().OrdenacaoPath.Clear();
  conf.WebServices().SetUF("SP");
  conf.WebServices().Ambiente = TTipoAmbiente::taProducao;
  conf.WebServices().AguardarConsultaRet = 15000;
  conf.WebServices().AjustaAguardaConsultaRet = true;
  conf.WebServices().QuebradeLinha =
      std::string("|");  // a literal trips a false -Wrestrict of GCC 12
  conf.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
}

void FixarConfiguracaoDANFE(TNFeDANFEFR& d, const QString& pastaPrograma) {
  d.MostrarPreview = true;
  d.MostrarStatus = true;
  d.SetTipoDANFE(TTipoImpressao::tiSemGeracao);
  d.NumCopias = 1;
  d.ImprimeNomeFantasia = false;
  d.ImprimirDescPorc = false;
  d.ImprimirTotalLiquido = true;
  d.MargemInferior = 0.8;
  d.MargemSuperior = 0.8;
  d.MargemEsquerda = 0.6;
  d.MargemDireita = 0.51;
  d.CasasDecimais.Formato = TDetFormato::tdetInteger;
  // The number of decimals and the masks below both describe two places for quantity and unit
  // price, so they should change together.
  d.CasasDecimais.Set_qCom(2);
  d.CasasDecimais.Set_vUnCom(2);
  d.CasasDecimais._Mask_qCom = ",0.00";
  d.CasasDecimais._Mask_vUnCom = ",0.00";
  d.ExibirResumoCanhoto = false;
  d.FormularioContinuo = false;
  d.TamanhoFonte_DemaisCampos = 8;
  d.ProdutosPorPagina = 0;
  d.ImprimirDetalhamentoEspecifico = true;
  d.NFeCancelada = false;
  d.ImprimirItens = true;
  d.ViaConsumidor = true;
  d.TamanhoLogoHeight = 0;
  d.TamanhoLogoWidth = 0;
  d.RecuoEndereco = 0;
  d.RecuoEmpresa = 0;
  d.LogoemCima = false;
  d.TamanhoFonteEndereco = 0;
  d.RecuoLogo = 0;
  // Our template format is DANFeNFCe.xml; a bare name would depend on the
  // process's current folder, so the file is named with its folder.
  const QString noPrograma = pastaPrograma + "/DANFeNFCe.xml";
  // A template in the program folder wins over the installed one. The installed path is the last
  // resort and is set without testing that the file exists.
  d.FastFile = (QFileInfo::exists(noPrograma) ? noPrograma : PastaExecutavel() + "/DANFeNFCe.xml")
                   .toStdString();
  d.EspessuraBorda = 1;
  d.ExibirTotalTributosItem = false;
  d.ExibeCampoFatura = true;
  d.SetTributosPercentual(TPercentualTributos::ptValorProdutos);
  d.ImprimirUnQtVlComercial = TImprimirUnidQtdeValor::iuComercial;
  d.Detalhado = false;
  d.DescricaoViaEstabelec = "Via do Consumidor";
  d.ExpandirDadosAdicionaisAuto = false;
  d.ImprimirDadosArma = true;
  d.QuebraLinhaEmDetalhamentoEspecifico = true;
  d.IncorporarBackgroundPdf = true;
  d.IncorporarFontesPdf = true;
  d.ImprimirDadosDocReferenciados = true;
}

// Can be run at each start: mkpath succeeds on a folder that already exists, and schema files
// already present are not overwritten.
void CriarPastasFiscais(const QString& pastaPrograma) {
  for (const char* nome : kPastasFiscais) {
    const QString pasta = pastaPrograma + '/' + nome;
    if (!QDir().mkpath(pasta))
      throw std::runtime_error("Não foi possível criar a pasta " + pasta.toStdString());
  }
  const QString esquemas = pastaPrograma + "/SCHEMAS";
  const QDir instalado(PastaExecutavel() + "/SCHEMAS");
  // Loose files are copied only when SCHEMAS has no .xsd directly in it. Package subfolders do not
  // count, so they do not prevent this copy.
  if (!TemEsquemas(esquemas)) CopiarEsquemas(instalado, esquemas);
  // A package the program brings that the folder lacks (installed after an
  // update) is added beside the others; a package already there is kept.
  for (const QString& pacote : instalado.entryList({"PL_*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString destino = esquemas + '/' + pacote;
    if (QFileInfo::exists(destino)) continue;
    // Copied under a temporary name first: a half-copied package never
    // takes the package's name.
    const QString parcial = esquemas + "/.copiando-" + pacote;
    // Clears what an interrupted run may have left, so old partial files do not mix with the new
    // copy.
    QDir(parcial).removeRecursively();
    if (!QDir().mkpath(parcial))
      throw std::runtime_error("Não foi possível criar a pasta " + parcial.toStdString());
    CopiarEsquemas(QDir(instalado.filePath(pacote)), parcial);
    // Both names sit in SCHEMAS, so this is a plain rename and the package appears under its real
    // name with its copying finished. If the copy raised earlier, the name is still free and the
    // next run tries again.
    if (!QDir().rename(parcial, destino))
      throw std::runtime_error("Não foi possível criar a pasta " + destino.toStdString());
  }
}

// Relies on FixarConfiguracaoComponente having run, since several values are only replaced when
// the record supplies them. An exception while opening the CSC leaves the later steps undone,
// including the folders.
void AjustarNFCe(TComponenteNFe& componente, const TTabela& emitente,
                 const QString& pastaPrograma) {
  TConfiguracoesNFe& conf = componente.Configuracoes();
  const std::string pasta = ComBarra(pastaPrograma);
  // Ativa is tested first, so a closed table is not asked for its contents.
  const bool temEmitente = emitente.Ativa() && !emitente.IsEmpty();

  conf.Geral().Salvar = true;
  conf.Arquivos().SetPathSalvar(pasta + "GERADAS");
  conf.Arquivos().SetPathSchemas(pasta + "SCHEMAS");
  conf.Arquivos().PacoteSchemas =
      temEmitente ? Campo(emitente, "pacote_schemas").trimmed().toStdString() : std::string();
  if (temEmitente) {
    const QString uf = Campo(emitente, "estado").trimmed();
    // A blank state keeps the one already in the component, "SP" after the fixed settings.
    if (!uf.isEmpty()) conf.WebServices().SetUF(uf.toStdString());
    conf.WebServices().Ambiente = emitente.AsInteger("ambiente") != 0 ? TTipoAmbiente::taHomologacao
                                                                      : TTipoAmbiente::taProducao;
  }
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  if (temEmitente) {
    conf.Geral().SetIdCSC(Campo(emitente, "id_csc").trimmed().toStdString());
    conf.Geral().SetCSC(AbrirSegredo(Campo(emitente, "token_csc")).trimmed().toStdString());
    // "2.00" or "3.00"; a record that says nothing keeps the fixed 2.00.
    bool ok = false;
    const TVersaoQrCode versao =
        StrToVersaoQrCode(Campo(emitente, "versao_qrcode").trimmed().toStdString(), ok);
    // Unreadable text, or a version other than these two, leaves the component's current value
    // alone.
    if (ok && (versao == TVersaoQrCode::veqr200 || versao == TVersaoQrCode::veqr300))
      conf.Geral().VersaoQRCode = versao;
  }
  conf.Arquivos().Salvar = true;
  conf.Arquivos().EmissaoPathNFe = true;
  conf.Arquivos().SetSepararPorMes(true);
  conf.Arquivos().AdicionarLiteral = false;
  conf.Arquivos().PathNFe = pasta + "Transmitidas/";
  conf.Arquivos().PathEvento = pasta + "Canceladas/";
  conf.Arquivos().PathInu = pasta + "Inutilizados/";
  // Comes last, so a folder or copy failure is raised with the component's paths already set.
  CriarPastasFiscais(pastaPrograma);
}

// The file and the store serial are alternatives: the early return keeps the serial from being set
// when a file is named.
void AjustarCertificado(TComponenteNFe& componente, const TTabela& emitente,
                        const QString& pastaPrograma) {
  if (!emitente.Ativa() || emitente.IsEmpty()) return;
  TCertificadosConf& cert = componente.Configuracoes().Certificados();
  const QString arquivo = Campo(emitente, "arquivo_pfx").trimmed();
  if (!arquivo.isEmpty()) {
    // With the program folder "/srv/loja", "certs/a.pfx" becomes "/srv/loja/certs/a.pfx", while an
    // absolute path is used as it stands.
    const QString caminho =
        QFileInfo(arquivo).isAbsolute() ? arquivo : QDir(pastaPrograma).filePath(arquivo);
    cert.SetArquivoPFX(caminho.toStdString());
    // Unlike the CSC, the password is not trimmed, because spaces can be part of it.
    cert.SetSenha(AbrirSegredo(Campo(emitente, "senha_pfx")).toStdString());
    return;
  }
  const QString serie = Campo(emitente, "certificado").trimmed();
  if (!serie.isEmpty()) cert.SetNumeroSerie(serie.toStdString());
}

void ConfigurarDaPasta(TComponenteNFe& componente, const QString& pastaPrograma) {
  FixarConfiguracaoComponente(componente);
  // Without the file, the table goes on as constructed, and both emitter steps check it before
  // reading any field.
  TTabela emitente;
  const QString arquivo = pastaPrograma + "/dados/emitente.xml";
  if (QFileInfo::exists(arquivo)) emitente.Carregar(arquivo);
  AjustarDaPasta(componente, emitente, pastaPrograma);
}

// The guard has to follow AjustarNFCe, which sets the environment from the record and would
// otherwise overwrite the guard's homologation.
void AjustarDaPasta(TComponenteNFe& componente, const TTabela& emitente,
                    const QString& pastaPrograma) {
  try {
    AjustarNFCe(componente, emitente, pastaPrograma);
    AjustarCertificado(componente, emitente, pastaPrograma);
  } catch (...) {
    // A failed step can leave the component half configured, possibly with production already
    // chosen, so the guard runs before the original exception goes on with its type intact.
    AplicarGuardaTreinamento(componente, pastaPrograma);
    throw;
  }
  AplicarGuardaTreinamento(componente, pastaPrograma);
}

}  // namespace balcao::app
