/*
 * Maps web services to their names and request schemas, and converts the coded values carried in
 * service requests and answers. Most conversions are plain table lookups, where an unmatched text
 * clears ok and returns the first pair's member. Schema names and QR code versions are different:
 * their text is normalised before the lookup, and an unknown schema name gives an empty optional
 * instead of a fallback. Some tables are used in one direction only, because their values are just
 * written or just read.
 */
#include "fiscal/model/ConversaoServicos.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

using detail::CodigoParaMembro;
using detail::IgualSemCaixa;
using detail::MembroParaCodigo;
using detail::ParCodigo;

namespace {

// The order of the three "RecepcaoEvento" pairs decides what that name reads as, since the last
// match wins. The round trip loses information: LayNFeCCe writes "RecepcaoEvento", which reads
// back as LayNFeEventoAN. Keep the layout itself where the difference matters.
constexpr ParCodigo<TLayOut> kServicos[] = {
    {"NfeRecepcao", TLayOut::LayNfeRecepcao},
    {"NfeRetRecepcao", TLayOut::LayNfeRetRecepcao},
    {"NfeCancelamento", TLayOut::LayNfeCancelamento},
    {"NfeInutilizacao", TLayOut::LayNfeInutilizacao},
    {"NfeConsultaProtocolo", TLayOut::LayNfeConsulta},
    {"NfeStatusServico", TLayOut::LayNfeStatusServico},
    {"NfeConsultaCadastro", TLayOut::LayNfeCadastro},
    {"RecepcaoEvento", TLayOut::LayNFeCCe},
    {"RecepcaoEvento", TLayOut::LayNFeEvento},
    {"RecepcaoEvento", TLayOut::LayNFeEventoAN},
    {"NfeConsultaDest", TLayOut::LayNFeConsNFeDest},
    {"NfeDownloadNF", TLayOut::LayNFeDownloadNFe},
    {"NfeAutorizacao", TLayOut::LayNfeAutorizacao},
    {"NfeRetAutorizacao", TLayOut::LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", TLayOut::LayAdministrarCSCNFCe},
    {"NFeDistribuicaoDFe", TLayOut::LayDistDFeInt},
    {"EventoEPEC", TLayOut::LayNFCeEPEC},
};

// Member names, used by the schema name conversions.
constexpr ParCodigo<TSchemaNFe> kSchemas[] = {
    {"schErro", TSchemaNFe::schErro},
    {"schNfe", TSchemaNFe::schNfe},
    {"schcancNFe", TSchemaNFe::schcancNFe},
    {"schInutNFe", TSchemaNFe::schInutNFe},
    {"schEnvCCe", TSchemaNFe::schEnvCCe},
    {"schEnvEventoCancNFe", TSchemaNFe::schEnvEventoCancNFe},
    {"schEnvConfRecebto", TSchemaNFe::schEnvConfRecebto},
    {"schEnvEPEC", TSchemaNFe::schEnvEPEC},
    {"schresNFe", TSchemaNFe::schresNFe},
    {"schresEvento", TSchemaNFe::schresEvento},
    {"schprocNFe", TSchemaNFe::schprocNFe},
    {"schprocEventoNFe", TSchemaNFe::schprocEventoNFe},
    {"schconsReciNFe", TSchemaNFe::schconsReciNFe},
    {"schconsSitNFe", TSchemaNFe::schconsSitNFe},
    {"schconsStatServ", TSchemaNFe::schconsStatServ},
    {"schconsCad", TSchemaNFe::schconsCad},
    {"schenvEvento", TSchemaNFe::schenvEvento},
    {"schconsNFeDest", TSchemaNFe::schconsNFeDest},
    {"schdownloadNFe", TSchemaNFe::schdownloadNFe},
    {"schretEnviNFe", TSchemaNFe::schretEnviNFe},
    {"schadmCscNFCe", TSchemaNFe::schadmCscNFCe},
    {"schdistDFeInt", TSchemaNFe::schdistDFeInt},
    {"scheventoEPEC", TSchemaNFe::scheventoEPEC},
};

constexpr ParCodigo<TIndicadorNFe> kIndicadorNFe[] = {
    {"0", TIndicadorNFe::inTodas},
    {"1", TIndicadorNFe::inSemManifestacaoComCiencia},
    {"2", TIndicadorNFe::inSemManifestacaoSemCiencia},
};

// The codes are single digits; longer forms such as "2.00" are reduced by StrToVersaoQrCode before
// they reach this table.
constexpr ParCodigo<TVersaoQrCode> kVersaoQrCode[] = {
    {"0", TVersaoQrCode::veqr000},
    {"1", TVersaoQrCode::veqr100},
    {"2", TVersaoQrCode::veqr200},
    {"3", TVersaoQrCode::veqr300},
};

constexpr ParCodigo<TIndicadorEmissor> kIndicadorEmissor[] = {
    {"0", TIndicadorEmissor::ieTodos},
    {"1", TIndicadorEmissor::ieRaizCNPJDiferente},
};

constexpr ParCodigo<TIndicadorContinuacao> kIndicadorContinuacao[] = {
    {"0", TIndicadorContinuacao::icNaoPossuiMaisDocumentos},
    {"1", TIndicadorContinuacao::icPossuiMaisDocumentos},
};

// An unknown code returns smdSemManifestacao, which looks like a genuine answer, so ok is the only
// sign of failure.
constexpr ParCodigo<TSituacaoManifDest> kSituacaoManifDest[] = {
    {"0", TSituacaoManifDest::smdSemManifestacao},
    {"1", TSituacaoManifDest::smdConfirmada},
    {"2", TSituacaoManifDest::smdDesconhecida},
    {"3", TSituacaoManifDest::smdOperacaoNaoRealizada},
    {"4", TSituacaoManifDest::smdCiencia},
};

// The first pair makes snAutorizado the result for an unknown code such as "5". Ignoring ok would
// therefore treat an unrecognised situation as an authorised document.
constexpr ParCodigo<TSituacaoDFe> kSituacaoDFe[] = {
    {"1", TSituacaoDFe::snAutorizado},
    {"2", TSituacaoDFe::snDenegado},
    {"3", TSituacaoDFe::snCancelado},
    {"4", TSituacaoDFe::snEncerrado},
};

// "4", "7" and "8" have no pair and return taEmpresaEmitente with ok false.
constexpr ParCodigo<TTipoAutor> kTipoAutor[] = {
    {"1", TTipoAutor::taEmpresaEmitente},
    {"2", TTipoAutor::taEmpresaDestinataria},
    {"3", TTipoAutor::taEmpresa},
    {"5", TTipoAutor::taFisco},
    {"6", TTipoAutor::taRFB},
    {"9", TTipoAutor::taOutros},
};

constexpr ParCodigo<TIndOperacao> kIndOperacao[] = {
    {"1", TIndOperacao::ioConsultaCSC},
    {"2", TIndOperacao::ioNovoCSC},
    {"3", TIndOperacao::ioRevogaCSC},
};

// The leading zero is part of the code: "1" is not read as "01" and returns mdRodoviario only as
// the fallback, with ok false.
constexpr ParCodigo<TpcteModal> kModal[] = {
    {"01", TpcteModal::mdRodoviario}, {"02", TpcteModal::mdAereo},
    {"03", TpcteModal::mdAquaviario}, {"04", TpcteModal::mdFerroviario},
    {"05", TpcteModal::mdDutoviario}, {"06", TpcteModal::mdMultimodal},
};

}  // namespace

std::string LayOutToServico(TLayOut t) {
  return MembroParaCodigo(t, kServicos);
}
TLayOut ServicoToLayOut(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kServicos);
}

