#pragma once
// Enumerations of the fiscal component and of the web services: service
// layouts, schemas, the component status and the coded values of the
// service requests and answers.

#include <optional>
#include <string>
#include <string_view>

namespace balcao {

// One entry per web service; the code is the service name.
enum class TLayOut {
  LayNfeRecepcao,
  LayNfeRetRecepcao,
  LayNfeCancelamento,
  LayNfeInutilizacao,
  LayNfeConsulta,
  LayNfeStatusServico,
  LayNfeCadastro,
  LayNFeCCe,
  LayNFeEvento,
  LayNFeEventoAN,
  LayNFeConsNFeDest,
  LayNFeDownloadNFe,
  LayNfeAutorizacao,
  LayNfeRetAutorizacao,
  LayAdministrarCSCNFCe,
  LayDistDFeInt,
  LayNFCeEPEC
};

enum class TSchemaNFe {
  schErro,
  schNfe,
  schcancNFe,
  schInutNFe,
  schEnvCCe,
  schEnvEventoCancNFe,
  schEnvConfRecebto,
  schEnvEPEC,
  schresNFe,
  schresEvento,
  schprocNFe,
  schprocEventoNFe,
  schconsReciNFe,
  schconsSitNFe,
  schconsStatServ,
  schconsCad,
  schenvEvento,
  schconsNFeDest,
  schdownloadNFe,
  schretEnviNFe,
  schadmCscNFCe,
  schdistDFeInt,
  scheventoEPEC
};

// The service the component is running; stIdle when none.
enum class TStatusNFe {
  stIdle,
  stNFeStatusServico,
  stNFeRecepcao,
  stNFeRetRecepcao,
  stNFeConsulta,
  stNFeCancelamento,
  stNFeInutilizacao,
  stNFeRecibo,
  stNFeCadastro,
  stNFeEmail,
  stNFeCCe,
  stNFeEvento,
  stConsNFeDest,
  stDownloadNFe,
  stAdmCSCNFCe,
  stDistDFeInt,
  stEnvioWebService
};

enum class TIndicadorNFe { inTodas, inSemManifestacaoComCiencia, inSemManifestacaoSemCiencia };
enum class TVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };
enum class TIndicadorEmissor { ieTodos, ieRaizCNPJDiferente };
enum class TIndicadorContinuacao { icNaoPossuiMaisDocumentos, icPossuiMaisDocumentos };
// Read only.
enum class TSituacaoManifDest {
  smdSemManifestacao,
  smdConfirmada,
  smdDesconhecida,
  smdOperacaoNaoRealizada,
  smdCiencia
};
// Read only.
enum class TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
enum class TTipoAutor {
  taEmpresaEmitente,
  taEmpresaDestinataria,
  taEmpresa,
  taFisco,
  taRFB,
  taOutros
};
enum class TIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
// Read only.
enum class TpcteModal {
  mdRodoviario,
  mdAereo,
  mdAquaviario,
  mdFerroviario,
  mdDutoviario,
  mdMultimodal
};

std::string LayOutToServico(TLayOut t);
// "RecepcaoEvento" is shared by three layouts and reads as LayNFeEventoAN.
TLayOut ServicoToLayOut(std::string_view s, bool& ok);

TSchemaNFe LayOutToSchema(TLayOut t);
// The member name without "sch": "Nfe", "consSitNFe", ...
std::string SchemaNFeToStr(TSchemaNFe t);
// The text is cut at its first "_" (a version suffix), prefixed "sch" unless
// it starts with it and looked up among the member names without regard to
// letter case. An unknown name has no member: std::nullopt.
std::optional<TSchemaNFe> StrToSchemaNFe(std::string_view s);

std::string IndicadorNFeToStr(TIndicadorNFe t);
std::string VersaoQrCodeToStr(TVersaoQrCode t);
// "0", "1", "2", "3", or the number as the settings write it ("2.00").
TVersaoQrCode StrToVersaoQrCode(std::string_view s, bool& ok);
// 0, 1, 2, 3.
double VersaoQrCodeToDbl(TVersaoQrCode t);
std::string IndicadorEmissorToStr(TIndicadorEmissor t);
std::string IndicadorContinuacaoToStr(TIndicadorContinuacao t);
TIndicadorContinuacao StrToIndicadorContinuacao(std::string_view s, bool& ok);
TSituacaoManifDest StrToSituacaoManifDest(std::string_view s, bool& ok);
TSituacaoDFe StrToSituacaoDFe(std::string_view s, bool& ok);
TpcteModal StrToTpModal(std::string_view s, bool& ok);
std::string TipoAutorToStr(TTipoAutor t);
TTipoAutor StrToTipoAutor(std::string_view s, bool& ok);
std::string IndOperacaoToStr(TIndOperacao t);
TIndOperacao StrToIndOperacao(std::string_view s, bool& ok);

}  // namespace balcao
