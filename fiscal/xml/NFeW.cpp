// NF-e writer: the writer object, the overall flow, identification, parties
// and items. Taxes are in NFeWImposto.cpp, the groups after the items in
// NFeWTotais.cpp.
#include "fiscal/xml/NFeW.h"

#include <cmath>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeWMunicipios.h"
#include "fiscal/xml/NFeWValidacoes.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"
#include "validators/Validador.h"

namespace balcao {

namespace {

// GerarDest writes this in place of the recipient's name outside production; kHomologacaoProd does
// the same for the description of an NFC-e's first item.
const char* const kHomologacaoDest = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
const char* const kHomologacaoProd =
    "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// True for an empty string as well as for one holding only blanks.
bool ApenasBrancos(const std::string& s) {
  return Trim(s).empty();
}

// Text that cannot be read as a number gives 0, so callers cannot tell "0" from garbage. One
// leading plus is dropped, "+5" being read as 5, but "+-5" keeps its plus and so is not turned
// into -5.
int TextoParaInteiro(const std::string& s) {
  std::string d = Trim(s);
  if (d.size() > 1 && d[0] == '+' && d[1] != '-') d.erase(0, 1);
  return static_cast<int>(LerInteiro<long long>(d).value_or(0));
}

}  // namespace

// The writer keeps a pointer to the caller's document, which must outlive it. The document is also
// written to: PrepararDocumento stores the key, check digit and numeric code back into it.
TNFeW::TNFeW(TNFe& AOwner) : NFe(&AOwner) {
  Gerador.IgnorarTagNivel =
      "|?xml version|nfeProc versao|NFe xmlns|infNFe versao|obsCont|obsFisco|";
}

// ---------------------------------------------------------------------------
// Field helpers

void TNFeW::Texto(const std::string& id, const std::string& tag, int min, int max, int occ,
                  const std::string& valor, const std::string& descricao) {
  Gerador.wCampo(TTipoCampo::tcStr, id, tag, min, max, occ, valor, descricao);
}

void TNFeW::Inteiro(const std::string& id, const std::string& tag, int min, int max, int occ,
                    long long valor, const std::string& descricao) {
  Gerador.wCampo(TTipoCampo::tcInt, id, tag, min, max, occ, valor, descricao);
}

// The amount is written first and tested afterwards, so a negative value still appears in the XML
// and only adds an alert.
void TNFeW::Valor(TTipoCampo tipo, const std::string& id, const std::string& tag, int min, int max,
                  int occ, Currency valor, const std::string& descricao) {
  Gerador.wCampo(tipo, id, tag, min, max, occ, valor, descricao);
  if (valor < Currency()) AlertaNegativo(id, tag, descricao, valor.ToDouble());
}

// Takes a double so that it also serves unit prices, which GerarProd writes straight through
// wCampo instead of through Valor.
void TNFeW::AlertaNegativo(const std::string& id, const std::string& tag,
                           const std::string& descricao, double valor) {
  // No amount, rate or quantity of the layout is negative.
  if (valor < 0)
    Alerta(id, tag, descricao,
           std::string(kAlertaValorNegativo) + " [" + FloatToString(valor, '.', "") + "]");
}

// Rates have four decimals and a maximum of 7 from layout 3.10 on, two decimals and a maximum of 5
// before it. GerarXml sets FUsar_tcDe4 from the version, so it must run before any group that
// writes a rate.
void TNFeW::Taxa(const std::string& id, const std::string& tag, int occ, Currency valor,
                 const std::string& descricao) {
  if (FUsar_tcDe4)
    Valor(TTipoCampo::tcDe4, id, tag, 1, 7, occ, valor, descricao);
  else
    Valor(TTipoCampo::tcDe2, id, tag, 1, 5, occ, valor, descricao);
}

void TNFeW::Data(TTipoCampo tipo, const std::string& id, const std::string& tag, int min, int max,
                 int occ, TDateTime valor, const std::string& descricao) {
  Gerador.wCampo(tipo, id, tag, min, max, occ, valor, descricao);
}

// An alert does not interrupt the writing. It is collected by Gerador, and GerarXml returns false
// at the end when the list is not empty.
void TNFeW::Alerta(const std::string& id, const std::string& tag, const std::string& descricao,
                   const std::string& msg) {
  Gerador.wAlerta(id, tag, descricao, msg);
}

// Reports the excess only: callers go on to write every occurrence, including those past the
// limit.
void TNFeW::AlertaMaximo(const std::string& id, const std::string& tag,
                         const std::string& descricao, int maximo) {
  Alerta(id, tag, descricao,
         "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

void TNFeW::AlertaUF(const std::string& id, const std::string& tag, const std::string& uf,
                     const std::string& descricao) {
  if (!ValidarUF(uf)) Alerta(id, tag, descricao, "Conteúdo inválido");
}

// An empty value passes. A filled one must equal an entry of validos exactly, so with {"0", "1"}
// both "2" and "1 " raise the alert.
void TNFeW::AlertaCodigo(const std::string& id, const std::string& tag, const std::string& valor,
                         std::initializer_list<const char*> validos, const std::string& descricao) {
  if (valor.empty()) return;
  for (const char* v : validos)
    if (valor == v) return;
  Alerta(id, tag, descricao, "Conteúdo inválido");
}

void TNFeW::AlertaMunicipio(const std::string& id, const std::string& tag, int codigo,
                            const std::string& descricao) {
  if (!ValidarMunicipio(codigo)) Alerta(id, tag, descricao, "Conteúdo inválido");
}

// Joins the 19 characters of the date-time with the 6 of the UTC offset, as in 2024-03-05T10:20:30
// plus -03:00, which gives the 25 that callers pass as both minimum and maximum. The offset is
// that of the issuer's state (Ide.cUF) at the given moment, under the TimeZone option.
std::string TNFeW::DataHoraComFuso(TDateTime valor) const {
  return DateTimeTodh(valor) + GetUTC(CodigoParaUF(NFe->Ide.cUF), valor, Opcoes.TimeZone);
}

// Works on the caller's variables, which are copies of the address fields, so the document keeps
// what the user entered and only the XML shows the adjusted values.
void TNFeW::AjustarMunicipio(int& cMun, std::string& xMun, std::string& UF, int cPais) const {
  // Any country code other than Brazil's, 0 included, replaces all three values with the fixed
  // ones for an address abroad, whatever the NormatizarMunicipios option says.
  if (cPais != kCodigoPaisBrasil) {
    cMun = kMunicipioExterior;
    xMun = "EXTERIOR";
    UF = "EX";
    return;
  }
  // From here on only gaps in a Brazilian address are filled, and only on request.
  if (!Opcoes.NormatizarMunicipios) return;
  std::string pasta = Opcoes.PathArquivoMunicipios;
  if (pasta.empty()) pasta = ApplicationPath() + "MunIBGE";
  // The code is sought first, by name and state, because the name lookup below needs a code.
  // Neither step replaces a value already given: a positive cMun and a name that is not blank stay
  // as they are.
  if (cMun <= 0 && UpperCase(Trim(xMun)) != "EXTERIOR")
    cMun = ObterCodigoMunicipio(xMun, UF, pasta);
  if (Trim(xMun).empty() && cMun != kMunicipioExterior) xMun = ObterNomeMunicipio(UF, cMun, pasta);
}

// ---------------------------------------------------------------------------
// Overall flow

bool TNFeW::GerarXml() {
  // The flow is: prepare the document and its key, open the outer groups, write infNFe, record
  // where it ended, then write what follows it. Clearing the flag first means that a generation
  // interrupted by an exception cannot be continued by GerarXmlAposInfNFe.
  FFimInfNFe.repetivel = false;  // until this generation is whole
  Gerador.ListaDeAlertas.clear();
  const double versao = NFe->infNFe.Versao();
  // The version becomes a whole number, 3.10 giving 310 and 4.00 giving 400. Rounding matters
  // because a decimal such as 3.10 has no exact double, and truncating a product just below 310
  // would select the layout before it.
  FVersao = static_cast<int>(std::lround(versao * 100));
  FUsar_tcDe4 = FVersao >= 310;
  const std::string versaoStr = NFe->infNFe.VersaoStr();
  // In an attribute text such as versao="4.00" the value starts after 8 characters and takes 4,
  // giving 4.00. The length test keeps substr from throwing on a shorter text, which leaves
  // FVersaoDF empty.
  FVersaoDF = versaoStr.size() >= 12 ? versaoStr.substr(8, 4) : std::string();

  // Must be saved before PrepararDocumento, which overwrites Ide.cNF with the code taken from the
  // key. GerarIde checks the range of this original value, and the repetivel test below uses it
  // too.
  FcNFInformado = NFe->Ide.cNF;
  PrepararDocumento();

  // Only the texts are emptied. The tag level and the indentation carry over from whatever Gerador
  // did before, which is why both are noted here and compared at the end.
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ArquivoFormatoTXT.clear();
  const std::string tagNivelInicial = Gerador.TagNivel;
  const int nivelInicial = Gerador.Opcoes.NivelIdentacao;

  // A protocol number means the note has been processed, so NFe is wrapped in nfeProc and
  // GerarAposInfNFe adds the protocol and the closing tag.
  const bool processada = !NFe->procNFe.nProt.empty();
  if (processada) Gerador.wGrupo("nfeProc " + versaoStr + " xmlns=\"" + kNamespaceNFe + "\"");
  Gerador.wGrupo(std::string("NFe xmlns=\"") + kNamespaceNFe + "\"");
  Gerador.wGrupo("infNFe " + versaoStr + " Id=\"" + NFe->infNFe.ID + "\"");
  GerarInfNFe();
  Gerador.wGrupo("/infNFe");
  // Records the state right after the end of infNFe: text length, number of alerts, levels and
  // options. GerarXmlAposInfNFe cuts back to this point. The flag stays false until the rest has
  // been written too.
  FFimInfNFe = {false,
                Gerador.ArquivoFormatoXML.size(),
                Gerador.ListaDeAlertas.size(),
                Gerador.TagNivel,
                Gerador.IDNivel,
                Gerador.Opcoes};
  GerarAposInfNFe(processada);
  // The next generation starts where this one ends: it reaches the end of
  // infNFe as this one did only from the same levels. A cNF beyond 8
  // digits went into this key as given but comes back cut for the next.
  FFimInfNFe.repetivel = Gerador.TagNivel == tagNivelInicial &&
                         Gerador.Opcoes.NivelIdentacao == nivelInicial && FcNFInformado <= 99999999;
  // False means there are alerts, not that there is no XML: the text has been generated in full
  // either way.
  return Gerador.ListaDeAlertas.empty();
}

// Rewrites only the part after infNFe and keeps the text before it. False means nothing was
// touched and the caller has to run GerarXml. Changes to the data inside infNFe are not detected
// here, so after such a change the caller must use GerarXml, or the old content stays in the XML.
bool TNFeW::GerarXmlAposInfNFe() {
  balcao::TGeradorOpcoes opcoes = Gerador.Opcoes;
  // The indentation level moves while groups are written, so it is set to the recorded one before
  // comparing. Only a difference in the other options then counts as a change.
  opcoes.NivelIdentacao = FFimInfNFe.opcoes.NivelIdentacao;
  // A text or alert list shorter than recorded has been cleared or replaced since. Resizing it
  // would pad it instead of cutting it, so the shortcut is refused, as it is for a document that
  // now has a protocol and needs the nfeProc wrapper.
  if (!FFimInfNFe.repetivel || !NFe->procNFe.nProt.empty() || !(opcoes == FFimInfNFe.opcoes) ||
      Gerador.ArquivoFormatoXML.size() < FFimInfNFe.tamanho ||
      Gerador.ListaDeAlertas.size() < FFimInfNFe.alertas)
    return false;
  // Drops the old ending and the alerts it raised; alerts from infNFe itself stay in the list.
  Gerador.ArquivoFormatoXML.resize(FFimInfNFe.tamanho);
  Gerador.ListaDeAlertas.resize(FFimInfNFe.alertas);
  Gerador.TagNivel = FFimInfNFe.tagNivel;
  Gerador.IDNivel = FFimInfNFe.idNivel;
  Gerador.Opcoes = opcoes;
  GerarAposInfNFe(false);
  return true;
}

// Shared by the full and the partial generation, so both end the document in the same way. The
// argument must match whether nfeProc was opened, since its end tag is written here.
void TNFeW::GerarAposInfNFe(bool processada) {
  GerarInfNFeSupl();
  GerarSignature();
  Gerador.wGrupo("/NFe");
  if (processada) Gerador.wTexto(TextoProtocolo() + "</nfeProc>");
}

// Builds the access key and stores its parts in the document, so it has to run before any group is
// written. It works out FVersao itself and therefore does not depend on GerarXml having done so.
void TNFeW::PrepararDocumento() {
  FVersao = static_cast<int>(std::lround(NFe->infNFe.Versao() * 100));
  std::string documento = NFe->Emit.CNPJCPF;
  // In a note issued by a tax office, the office's CNPJ takes the issuer's place in the key.
  if (!NFe->Avulsa.CNPJ.empty()) documento = NFe->Avulsa.CNPJ;
  FChave = GerarChaveAcesso(
      NFe->Ide.cUF, SoCaracteresCNPJ(documento), NFe->Ide.serie, NFe->Ide.modelo, NFe->Ide.cNF,
      TextoParaInteiro(TpEmisToStr(NFe->Ide.tpEmis)), NFe->Ide.nNF, NFe->Ide.dEmi);
  // The Id attribute is the prefix NFe followed by the 44 characters of the key.
  NFe->infNFe.ID = "NFe" + FChave;
  // The key ends with its check digit; subtracting '0' turns that character into the number, '7'
  // into 7.
  NFe->Ide.cDV = FChave.back() - '0';
  // Zeros stay -2: 0 would draw a new code, and a new key, next time.
  const int cNF = TextoParaInteiro(FChave.substr(35, 8));
  NFe->Ide.cNF = cNF == 0 ? -2 : cNF;
  // Layouts before 3.10 do not write this indicator. Setting it to contributor keeps a leftover
  // inIsento from suppressing the recipient's IE in GerarDest.
  if (!Layout(310)) NFe->Dest.indIEDest = TindIEDest::inContribuinte;
}

// Uses the ID stored by PrepararDocumento, so the name follows the key of the last preparation.
std::string TNFeW::ObterNomeArquivo() const {
  return CaracteresDaChave(NFe->infNFe.ID) + "-nfe.xml";
}

// The calls follow the order the NF-e schema fixes for the children of infNFe. Moving one makes
// the XML invalid even if every group is right.
void TNFeW::GerarInfNFe() {
  GerarIde();
  GerarEmit();
  if (!Trim(NFe->Avulsa.CNPJ).empty()) GerarAvulsa();
  // An NFC-e (model 65) may be issued to an unidentified consumer, so its recipient group appears
  // only when there is a document, a foreign id or an address abroad. Every other model always
  // gets the group.
  if (!NFe->Dest.CNPJCPF.empty() || !NFe->Dest.idEstrangeiro.empty() ||
      NFe->Dest.EnderDest.UF == "EX" || NFe->Ide.modelo != 65)
    GerarDest();
  // The street decides whether the pick-up and delivery places exist; with a blank street the
  // other fields of the place are ignored.
  if (!Trim(NFe->Retirada.xLgr).empty()) GerarLocal("retirada", 'F', NFe->Retirada, true);
  if (!Trim(NFe->Entrega.xLgr).empty()) GerarLocal("entrega", 'G', NFe->Entrega, false);
  GerarAutXML();
  GerarDet();
  GerarTotal();
  GerarTransp();
  GerarCobr();
  // Payment details go into every note from 4.00 on. In the 3.x layouts they are written for the
  // NFC-e but not for model 55.
  if (Layout(400) || (Layout(300) && NFe->Ide.modelo != 55)) GerarPag();
  if (Layout(400)) GerarInfIntermed();
  GerarInfAdic();
  GerarExporta();
  GerarCompra();
  GerarCana();
  if (Layout(400)) {
    GerarInfRespTec();
    GerarInfSolicNFF();
  }
}

// ---------------------------------------------------------------------------
// Identification

void TNFeW::GerarIde() {
  const TIde& ide = NFe->Ide;
  Gerador.wGrupo("ide", "B01");
  Inteiro("B02", "cUF", 2, 2, 1, ide.cUF, "Código do UF (Unidade da Federação)");
  if (!ValidarCodigoUF(ide.cUF))
    Alerta("B02", "cUF", "Código do UF (Unidade da Federação)", "Conteúdo inválido");
  // Taken from the key and not from Ide.cNF, so that field and key always agree. The text also
  // keeps leading zeros, "00001234", and shows zeros where the document holds -2.
  Texto("B03", "cNF", 8, 8, 1, FChave.substr(35, 8), "Número da Nota Fiscal Eletrônica");
  // Tests the number as the user gave it, since the key holds only 8 digits of it. For example
  // 123456789 alerts here although the field above looks valid.
  if (FcNFInformado > 99999999 || FcNFInformado < -2)
    Alerta("B03", "cNF", "Número da Nota Fiscal Eletrônica",
           std::string(kAlertaTamanhoMaior) + " [" + std::to_string(FcNFInformado) + "]");
  Texto("B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação");
  if (!Layout(400))
    Texto("B05", "indPag", 1, 1, 1, IndpagToStr(ide.indPag), "Indicador da forma de pagamento");
  Inteiro("B06", "mod", 2, 2, 1, ide.modelo, "Modelo");
  Inteiro("B07", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
  Inteiro("B08", "nNF", 1, 9, 1, ide.nNF, "Número do Documento Fiscal");
  // From 3.00 on, issue and exit are single date-times with UTC offset. Older layouts write a
  // plain date, with the exit time in a field of its own.
  if (Layout(300)) {
    Texto("B09", "dhEmi", 25, 25, 1, DataHoraComFuso(ide.dEmi), "Data de emissão");
    // Only model 55 carries the exit date in these layouts. A date of 0 means it was not given,
    // and formatting it would produce a meaningless timestamp.
    if (ide.modelo == 55 && ide.dSaiEnt != 0)
      Texto("B10", "dhSaiEnt", 25, 25, 0, DataHoraComFuso(ide.dSaiEnt),
            "Data de saída ou entrada da mercadoria/produto");
  } else {
    Data(TTipoCampo::tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão");
    Data(TTipoCampo::tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt,
         "Data de saída ou entrada da mercadoria/produto");
    // The time of exit is meaningless without its date, so it depends on dSaiEnt and not on
    // hSaiEnt.
    if (ide.dSaiEnt != 0)
      Data(TTipoCampo::tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt,
           "Hora de saída ou entrada da mercadoria/produto");
  }
  Texto("B11", "tpNF", 1, 1, 1, tpNFToStr(ide.tpNF), "Tipo do Documento Fiscal");
  if (Layout(300))
    Texto("B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest), "Destino da Operação");
  Inteiro("B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG");
  AlertaMunicipio("B12", "cMunFG", ide.cMunFG, "Código do Município FG");
  // References come before tpImp in the older layouts and at the end of ide from 3.00 on. The two
  // calls have opposite conditions, so exactly one runs.
  if (!Layout(300)) GerarNFref();
  Texto("B21", "tpImp", 1, 1, 1, TpImpToStr(ide.tpImp),
        "Formato de Impressão do Documento Auxiliar");
  Texto("B22", "tpEmis", 1, 1, 1, TpEmisToStr(ide.tpEmis), "Forma de Emissão do DF-e");
  Inteiro("B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
  Texto("B24", "tpAmb", 1, 1, 1, TpAmbToStr(ide.tpAmb), "Identificação do Ambiente");
  Texto("B25", "finNFe", 1, 1, 1, FinNFeToStr(ide.finNFe), "Finalidade de emissão da NFe");
  if (Layout(300)) {
    Texto("B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
          "Indicador de Operação com Consumidor Final");
    Texto("B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
          "Indicador de Presença do Consumidor Final");
  }
  if (Layout(400)) {
    Texto("B25c", "indIntermed", 1, 1, 0, ide.indIntermed,
          "Indicador de intermediador/marketplace");
    AlertaCodigo("B25c", "indIntermed", ide.indIntermed, {"0", "1"},
                 "Indicador de intermediador/marketplace");
  }
  Texto("B26", "procEmi", 1, 1, 1, procEmiToStr(ide.procEmi), "Processo de emissão do DF-e");
  Texto("B27", "verProc", 1, 20, 1, ide.verProc, "Versão do Processo de emissão do DF-e");
  // Rejection 557: every emission type but the normal one needs the
  // contingency's date-time and reason.
  if (ide.tpEmis != TTipoEmissao::teNormal) {
    // These two alerts cover a contingency with nothing filled in, a case in which the block
    // further down writes neither field.
    if (ide.dhCont == 0)
      Alerta("B28", "dhCont", "Data e Hora de entrada em contingencia", kAlertaNenhumValor);
    if (Trim(ide.xJust).empty())
      Alerta("B29", "xJust", "Justificativa de entrada em contingencia", kAlertaNenhumValor);
  }
  // An NFC-e is issued normally, in EPEC or offline (its QR code has no form
  // for the other types).
  if (ide.modelo == 65 && ide.tpEmis != TTipoEmissao::teNormal &&
      ide.tpEmis != TTipoEmissao::teSCAN && ide.tpEmis != TTipoEmissao::teDPEC &&
      ide.tpEmis != TTipoEmissao::teOffLine)
    Alerta("B22", "tpEmis", "Forma de Emissão do DF-e",
           std::string(kAlertaConteudoInvalido) + " [" + TpEmisToStr(ide.tpEmis) + "]");
  // Either value is enough to write both fields as required ones, whatever the emission type.
  if (ide.dhCont != 0 || !ide.xJust.empty()) {
    // With the UTC offset the text has 25 characters; without it, in the older layouts, 19.
    if (Layout(300))
      Texto("B28", "dhCont", 25, 25, 1, DataHoraComFuso(ide.dhCont),
            "Data e Hora de entrada em contingencia");
    else
      Texto("B28", "dhCont", 19, 19, 1, DateTimeTodh(ide.dhCont),
            "Data e Hora de entrada em contingencia");
    Texto("B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa de entrada em contingencia");
  }
  if (Layout(300)) GerarNFref();
  Gerador.wGrupo("/ide");
}

void TNFeW::GerarNFref() {
  const auto& refs = NFe->Ide.NFref;
  if (refs.Count() > 500) AlertaMaximo("B12a", "NFref", "Quantidade de Documento Fiscal", 500);
  for (int i = 0; i < refs.Count(); ++i) {
    // Each kind of reference is tested on its own, not as alternatives. An item should have just
    // one kind filled in, because every filled one is written into the same NFref.
    const TNFrefCollectionItem& ref = refs.Items(i);
    Gerador.wGrupo("NFref", "BA01");
    if (!ref.refNFe.empty()) {
      Gerador.wCampo(TTipoCampo::tcEsp, "B13", "refNFe", 44, 44, 1, OnlyNumber(ref.refNFe),
                     "Chave de acesso da NF-e referenciada");
      if (!ValidarChave(ref.refNFe))
        Alerta("B13", "refNFe", "Chave de acesso da NF-e referenciada", "Conteúdo inválido");
    }
    if (!ref.refNFeSig.empty()) {
      Gerador.wCampo(TTipoCampo::tcEsp, "B13a", "refNFeSig", 44, 44, 1, OnlyNumber(ref.refNFeSig),
                     "Chave de acesso da NF-e referenciada com assinatura do emitente");
      if (!ValidarChave(ref.refNFeSig))
        Alerta("B13a", "refNFeSig",
               "Chave de acesso da NF-e referenciada com assinatura do emitente",
               "Conteúdo inválido");
    }
    // Paper notes have no access key, so the note is identified by state, month, CNPJ, model,
    // series and number. A number above 0 marks the reference as used.
    if (ref.RefNF.nNF > 0) {
      const TRefNF& nf = ref.RefNF;
      Gerador.wGrupo("refNF", "B14");
      Inteiro("B15", "cUF", 2, 2, 1, nf.cUF, "Código do UF do Emitente");
      if (!ValidarCodigoUF(nf.cUF))
        Alerta("B15", "cUF", "Código do UF do Emitente", "Conteúdo inválido");
      Gerador.wCampo(TTipoCampo::tcEsp, "B16", "AAMM", 4, 4, 1, nf.AAMM,
                     "Ano e Mês de emissão da NF-e");
      if (!ValidarAAMM(nf.AAMM))
        Alerta("B16", "AAMM", "Ano e Mês de emissão da NF-e", "Periodo inválido");
      Gerador.wCampoCNPJCPF("B17", "B17", nf.CNPJ);
      Inteiro("B18", "mod", 2, 2, 1, nf.modelo, "Modelo do Documento Fiscal");
      // The validator takes the version as a decimal, so 400 goes back to 4.0.
      if (!ValidarMod(nf.modelo, FVersao / 100.0))
        Alerta("B18", "mod", "Modelo do Documento Fiscal", "Modelo de documento inválido");
      Inteiro("B19", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal");
      Inteiro("B20", "nNF", 1, 9, 1, nf.nNF, "Número do Documento Fiscal");
      Gerador.wGrupo("/refNF");
    }
    if (ref.RefNFP.nNF > 0) {
      const TRefNFP& nfp = ref.RefNFP;
      Gerador.wGrupo("refNFP", "B20a");
      Inteiro("B20b", "cUF", 2, 2, 1, nfp.cUF, "Código do UF do Emitente");
      if (!ValidarCodigoUF(nfp.cUF))
        Alerta("B20b", "cUF", "Código do UF do Emitente", "Conteúdo inválido");
      Gerador.wCampo(TTipoCampo::tcEsp, "B20c", "AAMM", 4, 4, 1, nfp.AAMM,
                     "Ano e Mês de emissão da NF-e");
      if (!ValidarAAMM(nfp.AAMM))
        Alerta("B20c", "AAMM", "Ano e Mês de emissão da NF-e", "Periodo inválido");
      Gerador.wCampoCNPJCPF("B20d", "B20e", nfp.CNPJCPF);
      Texto("B20f", "IE", 1, 14, 1, nfp.IE, "Inscrição Estadual do Emitente");
      // The model is held as text here, unlike in refNF. TextoParaInteiro reads "04" as 4, and
      // unreadable text as 0.
      Inteiro("B20f", "mod", 2, 2, 1, TextoParaInteiro(nfp.modelo), "Modelo do Documento Fiscal");
      Inteiro("B20g", "serie", 1, 3, 1, nfp.serie, "Série do Documento Fiscal");
      Inteiro("B20h", "nNF", 1, 9, 1, nfp.nNF, "Número do Documento Fiscal");
      Gerador.wGrupo("/refNFP");
    }
    if (!ref.refCTe.empty()) {
      Gerador.wCampo(TTipoCampo::tcEsp, "B20i", "refCTe", 44, 44, 1, OnlyNumber(ref.refCTe),
                     "Chave de acesso do CT-e referenciado");
      if (!ValidarChave(ref.refCTe))
        Alerta("B20i", "refCTe", "Chave de acesso do CT-e referenciado", "Conteúdo inválido");
    }
    // The counter is text, so presence is tested by emptiness and not by a number above 0 as in
    // the two groups before.
    if (!ref.RefECF.nCOO.empty()) {
      const TRefECF& ecf = ref.RefECF;
      Gerador.wGrupo("refECF", "B20j");
      Texto("B20k", "mod", 2, 2, 1, ECFModRefToStr(ecf.modelo), "Modelo do Documento Fiscal");
      Inteiro("B20l", "nECF", 3, 3, 1, TextoParaInteiro(ecf.nECF),
              "Número de ordem sequencial do ECF");
      Inteiro("B20m", "nCOO", 6, 6, 1, TextoParaInteiro(ecf.nCOO),
              "Número do Contador de Ordem de Operação - COO");
      Gerador.wGrupo("/refECF");
    }
    Gerador.wGrupo("/NFref");
  }
}

// ---------------------------------------------------------------------------
// Parties

void TNFeW::GerarEmit() {
  const TEmit& emit = NFe->Emit;
  Gerador.wGrupo("emit", "C01");
  Gerador.wCampoCNPJCPF("C02", "C02a", emit.CNPJCPF);
  Texto("C03", "xNome", 2, 60, 1, emit.xNome, "Razão Social ou Nome");
  Texto("C04", "xFant", 1, 60, 0, emit.xFant, "Nome de Fantasia");
  GerarEnderEmit();
  // "ISENTO" is a legal value and must survive as it is; OnlyNumber would leave nothing of it. Any
  // other registration loses its punctuation, 123.456.789 becoming 123456789.
  const std::string ie = emit.IE == "ISENTO" ? emit.IE : OnlyNumber(emit.IE);
  Texto("C17", "IE", 0, 14, 1, ie, "Inscrição Estadual");
  // Checking the registration is optional and is skipped for notes issued through the tax
  // authority's own process. The state used is that of Ide.cUF, not the one in the address.
  if (Opcoes.ValidarInscricoes && NFe->Ide.procEmi != TProcessoEmissao::peAvulsaFisco) {
    if (emit.IE.empty())
      Alerta("C17", "IE", "Inscrição Estadual", "Nenhum valor informado");
    else if (!DFeUtil::ValidarIE(emit.IE, CodigoParaUF(NFe->Ide.cUF)))
      Alerta("C17", "IE", "Inscrição Estadual", "Conteúdo inválido");
  }
  Texto("C18", "IEST", 2, 14, 0, emit.IEST, "Inscrição Estadual do Substituto tributário");
  Texto("C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal");
  // The activity code goes along with the municipal registration and is left out without it, even
  // when filled in.
  if (!emit.IM.empty())
    Texto("C20", "CNAE", 7, 7, 0, emit.CNAE, "Classificação Nacional de Atividades Econômicas");
  if (Layout(200)) Texto("C21", "CRT", 1, 1, 1, CRTToStr(emit.CRT), "Código de Regime Tributário");
  Gerador.wGrupo("/emit");
}

void TNFeW::GerarEnderEmit() {
  const TenderEmit& ender = NFe->Emit.EnderEmit;
  // Copies, because the adjustment must not alter the document.
  int cMun = ender.cMun;
  std::string xMun = ender.xMun;
  std::string UF = ender.UF;
  // The issuer is always treated as Brazilian: the constant is passed here and written as cPais
  // below, whatever EnderEmit.cPais holds. The replacement for addresses abroad therefore never
  // applies to this group.
  AjustarMunicipio(cMun, xMun, UF, kCodigoPaisBrasil);
  Gerador.wGrupo("enderEmit", "C05");
  Texto("C06", "xLgr", 2, 60, 1, ender.xLgr, "Logradouro");
  Texto("C07", "nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, ender.nro), "Número");
  Texto("C08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento");
  Texto("C09", "xBairro", 2, 60, 1, ender.xBairro, "Bairro");
  Inteiro("C10", "cMun", 1, 7, 1, cMun, "Código do Município");
  AlertaMunicipio("C10", "cMun", cMun, "Código do Município");
  Texto("C11", "xMun", 2, 60, 1, xMun, "Nome do Município");
  Texto("C12", "UF", 2, 2, 1, UF, "Sigla da UF");
  AlertaUF("C12", "UF", UF);
  Inteiro("C13", "CEP", 8, 8, 1, ender.CEP, "CEP");
  Inteiro("C14", "cPais", 4, 4, 0, kCodigoPaisBrasil, "Código do País");
  Texto("C15", "xPais", 1, 60, 0, ender.xPais, "Nome do País");
  Texto("C16", "fone", 6, 14, 0, OnlyNumber(ender.fone), "Telefone");
  Gerador.wGrupo("/enderEmit");
}

void TNFeW::GerarAvulsa() {
  // Reached only when this CNPJ is not blank. It is the same one PrepararDocumento put into the
  // key in place of the issuer's.
  const TAvulsa& a = NFe->Avulsa;
  Gerador.wGrupo("avulsa", "D01");
  Texto("D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ do órgão emissor");
  Texto("D03", "xOrgao", 1, 60, 1, a.xOrgao, "Órgão emitente");
  Texto("D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente");
  Texto("D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente");
  Texto("D06", "fone", 6, 14, 0, OnlyNumber(a.fone), "Telefone");
  Texto("D07", "UF", 2, 2, 1, a.UF, "Sigla da UF");
  AlertaUF("D07", "UF", a.UF);
  Texto("D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento de Arrecadação de Receita");
  Data(TTipoCampo::tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão do DAR");
  Valor(TTipoCampo::tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR, "Valor Total constante no DAR");
  Texto("D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente");
  Data(TTipoCampo::tcDat, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do DAR");
  Gerador.wGrupo("/avulsa");
}

void TNFeW::GerarDest() {
  const TDest& dest = NFe->Dest;
  // Model 55 requires the recipient's document, name and address; for the NFC-e they are optional.
  const bool nfe = NFe->Ide.modelo == 55;
  Gerador.wGrupo("dest", "E01");
  // A recipient counts as foreign with a foreign id or with a country other than Brazil. Country 0
  // means it was not given and does not count. The element accepts an empty value (minimum 0), so
  // a foreigner without a document can still be declared.
  if (Layout(300) && (!dest.idEstrangeiro.empty() ||
                      (dest.EnderDest.cPais != 0 && dest.EnderDest.cPais != kCodigoPaisBrasil)))
    Texto("E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro,
          "Documento de Identificação do Estrangeiro");
  else
    Gerador.wCampoCNPJCPF("E02", "E03", dest.CNPJCPF, nfe);
  // Outside production the real name never reaches the XML. This holds for the NFC-e as well, so
  // its optional name is always filled in there.
  const std::string xNome =
      NFe->Ide.tpAmb == TTipoAmbiente::taProducao ? dest.xNome : kHomologacaoDest;
  Texto("E04", "xNome", 2, 60, nfe ? 1 : 0, xNome, "Razão Social ou Nome");

  // GerarEnderDest replaces this with the state it actually writes, which is "EX" for an address
  // abroad, and the IE check below relies on it. When an NFC-e has no street the address is
  // skipped and the document's own state is used.
  std::string UF = dest.EnderDest.UF;
  if (nfe || !dest.EnderDest.xLgr.empty()) GerarEnderDest(UF);

  if (Layout(310))
    Texto("E16a", "indIEDest", 1, 1, 1, indIEDestToStr(dest.indIEDest),
          "Indicador da IE do Destinatário");

  // An exempt recipient gets no IE element. For the others, layouts before 3.00 always have the
  // element, even empty, while later ones have it only when there is a value: with no IE, 2.00
  // writes an empty tag and 4.00 writes none.
  if (dest.indIEDest != TindIEDest::inIsento && (!dest.IE.empty() || !Layout(300))) {
    // The order of the tests matters: "ISENTO" must be caught before OnlyNumber strips its
    // letters. An IE of blanks only is dropped for the NFC-e, where the element is not required.
    if (dest.IE.empty())
      Texto("E17", "IE", 0, 14, 1, "", "Inscrição Estadual");
    else if (dest.IE == "ISENTO")
      Texto("E17", "IE", 0, 14, 1, dest.IE, "Inscrição Estadual");
    else if (!(NFe->Ide.modelo == 65 && ApenasBrancos(dest.IE)))
      Texto("E17", "IE", 0, 14, 1, OnlyNumber(dest.IE), "Inscrição Estadual");
    // Validates the value as entered, punctuation included, and leaves out the empty and "ISENTO"
    // cases, which have no check digits to test.
    if (Opcoes.ValidarInscricoes && !dest.IE.empty() && dest.IE != "ISENTO" &&
        !DFeUtil::ValidarIE(dest.IE, UF))
      Alerta("E17", "IE", "Inscrição Estadual", "Conteúdo inválido");
  }
  Texto("E18", "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA");
  if (Opcoes.ValidarInscricoes && !dest.ISUF.empty() && !ValidarISUF(dest.ISUF))
    Alerta("E18", "ISUF", "Inscrição na SUFRAMA", "Conteúdo inválido");
  Texto("E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal");
  Texto("E19", "email", 1, 60, 0, dest.Email, "Endereço de Email");
  Gerador.wGrupo("/dest");
}

void TNFeW::GerarEnderDest(std::string& UF) {
  const TenderDest& ender = NFe->Dest.EnderDest;
  int cMun = ender.cMun;
  std::string xMun = ender.xMun;
  // UF is also the method's result: it leaves with the adjusted state, for GerarDest to use after
  // the address is closed.
  UF = ender.UF;
  AjustarMunicipio(cMun, xMun, UF, ender.cPais);
  Gerador.wGrupo("enderDest", "E05");
  Texto("E06", "xLgr", 2, 60, 1, ender.xLgr, "Logradouro");
  Texto("E07", "nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, ender.nro), "Número");
  Texto("E08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento");
  Texto("E09", "xBairro", 1, 60, 1, ender.xBairro, "Bairro");
  Inteiro("E10", "cMun", 1, 7, 1, cMun, "Código do Município");
  AlertaMunicipio("E10", "cMun", cMun, "Código do Município");
  Texto("E11", "xMun", 2, 60, 1, xMun, "Nome do Município");
  Texto("E12", "UF", 2, 2, 1, UF, "Sigla da UF");
  AlertaUF("E12", "UF", UF);
  Inteiro("E13", "CEP", 8, 8, 0, ender.CEP, "CEP");
  // A country of 0 becomes an empty text, which the optional field allows; other codes are padded
  // to four digits, 132 to "0132".
  Texto("E14", "cPais", 1, 4, 0, ender.cPais == 0 ? "" : DFeUtil::IntToStrZero(ender.cPais, 4),
        "Código do País");
  // Only -1 marks an invalid country code; the validator's other results are accepted alike.
  if (ValidarCodigoPais(ender.cPais) == -1)
    Alerta("E14", "cPais", "Código do País", "Conteúdo inválido");
  Texto("E15", "xPais", 2, 60, 0, ender.xPais, "Nome do País");
  Texto("E16", "fone", 6, 14, 0, OnlyNumber(ender.fone), "Telefone");
  Gerador.wGrupo("/enderDest");
}

// retirada (ids F..) and entrega (ids G..) share their layout; only the
// pick-up place passes through the municipality adjustment.
void TNFeW::GerarLocal(const std::string& grupo, char letra, const TLocalCampos& local,
                       bool ajustarMunicipio) {
  int cMun = local.cMun;
  std::string xMun = local.xMun;
  std::string UF = local.UF;
  // The country tested is the one in the issuer's address, not the cPais of the pick-up place.
  if (ajustarMunicipio) AjustarMunicipio(cMun, xMun, UF, NFe->Emit.EnderEmit.cPais);
  // Joins the group's letter and a number, 'F' and "02a" giving "F02a", so alerts name the right
  // field in either group.
  const auto id = [letra](const char* numero) { return std::string(1, letra) + numero; };
  Gerador.wGrupo(grupo, id("01"));
  Gerador.wCampoCNPJCPF(id("02"), id("02a"), local.CNPJCPF, true, false);
  if (Layout(400))
    Texto(id("02b"), "xNome", 2, 60, 0, local.xNome, "Razão Social ou Nome do Expedidor");
  Texto(id("03"), "xLgr", 2, 60, 1, local.xLgr, "Logradouro");
  Texto(id("04"), "nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, local.nro), "Número");
  Texto(id("05"), "xCpl", 1, 60, 0, local.xCpl, "Complemento");
  Texto(id("06"), "xBairro", 1, 60, 1, local.xBairro, "Bairro");
  Inteiro(id("07"), "cMun", 1, 7, 1, cMun, "Código do Município");
  AlertaMunicipio(id("07"), "cMun", cMun, "Código do Município");
  Texto(id("08"), "xMun", 2, 60, 1, xMun, "Nome do Município");
  Texto(id("09"), "UF", 2, 2, 1, UF, "Sigla da UF");
  AlertaUF(id("09"), "UF", UF);
  // These contact fields exist only from 4.00 on; older layouts end the group at the state.
  if (Layout(400)) {
    Inteiro(id("10"), "CEP", 8, 8, 0, local.CEP, "Código do CEP");
    Inteiro(id("11"), "cPais", 1, 4, 0, local.cPais, "Código do País");
    Texto(id("12"), "xPais", 2, 60, 0, local.xPais, "Nome do País");
    Texto(id("13"), "fone", 6, 14, 0, OnlyNumber(local.fone), "Telefone");
    Texto(id("14"), "email", 1, 60, 0, local.Email, "Endereço de e-mail");
    Texto(id("15"), "IE", 2, 14, 0, local.IE, "Inscrição Estadual");
  }
  Gerador.wGrupo("/" + grupo);
}

void TNFeW::GerarAutXML() {
  const auto& aut = NFe->autXML;
  if (aut.Count() > 10) AlertaMaximo("G50", "autXML", "Autorização para obter XML", 10);
  for (int i = 0; i < aut.Count(); ++i) {
    Gerador.wGrupo("autXML", "G50");
    Gerador.wCampoCNPJCPF("G51", "G52", aut.Items(i).CNPJCPF);
    Gerador.wGrupo("/autXML");
  }
}

// ---------------------------------------------------------------------------
// Items

void TNFeW::GerarDet() {
  auto& det = NFe->Det;
  if (det.Count() > 990) AlertaMaximo("H02", "nItem", "Numero do item", 990);
  if (det.Count() == 0)
    Alerta("H01", "det", "Detalhamento de Produtos e Serviços", kAlertaNenhumValor);
  for (int i = 0; i < det.Count(); ++i) {
    TDetCollectionItem& item = det.Items(i);
    // The number comes from the item, not from its position in the list, so whoever fills the
    // document must number the items. GerarProd also depends on it to recognise item 1.
    Gerador.wGrupo("det nItem=\"" + std::to_string(item.Prod.nItem) + "\"", "H01");
    GerarProd(item);
    GerarImposto(item);
    // The group for tax on returned goods exists only with a returned percentage above 0.
    if (item.pDevol > Currency()) GerarImpostoDevol(item);
    Texto("V01", "infAdProd", 1, 500, 0, item.infAdProd, "Informações adicionais do Produto");
    // Comes last because the schema places obsItem after infAdProd.
    if (Layout(400)) GerarObsItem(item);
    Gerador.wGrupo("/det");
  }
}

void TNFeW::GerarProd(const TDetCollectionItem& det) {
  const TProd& p = det.Prod;
  Gerador.wGrupo("prod", "I01");
  Texto("I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
  Texto("I03", "cEAN", 0, 14, 1, p.cEAN, "Código de Barra do Item");
  // "SEM GTIN" is the official value for a product without a barcode and is not checked. For other
  // codes ValidarGTIN returns the error text, empty when the code is good, and that text becomes
  // the alert.
  if (!p.cEAN.empty() && p.cEAN != "SEM GTIN") {
    std::string erro = ValidarGTIN(p.cEAN);
    if (!erro.empty()) Alerta("I03", "cEAN", "Código de Barra do Item", erro);
  }
  if (Layout(400))
    Texto("I03a", "cBarra", 3, 30, 0, p.cBarra, "Código de barras diferente do padrão GTIN");
  // For an NFC-e outside production only item number 1 has its description replaced; the remaining
  // items keep theirs.
  const bool homologacao65 =
      NFe->Ide.modelo == 65 && p.nItem == 1 && NFe->Ide.tpAmb != TTipoAmbiente::taProducao;
  Texto("I04", "xProd", 1, 120, 1, homologacao65 ? std::string(kHomologacaoProd) : p.xProd,
        "Descrição do Produto ou Serviço");
  // The NCM became a required field with layout 2.00.
  Texto("I05", "NCM", 2, 8, Layout(200) ? 1 : 0, p.NCM, "Código NCM");
  if (p.NVE.Count() > 8)
    AlertaMaximo("I05a", "NVE", "Nomenclatura de Valor Aduaneiro e Estatística", 8);
  for (int i = 0; i < p.NVE.Count(); ++i)
    Texto("I05a", "NVE", 6, 6, 0, p.NVE.Items(i).NVE,
          "Nomenclatura de Valor Aduaneiro e Estatística");
  const std::string cest = OnlyNumber(p.CEST);
  if (Layout(400)) {
    // Production scale and manufacturer's CNPJ belong to the CEST group, so without a CEST they
    // are left out even when filled in.
    if (!cest.empty()) {
      Texto("I05c", "CEST", 7, 7, 1, cest, "Código Identificador da Substitução Tributária");
      Texto("I05d", "indEscala", 1, 1, 0, IndEscalaToStr(p.indEscala),
            "Indicador de Escala de Produção");
      Texto("I05e", "CNPJFab", 14, 14, 0, p.CNPJFab, "CNPJ do Fabricante da Mercadoria");
    }
    Texto("I05f", "cBenef", 8, 10, 0, p.cBenef,
          "Código de Benefício Fiscal na UF aplicado ao item");
    GerarCredPresumido(p);
  } else {
    Texto("I05w", "CEST", 7, 7, 0, cest, "Código Identificador da Substitução Tributária");
  }
  Texto("I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "EX_TIPI");
  Gerador.wCampo(TTipoCampo::tcEsp, "I08", "CFOP", 4, 4, 1, OnlyNumber(p.CFOP), "CFOP");
  Texto("I09", "uCom", 1, 6, 1, p.uCom, "Unidade Comercial");
  Valor(TTipoCampo::tcDe4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade Comercial");
  // Unit prices allow ten decimals from 2.00 on and four before. They are doubles, written
  // directly through wCampo because Currency holds only four decimals; for that reason the
  // negative check must be called by hand after each one.
  const TTipoCampo tipoUnitario = Layout(200) ? TTipoCampo::tcDe10 : TTipoCampo::tcDe4;
  Gerador.wCampo(tipoUnitario, "I10a", "vUnCom", 0, 21, 1, p.vUnCom,
                 "Valor Unitário de Comercialização");
  AlertaNegativo("I10a", "vUnCom", "Valor Unitário de Comercialização", p.vUnCom);
  Valor(TTipoCampo::tcDe2, "I11", "vProd", 0, 15, 1, p.vProd,
        "Valor Total Bruto dos Produtos ou Serviços");
  Texto("I12", "cEANTrib", 0, 14, 1, p.cEANTrib, "Código de Barra do Item Tributação");
  if (!p.cEANTrib.empty() && p.cEANTrib != "SEM GTIN") {
    std::string erro = ValidarGTIN(p.cEANTrib);
    if (!erro.empty()) Alerta("I12", "cEANTrib", "Código de Barra do Item Tributação", erro);
  }
  if (Layout(400))
    Texto("I12a", "cBarraTrib", 3, 30, 0, p.cBarraTrib,
          "Código de barras da unidade tributável diferente do padrão GTIN");
  Texto("I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade Tributável");
  Valor(TTipoCampo::tcDe4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade Tributável");
  Gerador.wCampo(tipoUnitario, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib,
                 "Valor unitário de Tributação");
  AlertaNegativo("I14a", "vUnTrib", "Valor unitário de Tributação", p.vUnTrib);
  Valor(TTipoCampo::tcDe2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor Total do Frete");
  Valor(TTipoCampo::tcDe2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor Total do Seguro");
  Valor(TTipoCampo::tcDe2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do desconto");
  Valor(TTipoCampo::tcDe2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras Despesas Acessórias");
  // From 2.00 on each item states whether its value counts towards the note's total.
  if (Layout(200))
    Texto("I17b", "indTot", 1, 1, 1, indTotToStr(p.IndTot), "Indicador de soma no total da NFe");
  GerarDI(p);
  GerarDetExport(p);
  Texto("I30", "xPed", 1, 15, 0, p.xPed, "Pedido");
  Texto("I31", "nItemPed", 6, 6, 0, OnlyNumber(p.nItemPed),
        "Item do Pedido de Compra da DI – adição");
  Texto("I70", "nFCI", 36, 36, 0, p.nFCI, "Número de Controle da FCI");
  // Batch data has its own group from 4.00 on; in older layouts GerarMed writes it inside med.
  if (Layout(400)) {
    GerarRastro(p);
    GerarInfProdNFFEmb(p);
  }
  // Each of these four methods decides for itself whether its group exists and writes nothing
  // otherwise, so they are called without conditions.
  GerarVeicProd(p);
  GerarMed(p);
  GerarArma(p);
  GerarComb(p);
  Texto("L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
  if (!p.nRECOPI.empty() && !ValidaRECOPI(p.nRECOPI))
    Alerta("L109", "nRECOPI", "Número do RECOPI", "Conteúdo inválido");
  Gerador.wGrupo("/prod");
}

void TNFeW::GerarDI(const TProd& prod) {
  if (prod.DI.Count() > 100) AlertaMaximo("I18", "DI", "Declaração de Importação", 100);
  for (int i = 0; i < prod.DI.Count(); ++i) {
    const TDICollectionItem& di = prod.DI.Items(i);
    Gerador.wGrupo("DI", "I18");
    Texto("I19", "nDI", 1, 12, 1, di.nDi, "Numero do Documento de Importação DI/DSI/DA");
    // The field may hold either of two number formats, so it is invalid only when both checks
    // fail.
    if (!ValidaDIRE(di.nDi) && !ValidaDIDSI(di.nDi))
      Alerta("I19", "nDI", "Numero do Documento de Importação DI/DSI/DA", "Conteúdo inválido");
    Data(TTipoCampo::tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro da DI/DSI/DA");
    Texto("I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de Desembaraço");
    Texto("I22", "UFDesemb", 2, 2, 1, di.UFDesemb,
          "Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    AlertaUF("I22", "UFDesemb", di.UFDesemb, "Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    Data(TTipoCampo::tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb,
         "Data do Desembaraço Aduaneiro");
    if (Layout(300)) {
      Texto("I23a", "tpViaTransp", 2, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
            "Via de Transporte Internacional");
      // The freight surcharge is required for sea transport only; for other routes it is optional.
      Valor(TTipoCampo::tcDe2, "I23b", "vAFRMM", 0, 15,
            di.tpViaTransp == TTipoViaTransp::tvMaritima ? 1 : 0, di.vAFRMM, "Valor da AFRMM");
      Texto("I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
            "Forma de Importação");
      Texto("I23d", "CNPJ", 14, 14, 0, di.CNPJ, "CNPJ(MF)");
      Texto("I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF");
      // This state is optional, so an empty one must not alert, unlike the state of clearance
      // above, which is required.
      if (!di.UFTerceiro.empty()) AlertaUF("I23e", "UFTerceiro", di.UFTerceiro);
    }
    Texto("I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador");
    // The limit applies to each declaration separately, not to the item as a whole.
    if (di.adi.Count() > 100) AlertaMaximo("I25", "adi", "Adições", 100);
    for (int j = 0; j < di.adi.Count(); ++j) {
      const TAdiCollectionItem& adi = di.adi.Items(j);
      Gerador.wGrupo("adi", "I25");
      Inteiro("I26", "nAdicao", 1, 3, 1, adi.nAdicao, "Numero da Adição");
      Inteiro("I27", "nSeqAdic", 1, 3, 1, adi.nSeqAdi,
              "Numero seqüencial do item dentro da adição");
      Texto("I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante");
      Valor(TTipoCampo::tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI,
            "Valor do desconto do item da DI – adição");
      Texto("I29a", "nDraw", 9, 11, 0, adi.nDraw, "Número do Drawback");
      if (!adi.nDraw.empty() && !ValidaDrawback(adi.nDraw))
        Alerta("I29a", "nDraw", "Número do Drawback", "Conteúdo inválido");
      Gerador.wGrupo("/adi");
    }
    Gerador.wGrupo("/DI");
  }
}

void TNFeW::GerarDetExport(const TProd& prod) {
  if (prod.detExport.Count() > 500)
    AlertaMaximo("I50", "detExport", "Grupo de informações de exportação para o item", 500);
  for (int i = 0; i < prod.detExport.Count(); ++i) {
    const TdetExportCollectionItem& ex = prod.detExport.Items(i);
    Gerador.wGrupo("detExport", "I50");
    Texto("I51", "nDraw", 9, 11, 0, ex.nDraw, "Número do Drawback");
    if (!ex.nDraw.empty() && !ValidaDrawback(ex.nDraw))
      Alerta("I51", "nDraw", "Número do Drawback", "Conteúdo inválido");
    // Either value opens the indirect export group, and then the registration, the key and the
    // quantity are all written as required fields. Filling in just one of the first two is
    // therefore not enough.
    if (!ex.nRE.empty() || !ex.chNFe.empty()) {
      Gerador.wGrupo("exportInd", "I52");
      Texto("I53", "nRE", 12, 12, 1, ex.nRE, "Número do Registro de Exportação");
      if (!ValidaRE(ex.nRE))
        Alerta("I53", "nRE", "Número do Registro de Exportação", "Conteúdo inválido");
      Gerador.wCampo(TTipoCampo::tcEsp, "I54", "chNFe", 44, 44, 1, CaracteresDaChave(ex.chNFe),
                     "Chave de acesso das NF-e referenciadas");
      if (!ValidarChave(ex.chNFe))
        Alerta("I54", "chNFe", "Chave de acesso das NF-e referenciadas", "Conteúdo inválido");
      Valor(TTipoCampo::tcDe4, "I55", "qExport", 0, 15, 1, ex.qExport, "Qtde Exportada");
      Gerador.wGrupo("/exportInd");
    }
    Gerador.wGrupo("/detExport");
  }
}

void TNFeW::GerarRastro(const TProd& prod) {
  if (prod.rastro.Count() > 500)
    AlertaMaximo("I80", "rastro", "Detalhamento de produto sujeito a rastreabilidade", 500);
  for (int i = 0; i < prod.rastro.Count(); ++i) {
    const TrastroCollectionItem& r = prod.rastro.Items(i);
    Gerador.wGrupo("rastro", "I80");
    Texto("I81", "nLote", 1, 20, 1, r.nLote, "Número do Lote do medicamento");
    Valor(TTipoCampo::tcDe3, "I82", "qLote", 0, 11, 1, r.qLote,
          "Quantidade de produto no Lote do medicamento");
    Data(TTipoCampo::tcDat, "I83", "dFab", 10, 10, 1, r.dFab, "Data de fabricação");
    Data(TTipoCampo::tcDat, "I84", "dVal", 10, 10, 1, r.dVal, "Data de validade");
    Texto("I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de Agregação");
    Gerador.wGrupo("/rastro");
  }
}

void TNFeW::GerarCredPresumido(const TProd& prod) {
  // At most four credits per item. The percentage below goes through Taxa, whose format depends on
  // the version.
  if (prod.gCred.Count() > 4) AlertaMaximo("I05g", "gCred", "Crédito presumido", 4);
  for (int i = 0; i < prod.gCred.Count(); ++i) {
    const TgCredCollectionItem& g = prod.gCred.Items(i);
    Gerador.wGrupo("gCred", "I05g");
    Texto("I05h", "cCredPresumido", 8, 10, 1, g.cCredPresumido,
          "Código de Benefício Fiscal de Crédito Presumido na UF");
    Taxa("I05i", "pCredPresumido", 1, g.pCredPresumido, "Percentual do Crédito Presumido");
    Valor(TTipoCampo::tcDe2, "I05j", "vCredPresumido", 1, 15, 1, g.vCredPresumido,
          "Valor do Crédito Presumido");
    Gerador.wGrupo("/gCred");
  }
}

void TNFeW::GerarInfProdNFFEmb(const TProd& prod) {
  const TinfProdNFF& nff = prod.infProdNFF;
  // One filled field is enough to open the group, and both are then required. The packaging group
  // below follows the same rule, with its volume counting as filled when it is not 0.
  if (!nff.cProdFisco.empty() || !nff.cOperNFF.empty()) {
    Gerador.wGrupo("infProdNFF", "I86");
    Texto("I87", "cProdFisco", 14, 14, 1, nff.cProdFisco, "Código Fiscal do Produto");
    Texto("I88", "cOperNFF", 1, 5, 1, nff.cOperNFF, "Código da operação selecionada no NFF");
    Gerador.wGrupo("/infProdNFF");
  }
  const TinfProdEmb& emb = prod.infProdEmb;
  if (!emb.xEmb.empty() || !emb.uEmb.empty() || emb.qVolEmb != Currency()) {
    Gerador.wGrupo("infProdEmb", "I89");
    Texto("I90", "xEmb", 1, 8, 1, emb.xEmb, "Embalagem do produto");
    Valor(TTipoCampo::tcDe3, "I91", "qVolEmb", 1, 12, 1, emb.qVolEmb,
          "Volume do produto na embalagem");
    Texto("I92", "uEmb", 1, 8, 1, emb.uEmb, "Unidade de medida da embalagem");
    Gerador.wGrupo("/infProdEmb");
  }
}

void TNFeW::GerarObsItem(const TDetCollectionItem& det) {
  const TobsItem& obs = det.obsItem;
  const bool cont = !obs.obsCont.xCampo.empty() || !obs.obsCont.xTexto.empty();
  const bool fisco = !obs.obsFisco.xCampo.empty() || !obs.obsFisco.xTexto.empty();
  // Returning early avoids an empty obsItem element.
  if (!cont && !fisco) return;
  Gerador.wGrupo("obsItem", "VA01");
  if (cont)
    GerarObservacao("obsCont", {"VA02", "VA03", "VA04"}, Trim(obs.obsCont.xCampo),
                    obs.obsCont.xCampo, obs.obsCont.xTexto);
  if (fisco)
    GerarObservacao("obsFisco", {"VA05", "VA06", "VA07"}, Trim(obs.obsFisco.xCampo),
                    obs.obsFisco.xCampo, obs.obsFisco.xTexto);
  Gerador.wGrupo("/obsItem");
}

void TNFeW::GerarVeicProd(const TProd& prod) {
  const TveicProd& v = prod.veicProd;
  // The chassis number marks the item as a vehicle. When it is blank, the other vehicle data is
  // ignored.
  if (Trim(v.chassi).empty()) return;
  Gerador.wGrupo("veicProd", "J01");
  Texto("J02", "tpOp", 1, 1, 1, tpOPToStr(v.tpOP), "Tipo da operação");
  Texto("J03", "chassi", 17, 17, 1, v.chassi, "Número do chassi");
  Texto("J04", "cCor", 4, 4, 1, v.cCor, "Cor do Veículo");
  Texto("J05", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor");
  Texto("J06", "pot", 1, 4, 1, v.pot, "Potência Motor");
  // Layout 2.00 renamed this element from CM3 to cilin, and the towing capacity below from CMKG to
  // CMT. The document fields and ids are the same for both names.
  Texto("J07", Layout(200) ? "cilin" : "CM3", 4, 4, 1, v.Cilin, "Cilindradas");
  Texto("J08", "pesoL", 0, 9, 1, v.pesoL, "Peso Líquido (em kg)");
  Texto("J09", "pesoB", 0, 9, 1, v.pesoB, "Peso Bruto (em kg)");
  Texto("J10", "nSerie", 0, 9, 1, v.nSerie, "Número de série");
  Texto("J11", "tpComb", 2, 2, 1, v.tpComb, "Tipo de combustível");
  Texto("J12", "nMotor", 0, 21, 1, v.nMotor, "Número de Motor");
  Texto("J13", Layout(200) ? "CMT" : "CMKG", 9, 9, 1, v.CMT, "Capacidade Máxima de Tração");
  Texto("J14", "dist", 0, 4, 1, v.dist, "Distância entre os eixos");
  Inteiro("J16", "anoMod", 0, 4, 1, v.anoMod, "Ano do Modelo de Fabricação");
  Inteiro("J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de Fabricação");
  Texto("J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de Pintura");
  Inteiro("J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de Veículo");
  Inteiro("J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de veículo");
  Texto("J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN");
  Texto("J22", "condVeic", 0, 1, 1, condVeicToStr(v.condVeic), "Condições do Veículo");
  Texto("J23", "cMod", 0, 6, 1, v.cMod, "Modelo do Veículo");
  if (Layout(200)) {
    Texto("J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da Cor DENATRAN");
    Inteiro("J25", "lota", 1, 3, 1, v.lota, "Indicador de lotação");
    Inteiro("J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição");
  }
  Gerador.wGrupo("/veicProd");
}

void TNFeW::GerarMed(const TProd& prod) {
  // From 4.00 on an item has one med group, because batches have moved to rastro. Before that each
  // batch was a med of its own, hence the 500.
  const int maximo = Layout(400) ? 1 : 500;
  if (prod.med.Count() > maximo) AlertaMaximo("K01", "med", "Numero do item", maximo);
  for (int i = 0; i < prod.med.Count(); ++i) {
    const TmedCollectionItem& m = prod.med.Items(i);
    Gerador.wGrupo("med", "K01");
    // The newer layout identifies the medicine by its ANVISA code, the older ones by batch,
    // quantity and dates. The maximum price ends the group in both.
    if (Layout(400)) {
      Texto("K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA, "Código de Produto da ANVISA");
      Texto("K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao, "Motivo da isenção da ANVISA");
    } else {
      Texto("K02", "nLote", 1, 20, 1, m.nLote, "Número do Lote do medicamento");
      Valor(TTipoCampo::tcDe3, "K03", "qLote", 0, 11, 1, m.qLote,
            "Quantidade de produto no Lote do medicamento");
      Data(TTipoCampo::tcDat, "K04", "dFab", 10, 10, 1, m.dFab, "Data de fabricação");
      Data(TTipoCampo::tcDat, "K05", "dVal", 10, 10, 1, m.dVal, "Data de validade");
    }
    Valor(TTipoCampo::tcDe2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor");
    Gerador.wGrupo("/med");
  }
}

void TNFeW::GerarArma(const TProd& prod) {
  // The 500 is a limit per item, since each weapon is listed with its own serial numbers.
  if (prod.arma.Count() > 500) AlertaMaximo("L01", "arma", "Detalhamento de Armas", 500);
  for (int i = 0; i < prod.arma.Count(); ++i) {
    const TarmaCollectionItem& a = prod.arma.Items(i);
    Gerador.wGrupo("arma", "L01");
    Texto("L02", "tpArma", 1, 1, 1, tpArmaToStr(a.tpArma), "Indicador do tipo de arma de fogo");
    Texto("L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série");
    Texto("L04", "nCano", 1, 15, 1, a.nCano, "Numero de série do cano");
    Texto("L05", "descr", 1, 256, 1, a.descr, "Descrição completa");
    Gerador.wGrupo("/arma");
  }
}

void TNFeW::GerarComb(const TProd& prod) {
  const TComb& c = prod.comb;
  // The ANP product code marks the item as fuel; without a positive code none of the fuel data is
  // written.
  if (c.cProdANP <= 0) return;
  Gerador.wGrupo("comb", "L101");
  Inteiro("L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP");
  if (Layout(400)) {
    Texto("LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP");
    // A share of exactly 100 is written with two decimals and any other with four, so 100 gives
    // 100.00 and 37.5 gives 37.5000. Currency is a fixed-point type, which makes the comparison
    // with 100 exact.
    const auto percentual = [&](const char* id, const char* tag, Currency v, const char* desc) {
      Valor(v == Currency(100) ? TTipoCampo::tcDe2 : TTipoCampo::tcDe4, id, tag, 1, 7, 0, v, desc);
    };
    percentual("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
    percentual("LA03b", "pGNn", c.pGNn,
               "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
    percentual("LA03c", "pGNi", c.pGNi,
               "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
    Valor(TTipoCampo::tcDe2, "LA03d", "vPart", 1, 15, 0, c.vPart, "Valor de partida");
  } else {
    Valor(TTipoCampo::tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural");
  }
  if (!Trim(c.CODIF).empty())
    Gerador.wCampo(TTipoCampo::tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF,
                   "Código de autorização / registro do CODIF");
  // Tests for a value other than 0, not above 0, so a negative quantity is still written and Valor
  // raises its alert.
  if (c.qTemp != Currency())
    Valor(TTipoCampo::tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp,
          "Quantidade de combustível faturada à temperatura ambiente.");

  // Kept as a lambda because the CIDE group has a different place in each layout: after the state
  // of consumption from 2.00 on, before the ICMS groups in older ones. One positive amount is
  // enough to write all three.
  const auto cide = [&]() {
    if (c.CIDE.qBCProd > Currency() || c.CIDE.vAliqProd > Currency() || c.CIDE.vCIDE > Currency()) {
      Gerador.wGrupo("CIDE", "L105");
      Valor(TTipoCampo::tcDe4, "L106", "qBCProd", 1, 16, 1, c.CIDE.qBCProd, "BC da CIDE");
      Valor(TTipoCampo::tcDe4, "L107", "vAliqProd", 1, 15, 1, c.CIDE.vAliqProd,
            "Valor da alíquota (em reais)");
      Valor(TTipoCampo::tcDe2, "L108", "vCIDE", 1, 15, 1, c.CIDE.vCIDE, "Valor da CIDE");
      Gerador.wGrupo("/CIDE");
    }
  };

  if (Layout(200)) {
    Texto("L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo");
    AlertaUF("L120", "UFCons", c.UFcons, "Sigla da UF de consumo");
    cide();
    // The pump meter readings are written only when a nozzle number was given.
    if (c.encerrante.nBico > 0) {
      const Tencerrante& e = c.encerrante;
      Gerador.wGrupo("encerrante", "LA11");
      Inteiro("LA12", "nBico", 1, 3, 1, e.nBico, "Número de identificação do bico");
      Inteiro("LA13", "nBomba", 1, 3, 0, e.nBomba, "Número de identificação da bomba");
      Inteiro("LA14", "nTanque", 1, 3, 1, e.nTanque, "Número de identificação do tanque");
      Valor(TTipoCampo::tcDe3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni,
            "Valor do Encerrante no início do abastecimento");
      Valor(TTipoCampo::tcDe3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin,
            "Valor do Encerrante no final do abastecimento");
      Gerador.wGrupo("/encerrante");
    }
    if (Layout(400)) {
      Valor(TTipoCampo::tcDe4, "LA17", "pBio", 1, 7, 0, c.pBio,
            "Percentual do índice de mistura do Biodiesel");
      if (c.origComb.Count() > 30)
        AlertaMaximo("LA18", "origComb", "Grupo indicador da origem do combustível", 30);
      // A blend may come from several states, each with its own share. The shares are written as
      // given; their sum is not checked here.
      for (int i = 0; i < c.origComb.Count(); ++i) {
        const TorigCombCollectionItem& o = c.origComb.Items(i);
        Gerador.wGrupo("origComb", "LA18");
        Texto("LA19", "indImport", 1, 1, 1, o.indImport, "Indicador de importação");
        AlertaCodigo("LA19", "indImport", o.indImport, {"0", "1"}, "Indicador de importação");
        Inteiro("LA20", "cUFOrig", 2, 2, 1, o.cUFOrig, "UF de origem do produtor ou do importador");
        if (!ValidarCodigoUF(o.cUFOrig))
          Alerta("LA20", "cUFOrig", "UF de origem do produtor ou do importador",
                 "Conteúdo inválido");
        Valor(TTipoCampo::tcDe4, "LA21", "pOrig", 1, 7, 1, o.pOrig,
              "Percentual originário para a UF");
        Gerador.wGrupo("/origComb");
      }
    }
  } else {
    // True only when all eight ICMS amounts are 0. Each layout before 2.00 then has the state of
    // consumption directly under comb instead of inside ICMSCons.
    const bool semICMS =
        c.ICMS.vBCICMS == Currency() && c.ICMS.vICMS == Currency() &&
        c.ICMS.vBCICMSST == Currency() && c.ICMS.vICMSST == Currency() &&
        c.ICMSInter.vBCICMSSTDest == Currency() && c.ICMSInter.vICMSSTDest == Currency() &&
        c.ICMSCons.vBCICMSSTCons == Currency() && c.ICMSCons.vICMSSTCons == Currency();
    if (semICMS) {
      Texto("L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo");
      AlertaUF("L120", "UFCons", c.UFcons, "Sigla da UF de consumo");
    } else {
      // One amount other than 0 is enough to write all three ICMS groups, with zeros in the fields
      // that have no value.
      cide();
      Gerador.wGrupo("ICMSComb", "L109");
      Valor(TTipoCampo::tcDe2, "L110", "vBCICMS", 1, 15, 1, c.ICMS.vBCICMS, "BC do ICMS");
      Valor(TTipoCampo::tcDe2, "L111", "vICMS", 1, 15, 1, c.ICMS.vICMS, "Valor do ICMS");
      Valor(TTipoCampo::tcDe2, "L112", "vBCICMSST", 1, 15, 1, c.ICMS.vBCICMSST,
            "BC do ICMS ST retido");
      Valor(TTipoCampo::tcDe2, "L113", "vICMSST", 1, 15, 1, c.ICMS.vICMSST,
            "Valor do ICMS Substituição Tributaria");
      Gerador.wGrupo("/ICMSComb");
      Gerador.wGrupo("ICMSInter", "L114");
      Valor(TTipoCampo::tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, c.ICMSInter.vBCICMSSTDest,
            "BC do ICMS ST da UF de destino");
      Valor(TTipoCampo::tcDe2, "L116", "vICMSSTDest", 1, 15, 1, c.ICMSInter.vICMSSTDest,
            "Valor do ICMS Substituição Tributaria da UF de Destino");
      Gerador.wGrupo("/ICMSInter");
      Gerador.wGrupo("ICMSCons", "L117");
      Valor(TTipoCampo::tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, c.ICMSCons.vBCICMSSTCons,
            "Valor do ICMS ST da UF de consumo");
      Valor(TTipoCampo::tcDe2, "L119", "vICMSSTCons", 1, 15, 1, c.ICMSCons.vICMSSTCons,
            "Valor do ICMS Substituição Tributaria da UF de Consumo");
      // In this form the state comes from ICMSCons.UFcons, not from the UFcons of comb used in the
      // other branches, so the document must have the right one filled in.
      Texto("L120", "UFCons", 2, 2, 1, c.ICMSCons.UFcons, "Sigla da UF de consumo");
      AlertaUF("L120", "UFCons", c.ICMSCons.UFcons, "Sigla da UF de consumo");
      Gerador.wGrupo("/ICMSCons");
    }
  }
  Gerador.wGrupo("/comb");
}

}  // namespace balcao