// Several layouts can share a schema, so the mapping can't be reversed. It also doesn't reach the
// whole of TSchemaNFe: schEnvCCe and schresNFe, for example, are never returned here.
TSchemaNFe LayOutToSchema(TLayOut t) {
  switch (t) {
    case TLayOut::LayNfeRecepcao:
    case TLayOut::LayNfeAutorizacao:
      return TSchemaNFe::schNfe;
    case TLayOut::LayNfeRetRecepcao:
      return TSchemaNFe::schconsReciNFe;
    case TLayOut::LayNfeCancelamento:
      return TSchemaNFe::schcancNFe;
    case TLayOut::LayNfeInutilizacao:
      return TSchemaNFe::schInutNFe;
    case TLayOut::LayNfeConsulta:
      return TSchemaNFe::schconsSitNFe;
    case TLayOut::LayNfeStatusServico:
      return TSchemaNFe::schconsStatServ;
    case TLayOut::LayNfeCadastro:
      return TSchemaNFe::schconsCad;
    // The three event layouts use the generic event schema, not the specific ones such as
    // schEnvCCe or schEnvEPEC.
    case TLayOut::LayNFeCCe:
    case TLayOut::LayNFeEvento:
    case TLayOut::LayNFeEventoAN:
      return TSchemaNFe::schenvEvento;
    case TLayOut::LayNFeConsNFeDest:
      return TSchemaNFe::schconsNFeDest;
    case TLayOut::LayNFeDownloadNFe:
      return TSchemaNFe::schdownloadNFe;
    case TLayOut::LayNfeRetAutorizacao:
      return TSchemaNFe::schretEnviNFe;
    case TLayOut::LayAdministrarCSCNFCe:
      return TSchemaNFe::schadmCscNFCe;
    case TLayOut::LayDistDFeInt:
      return TSchemaNFe::schdistDFeInt;
    case TLayOut::LayNFCeEPEC:
      return TSchemaNFe::scheventoEPEC;
  }
  // With a case for each named layout, schErro comes back only for a value outside the
  // enumeration.
  return TSchemaNFe::schErro;
}

