/*
 * Fits the general component to NF-e and NFC-e: it supplies the configuration, namespace and
 * schema names that the base asks for through virtual calls. Service lookups start from a layout,
 * which is turned into a service name for the base's table and schema search. The rest classifies
 * status codes and XML texts, builds the contingency key and gathers the data of the NFC-e QR
 * code. The component and its printer point at each other, and SetDANFE keeps both ends in step.
 */
#include "fiscal/component/ComponenteNFe.h"

#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/QRCodeNFCe.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

bool Contem(const std::string& texto, const char* parte) {
  return texto.find(parte) != std::string::npos;
}

}  // namespace

ImpressoraDANFE::~ImpressoraDANFE() {
  // A printer destroyed before its component takes itself out, or the component would keep a
  // dangling pointer. The second test leaves alone a component that already uses another printer.
  if (FComponenteNFe != nullptr && FComponenteNFe->DANFE() == this) {
    FComponenteNFe->SetDANFE(nullptr);
  }
}

namespace {

[[noreturn]] void NaoImplementado(const char* operacao, const ImpressoraDANFE& impressora) {
  throw EDFeException(std::string(operacao) + " não implementado em: " + impressora.NomeClasse());
}

}  // namespace

// The four event and voiding prints are optional: a printer that does not override one raises an
// error with its class name when it is called.
void ImpressoraDANFE::ImprimirEVENTO(const TNFe*) {
  NaoImplementado("ImprimirEVENTO", *this);
}
void ImpressoraDANFE::ImprimirEVENTOPDF(const TNFe*) {
  NaoImplementado("ImprimirEVENTOPDF", *this);
}
void ImpressoraDANFE::ImprimirINUTILIZACAO(const TNFe*) {
  NaoImplementado("ImprimirINUTILIZACAO", *this);
}
void ImpressoraDANFE::ImprimirINUTILIZACAOPDF(const TNFe*) {
  NaoImplementado("ImprimirINUTILIZACAOPDF", *this);
}

TComponenteNFe::TComponenteNFe() : TComponenteDFe(SemCriar{}) {
  // Called here and not by the base, so that the virtual calls inside reach this class. The notes
  // come after it, when the configuration and the facade they can reach through this pointer
  // exist.
  Criar();
  FNotasFiscais = std::make_unique<TNotasFiscais>(this);
}

TComponenteNFe::~TComponenteNFe() {
  // The printer may outlive the component, and its destructor follows the back pointer, so the
  // link is cut first. The notes then go while the base's configuration and facade are still
  // alive.
  SetDANFE(nullptr);
  FNotasFiscais.reset();
}

std::unique_ptr<TConfiguracoes> TComponenteNFe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoesNFe>(this);
}

void TComponenteNFe::SetDANFE(ImpressoraDANFE* impressora) {
  if (impressora == FDANFE) return;
  if (FDANFE != nullptr && FDANFE->FComponenteNFe == this) FDANFE->FComponenteNFe = nullptr;
  FDANFE = impressora;
  if (FDANFE != nullptr) {
    // A printer serves one component at a time. If component A holds it and B takes it,
    // A.SetDANFE(nullptr) clears A's pointer and the printer's back pointer, and only then is the
    // printer pointed at B. Setting the back pointer earlier would hide A, which would go on using
    // the printer.
    if (FDANFE->FComponenteNFe != nullptr && FDANFE->FComponenteNFe != this) {
      FDANFE->FComponenteNFe->SetDANFE(nullptr);
    }
    FDANFE->FComponenteNFe = this;
  }
}

std::string TComponenteNFe::NomeServicoToNomeSchema(const std::string& NomeServico) {
  bool ok = false;
  const TLayOut layout = ServicoToLayOut(NomeServico, ok);
  // An unknown service gives an empty name, which the schema search takes as nothing to look for.
  if (!ok) return {};
  return SchemaNFeToStr(LayOutToSchema(layout));
}

std::string TComponenteNFe::GetNomeModeloDFe() {
  return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF());
}

std::string TComponenteNFe::GetNameSpaceURI() {
  return kNamespaceNFe;
}

void TComponenteNFe::SetStatus(TStatusNFe stNewStatus) {
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  // The hook runs after the new status is stored, so it reads the current one, and it is not
  // called when the status stays the same.
  if (OnStatusChange) OnStatusChange(*this);
}

bool TComponenteNFe::CstatConfirmada(int AValue) const {
  switch (AValue) {
    case 100:
    case 110:
    case 150:
    case 301:
    case 302:
    case 303:
      return true;
    default:
      return false;
  }
}

