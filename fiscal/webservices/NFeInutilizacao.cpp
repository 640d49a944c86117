/*
 * Builds the request that voids a range of invoice numbers, has it signed, reads the answer and
 * stores both as one processed document. DefinirDadosMsg fills a TinutNFe, whose GerarXML writes
 * the text and derives the identifier; the signed text stays in DadosMsg and the identifier in ID.
 * TratarResposta later joins that same DadosMsg with the answer held in RetWS and names the file
 * from ID, so the request must have been built on the same object first. A TRetInutNFe does the
 * reading, and its values are copied to the service so callers and the log can see them.
 */
#include "fiscal/webservices/NFeInutilizacao.h"

#include <cstdio>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/webservices/LeituraCampos.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

// Returns false when neither answer group is found or when a read throws. Fields assigned before
// an exception keep their new values, as nothing is rolled back.
bool TRetInutNFe::LerXml() {
  using namespace leitura;
  try {
    // Id belongs to the request element, so it is filled only when the text also holds the inutNFe
    // that was sent; with a bare answer it keeps its earlier value.
    if (!Leitor.rExtrai(1, "inutNFe").empty()) Id = Leitor.rAtributo("Id=", "infInut").AsString();
    // The returned string is only tested for emptiness. The field reads below go to the reader,
    // which holds the group extracted last, so the order of these extractions matters.
    std::string grupo = Leitor.rExtrai(1, "retInutNFe");
    if (grupo.empty()) grupo = Leitor.rExtrai(1, "infInut");
    if (grupo.empty()) return false;
    versao = Leitor.rAtributo("versao", "retInutNFe").AsString();
    tpAmb = Ambiente(Leitor);
    verAplic = Texto(Leitor, "verAplic");
    cStat = Inteiro(Leitor, "cStat");
    xMotivo = Texto(Leitor, "xMotivo");
    cUF = Inteiro(Leitor, "cUF");
    ano = Inteiro(Leitor, "ano");
    CNPJ = Texto(Leitor, "CNPJ");
    Modelo = Inteiro(Leitor, "mod");
    Serie = Inteiro(Leitor, "serie");
    nNFIni = Inteiro(Leitor, "nNFIni");
    nNFFin = Inteiro(Leitor, "nNFFin");
    dhRecbto = DataHora(Leitor, "dhRecbto");
    nProt = Texto(Leitor, "nProt");
    // Read last because this extraction moves the reader one level down, while the fields above
    // are read from the outer group.
    if (!Leitor.rExtrai(2, "infInut").empty()) xJust = Texto(Leitor, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Problems are collected as alerts while the text is still completed; the result is true only when
// the list of alerts ends empty.
bool TinutNFe::GerarXML() {
  TGerador& g = Gerador;
  const std::string digitos = SoCaracteresCNPJ(CNPJ);
  // With cUF 35, ano 2024, modelo 55, serie 1 and numbers 10 to 20 this gives "ID", "35", "24",
  // the CNPJ, "55", "001", "000000010" and "000000020". The year is padded to "0024" and cut to
  // its last two digits, so 2024 and 24 give the same identifier.
  ID = "ID" + IntToStrZero(cUF, 2) + IntToStrZero(ano % 100, 4).substr(2) + digitos +
       IntToStrZero(modelo, 2) + IntToStrZero(serie, 3) + IntToStrZero(nNFIni, 9) +
       IntToStrZero(nNFFin, 9);
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo(std::string("inutNFe xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao + "\"");
  g.wGrupo("infInut Id=\"" + ID + "\"");
  // A CNPJ of 14 characters gives 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43; a shorter one leaves the
  // identifier below that length and raises the alert.
  if (ID.size() < 43) g.wAlerta("DP04", "ID", "", "ID de inutilização inválido");
  g.wCampo(TTipoCampo::tcStr, "DP05", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb),
           "Identificação do Ambiente");
  g.wCampo(TTipoCampo::tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR", "Descrição do serviço");
  g.wCampo(TTipoCampo::tcInt, "DP07", "cUF", 2, 2, 1, cUF, "Código do UF (Unidade da Federação)");
  // wCampo is given only the width of the field, so the code itself is checked separately against
  // the known states.
  if (!ValidarCodigoUF(cUF)) {
    g.wAlerta("DP07", "cUF", "Código do UF (Unidade da Federação)", kAlertaConteudoInvalido);
  }
  // 2024 and 24 are both written as 24, in step with the two year digits inside ID.
  g.wCampo(TTipoCampo::tcInt, "DP08", "ano", 2, 2, 1, ano > 2000 ? ano - 2000 : ano, "Ano");
  g.wCampo(TTipoCampo::tcStr, "DP09", "CNPJ", 14, 14, 1, digitos, "CNPJ(MF)");
  if (!DFeUtil::ValidarCNPJ(digitos))
    g.wAlerta("DP09", "CNPJ", "CNPJ(MF)", kAlertaConteudoInvalido);
  g.wCampo(TTipoCampo::tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo");
  g.wCampo(TTipoCampo::tcInt, "DP11", "serie", 1, 3, 1, serie, "Série do Documento Fiscal");
  g.wCampo(TTipoCampo::tcInt, "DP12", "nNFIni", 1, 9, 1, nNFIni, "Numero inicial");
  g.wCampo(TTipoCampo::tcInt, "DP13", "nNFFin", 1, 9, 1, nNFFin, "Numero final");
  // Equal ends pass, which voids a single number.
  if (nNFFin < nNFIni) {
    g.wAlerta("DP13", "nNFFin", "Numero final", "O numero final não pode ser menor que o inicial");
  }
  g.wCampo(TTipoCampo::tcStr, "CP14", "xJust", 15, 255, 1, xJust, "Justificativa");
  g.wGrupo("/infInut");
  // Written only when the caller filled in a signature. DefinirDadosMsg leaves it empty and has
  // the finished text signed by AssinarXML instead.
  if (!signature.URI.empty()) {
    TSignatureW().GerarXMLEm(signature, g);
  }
  g.wGrupo("/inutNFe");
  return g.ListaDeAlertas.empty();
}

// Depends on the identifier, so GerarXML has to run first.
std::string TinutNFe::ObterNomeArquivo() const {
  return CaracteresDaChave(ID) + "-ped-inu.xml";
}

// ---------------------------------------------------------------------------

TNFeInutilizacao::TNFeInutilizacao(TComponenteNFe& AOwner) : TNFeWebService(AOwner) {
  // During construction this runs the Clear of this class, which gives the service its file
  // suffixes and the configured environment and state.
  Clear();
}

// Trimming comes before measuring, so padding with blanks does not help to reach the minimum,
// which is the same 15 that GerarXML demands for xJust.
void TNFeInutilizacao::SetJustificativa(const std::string& valor) {
  const std::string texto = Trim(valor);
  if (texto.empty()) {
    GerarException(
        "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
  } else if (texto.size() < 15) {
    GerarException(
        "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no "
        "minimo 15 caracteres");
  }
  FJustificativa = texto;
}

// Resets the answer fields and the service settings. The range, its CNPJ and year, the
// justification, ID and Protocolo are not touched here, so a caller that reuses the object must
// set the inputs again.
void TNFeInutilizacao::Clear() {
  TNFeWebService::Clear();
  Status = TStatusNFe::stNFeInutilizacao;
  Layout = TLayOut::LayNfeInutilizacao;
  ArqEnv = "ped-inu";
  ArqResp = "inu";
  verAplic.clear();
  xMotivo.clear();
  versao.clear();
  XML_ProcInutNFe.clear();
  cStat = 0;
  dhRecbto = 0;
  // Environment and state start from the configuration and are replaced by what the answer says in
  // TratarResposta.
  TpAmb = Configuracoes().WebServices().Ambiente;
  cUF = Configuracoes().WebServices().UFCodigo();
}

std::string TNFeInutilizacao::OnlyDigitsOfID() const {
  return CaracteresDaChave(ID);
}

// The CNPJ takes part in the folder only when files are separated by CNPJ; otherwise an empty
// string is passed.
std::string TNFeInutilizacao::PastaInutilizacao() {
  return Configuracoes().Arquivos().GetPathInu(Configuracoes().Arquivos().SepararPorCNPJ ? CNPJ
                                                                                         : "");
}

// The document model selects the section in which the endpoint is looked up, so an unknown model
// must stop here with an exception before LerEndpoint runs.
void TNFeInutilizacao::DefinirURL() {
  bool ok = false;
  const TModeloDF modelo = StrToModeloDF(std::to_string(Modelo), ok);
  if (!ok) throw EDFeException("Modelo Inválido: " + std::to_string(Modelo));
  const TConfiguracoesNFe& conf = Configuracoes();
  LerEndpoint(ModeloDFToPrefixo(modelo), conf.WebServices().UF(), conf.WebServices().Ambiente,
              VersaoDFToDbl(conf.Geral().VersaoDF));
}

void TNFeInutilizacao::DefinirServicoEAction() {
  DefinirNomes("NFeInutilizacao4", "nfeInutilizacaoNF");
}

void TNFeInutilizacao::DefinirDadosMsg() {
  TinutNFe pedido;
  // The options have to reach the generator before GerarXML writes with it.
  AjustarOpcoes(pedido.Gerador.Opcoes);
  pedido.tpAmb = Configuracoes().WebServices().Ambiente;
  pedido.cUF = Configuracoes().WebServices().UFCodigo();
  pedido.ano = Ano;
  pedido.CNPJ = CNPJ;
  pedido.modelo = Modelo;
  pedido.serie = Serie;
  pedido.nNFIni = NumeroInicial;
  pedido.nNFFin = NumeroFinal;
  pedido.xJust = FJustificativa;
  pedido.Versao = VersaoServico;
  pedido.GerarXML();
  // Conversion to UTF-8 precedes signing because a signature covers the exact bytes; converting
  // afterwards would invalidate it. The signed text is left in DadosMsg.
  AssinarXML(ConverteXMLtoUTF8(pedido.Gerador.ArquivoFormatoXML), "inutNFe", "infInut",
             "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
  // The signer may put a declaration in front; the body child holds the
  // element alone.
  DadosMsg = RemoverDeclaracaoXML(DadosMsg);
  // Kept for later steps: the file prefix and the name of the processed document both come from
  // it.
  ID = pedido.ID;
}

void TNFeInutilizacao::SalvarEnvio() {
  TNFeWebService::SalvarEnvio();
  // Writes a further copy into the voiding folder, besides what the base class does with the
  // request.
  if (Configuracoes().Geral().Salvar) {
    SalvarArquivo(GerarPrefixoArquivo() + "-ped-inu.xml", DadosMsg, PastaInutilizacao());
  }
}

void TNFeInutilizacao::SalvarResposta() {
  TNFeWebService::SalvarResposta();
  if (Configuracoes().Geral().Salvar) {
    SalvarArquivo(GerarPrefixoArquivo() + "-inu.xml", RetWS, PastaInutilizacao());
  }
}

bool TNFeInutilizacao::TratarResposta() {
  RetWS = ExtrairRetornoWS(RetornoWS,
                           {"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"});
  VerificarSemResposta();
  TRetInutNFe resposta;
  resposta.Leitor.Arquivo = DecodificarRetornoWS(RetWS);
  // The result is not tested: when no answer group is found cStat stays 0, and the method then
  // ends in false.
  resposta.LerXml();
  versao = resposta.versao;
  TpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  xMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  dhRecbto = resposta.dhRecbto;
  Protocolo = resposta.nProt;
  // Inutiliza raises this text when the voiding is not accepted.
  Msg = xMotivo;

  // Both codes produce the processed document, but only 102 makes the method return true. With 563
  // the file is still stored while the caller is told of a failure.
  if (cStat == 102 || cStat == 563) {
    XML_ProcInutNFe =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"") +
        VersaoServico + "\" xmlns=\"" + kNamespaceNFe + "\">" + DadosMsg + RetWS + "</ProcInutNFe>";
    NomeArquivo = PathWithDelim(PastaInutilizacao()) + CaracteresDaChave(ID) + "-procInutNFe.xml";
    // This file follows the Salvar switch of Arquivos, whereas the separate request and answer
    // copies follow the one of Geral. The name and the XML are set even when nothing is written.
    if (Configuracoes().Arquivos().Salvar) DFeOwner().Gravar(NomeArquivo, XML_ProcInutNFe);
  }
  return cStat == 102;
}

// snprintf keeps at most 2047 bytes and the terminator, so a long description is cut instead of
// overrunning the buffer.
std::string TNFeInutilizacao::GerarMsgLog() {
  char texto[2048];
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: "
                "%s \r\nStatus Descrição: %s \r\nUF: %s \r\nRecebimento: %s \r\n",
                versao.c_str(), TpAmbToStr(TpAmb).c_str(), verAplic.c_str(),
                std::to_string(cStat).c_str(), xMotivo.c_str(), CUFtoUF(cUF).c_str(),
                DataHoraLog(dhRecbto).c_str());
  return texto;
}

}  // namespace balcao