// Drops the first three characters of the member name, so schErro gives "Erro". The length test
// covers a member without a pair: its name is empty, and substr(3) on an empty string would throw
// std::out_of_range.
std::string SchemaNFeToStr(TSchemaNFe t) {
  const std::string nome = MembroParaCodigo(t, kSchemas);
  return nome.size() > 3 ? nome.substr(3) : std::string();
}

// For "consSitNFe_v4.00" the cut leaves "consSitNFe", the prefix makes "schconsSitNFe" and the
// lookup returns schconsSitNFe. "Erro" is a known name and returns schErro, not an empty optional.
std::optional<TSchemaNFe> StrToSchemaNFe(std::string_view s) {
  const auto sublinhado = s.find('_');
  // The cut comes before the prefix and the lookup because the table is matched on the whole name.
  // A text that begins with "_" becomes empty here, turns into "sch" below and matches nothing.
  if (sublinhado != std::string_view::npos) s = s.substr(0, sublinhado);
  std::string nome(s);
  // Taking three characters from position 0 is valid even for a shorter text; it yields what there
  // is, and the unequal length makes the comparison false.
  if (!IgualSemCaixa(s.substr(0, 3), "sch")) nome = "sch" + nome;
  bool ok = false;
  const TSchemaNFe schema = CodigoParaMembro(nome, ok, kSchemas);
  // Without this test an unknown name would come back as schErro, the first pair of kSchemas.
  if (!ok) return std::nullopt;
  return schema;
}

std::string IndicadorNFeToStr(TIndicadorNFe t) {
  return MembroParaCodigo(t, kIndicadorNFe);
}

std::string VersaoQrCodeToStr(TVersaoQrCode t) {
  return MembroParaCodigo(t, kVersaoQrCode);
}

TVersaoQrCode StrToVersaoQrCode(std::string_view s, bool& ok) {
  // Only one character followed by ".00" is shortened: "2.00" becomes "2", while "2.0" and "2.50"
  // stay as they are and fail. "9.00" becomes "9", which has no pair, and returns veqr000 with ok
  // false.
  if (s.size() == 4 && s.substr(1) == ".00") s = s.substr(0, 1);
  return CodigoParaMembro(s, ok, kVersaoQrCode);
}

// The results are small whole numbers, which a double holds exactly, so they can be compared with
// ==. A new version needs a case here as well as a pair in kVersaoQrCode, or it would give 0.
double VersaoQrCodeToDbl(TVersaoQrCode t) {
  switch (t) {
    case TVersaoQrCode::veqr000:
      return 0;
    case TVersaoQrCode::veqr100:
      return 1;
    case TVersaoQrCode::veqr200:
      return 2;
    case TVersaoQrCode::veqr300:
      return 3;
  }
  return 0;
}

std::string IndicadorEmissorToStr(TIndicadorEmissor t) {
  return MembroParaCodigo(t, kIndicadorEmissor);
}

std::string IndicadorContinuacaoToStr(TIndicadorContinuacao t) {
  return MembroParaCodigo(t, kIndicadorContinuacao);
}
// An unknown code returns icNaoPossuiMaisDocumentos with ok false, so a caller that fetches in
// steps must test ok to tell a real end from an unreadable answer.
TIndicadorContinuacao StrToIndicadorContinuacao(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndicadorContinuacao);
}

TSituacaoManifDest StrToSituacaoManifDest(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kSituacaoManifDest);
}

TSituacaoDFe StrToSituacaoDFe(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kSituacaoDFe);
}

TpcteModal StrToTpModal(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kModal);
}

std::string TipoAutorToStr(TTipoAutor t) {
  return MembroParaCodigo(t, kTipoAutor);
}
TTipoAutor StrToTipoAutor(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTipoAutor);
}

std::string IndOperacaoToStr(TIndOperacao t) {
  return MembroParaCodigo(t, kIndOperacao);
}
TIndOperacao StrToIndOperacao(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndOperacao);
}

}  // namespace balcao