bool TComponenteNFe::CstatProcessado(int AValue) const {
  return CstatConfirmada(AValue);
}

bool TComponenteNFe::CstatCancelada(int AValue) const {
  // None of these codes is accepted by CstatConfirmada, so a code is never both confirmed and
  // cancelled.
  return AValue == 101 || AValue == 151 || AValue == 155;
}

bool TComponenteNFe::EhAutorizacao(TVersaoDF AVersao, TModeloDF AModelo, int AUFCodigo) const {
  // State code 13 is an exception only for NFC-e in version 3.10: there the answer is false, while
  // the same state in 4.00 gives true. Versions other than 3.10 and 4.00 give false.
  if (AModelo == TModeloDF::moNFCe && AVersao == TVersaoDF::ve310) return AUFCodigo != 13;
  return AVersao == TVersaoDF::ve310 || AVersao == TVersaoDF::ve400;
}

TSchemaNFe TComponenteNFe::IdentificaSchema(const std::string& AXML) const {
  // The first tag found anywhere in the text decides, so a text holding both a note and an event
  // counts as a note. A text with none of the tags also ends as schNfe.
  if (Contem(AXML, "<infNFe")) return TSchemaNFe::schNfe;
  if (Contem(AXML, "<infCanc")) return TSchemaNFe::schcancNFe;
  if (Contem(AXML, "<infInut")) return TSchemaNFe::schInutNFe;
  if (Contem(AXML, "<infEvento")) {
    const std::string tipo = Trim(LerTagXML(AXML, "tpEvento"));
    if (tipo == "110111") return TSchemaNFe::schEnvEventoCancNFe;
    if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240")
      return TSchemaNFe::schEnvConfRecebto;
    if (tipo == "110140") return TSchemaNFe::schEnvEPEC;
    // An event type not listed above, or a missing one, is taken as schEnvCCe.
    return TSchemaNFe::schEnvCCe;
  }
  return TSchemaNFe::schNfe;
}

// The key has fixed positions: state 2, emission type 1, CNPJ or CPF 14, total 14, two tax flags,
// day 2, then the check digit. Each part is padded to its width, since a shorter one would shift
// those after it.
std::string TComponenteNFe::GerarChaveContingencia(const TNFe& FNFe) const {
  const bool exterior = FNFe.Dest.EnderDest.UF == "EX";
  std::string chave;
  if (exterior) {
    chave = "99";
  } else {
    const int cMun =
        FNFe.Ide.tpNF == TTipoNFe::tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun;
    // The first two digits of the seven-digit city code are the state: 3550308 gives "35". An
    // outgoing note uses the recipient's city, an incoming one the issuer's.
    chave = IntToStrZero(cMun, 7).substr(0, 2);
  }

  switch (FNFe.Ide.tpEmis) {
    case TTipoEmissao::teContingencia:
    case TTipoEmissao::teFSDA:
    case TTipoEmissao::teSVCAN:
    case TTipoEmissao::teSVCRS:
      chave += TpEmisToStr(FNFe.Ide.tpEmis);
      break;
    default:
      // Other emission types still fill the position, which keeps the length the same.
      chave += "0";
      break;
  }

  // An 11-digit CPF gets three zeros in front; a recipient abroad has 14 zeros in place of a
  // document number.
  chave += exterior ? std::string(14, '0') : Poem_Zeros(SoCaracteresCNPJ(FNFe.Dest.CNPJCPF), 14);
  const TICMSTot& tot = FNFe.Total.ICMSTot;
  // Rounding to two places comes first so that the division drops nothing: 1234.56 gives 123456
  // and is written "00000000123456". A tie goes to the even cent, so 0.125 counts as 12.
  const std::int64_t centavos =
      tot.vNF.Round(2, Arredondamento::MeioParaPar).Raw() / (Currency::kEscala / 100);
  chave += IntToStrZero(centavos, 14);
  chave += tot.vICMS != Currency() ? "1" : "2";
  chave += tot.vST != Currency() ? "1" : "2";
  chave += IntToStrZero(DayOf(FNFe.Ide.dEmi), 2);

  static constexpr int kPesos[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int soma = 0;
  for (size_t i = 0; i < chave.size(); ++i) soma += (chave[i] - '0') * kPesos[i % 11];
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both give 0. A
  // remainder of 5 gives 6.
  return chave + std::to_string(resto < 2 ? 0 : 11 - resto);
}

void TComponenteNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL,
                                        std::string& Servico, std::string& SoapAction) {
  Tabela().LerServicoDeParams(Configuracoes(), LayOutToServico(LayOutServico), Versao, URL, Servico,
                              SoapAction, VersaoDoSchema());
}

std::string TComponenteNFe::LerVersaoDeParams(TLayOut LayOutServico) {
  const TConfiguracoesNFe& conf = Configuracoes();
  // The configured document version is only the starting point; the result is the version the
  // table lookup settles on.
  const double versao =
      LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente,
                        LayOutToServico(LayOutServico), VersaoDFToDbl(conf.Geral().VersaoDF));
  return VersaoParaTexto(versao);
}

std::string TComponenteNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
  std::string arquivo;
  // VersaoServico is a copy, so a caller does not see when a lower version was chosen; only the
  // file name shows it.
  AchaArquivoSchema(NomeServicoToNomeSchema(LayOutToServico(ALayOut)), VersaoServico, arquivo);
  return arquivo;
}

TVersaoQrCode TComponenteNFe::AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode,
                                                  TVersaoDF AVersaoXML) const {
  // The namespace is needed: without it the name would find this method again and recurse without
  // end.
  return balcao::AjustarVersaoQRCode(AVersaoQRCode, AVersaoXML);
}

double TComponenteNFe::VersaoQRCodeDoLayout(double Versao) {
  bool ok = false;
  const TVersaoQrCode efetiva =
      AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(Versao, ok));
  return VersaoQrCodeToDbl(efetiva);
}

std::string TComponenteNFe::GetURLConsultaNFCe(int CUF, TTipoAmbiente TipoAmbiente, double Versao) {
  // The address is looked up by the QR code version that goes with the layout, not by the layout
  // version itself.
  return LerURLDeParams("NFCe", CUFtoUF(CUF), TipoAmbiente, "URL-ConsultaNFCe",
                        VersaoQRCodeDoLayout(Versao));
}

std::string TComponenteNFe::GetURLQRCode(int CUF, TTipoAmbiente TipoAmbiente,
                                         const std::string& AChaveNFe,
                                         const std::string& Destinatario, TDateTime DataHoraEmissao,
                                         Currency ValorTotalNF, Currency ValorTotalICMS,
                                         const std::string& DigestValue, double Versao,
                                         bool DestinatarioEstrangeiro) {
  const TGeralConfNFe& geral = Configuracoes().Geral();
  bool ok = false;
  DadosQRCodeNFCe dados;
  dados.Versao = AjustarVersaoQRCode(geral.VersaoQRCode, DblToVersaoDF(Versao, ok));
  // Version 3.00 has no CSC: an offline code is signed with the certificate.
  if (dados.Versao != TVersaoQrCode::veqr300 && geral.CSC().empty()) {
    // When the log hook handles this error the call returns, and the empty text tells the caller
    // that there is no QR code.
    GerarException(
        "CSC não informado: configure o Código de Segurança do Contribuinte (CSC) e o seu "
        "identificador no cadastro do emitente para gerar o QR Code da NFC-e.");
    return {};
  }

  const std::string UF = CUFtoUF(CUF);
  dados.URLBase =
      LerURLDeParams("NFCe", UF, TipoAmbiente, "URL-QRCode", VersaoQrCodeToDbl(dados.Versao));
  dados.CUF = CUF;
  dados.TipoAmbiente = TipoAmbiente;
  dados.ChaveNFe = AChaveNFe;
  dados.Destinatario = Destinatario;
  dados.DestinatarioEstrangeiro = DestinatarioEstrangeiro;
  dados.DataHoraEmissao = DateTimeTodh(DataHoraEmissao) +
                          GetUTC(UF, DataHoraEmissao, Configuracoes().WebServices().TimeZoneConf);
  dados.DiaEmissao = DayOf(DataHoraEmissao);
  dados.ValorTotalNF = ValorTotalNF;
  dados.ValorTotalICMS = ValorTotalICMS;
  dados.DigestValue = DigestValue;
  if (dados.Versao == TVersaoQrCode::veqr300) {
    // The signing callback holds this component, but it lives in the local dados, which is gone
    // when this method returns. Only version 3.00 sets it; the other versions get the CSC and its
    // identifier instead.
    dados.Assinar = [this](const std::string& bytes) {
      return SSL().CalcHash(bytes, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true);
    };
  } else {
    dados.IdCSC = geral.IdCSC();
    dados.CSC = geral.CSC();
  }
  return MontarQRCodeNFCe(dados);
}

}  // namespace balcao
