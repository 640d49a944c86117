// Service layouts, schemas, events, service answer codes and state codes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/support/TabelaCodigos.h"

namespace balcao {
namespace {

using teste::CasoCodigo;
using teste::VerificarTabela;

// Checks the layout and service name tables in both directions. A layout has one name, but a name
// can read back as only one layout, so the rows of LayNFeCCe and LayNFeEvento carry a third value:
// the layout expected on the way back. The LayNFeEventoAN row needs none, since it is itself the
// answer for "RecepcaoEvento".
TEST(ConversaoServicos, LayoutEServicoIdaEVolta) {
  using E = TLayOut;
  // The three event layouts share one service name, which reads back as the
  // last of them.
  const CasoCodigo<E> casos[] = {{E::LayNfeRecepcao, "NfeRecepcao"},
                                 {E::LayNfeRetRecepcao, "NfeRetRecepcao"},
                                 {E::LayNfeCancelamento, "NfeCancelamento"},
                                 {E::LayNfeInutilizacao, "NfeInutilizacao"},
                                 {E::LayNfeConsulta, "NfeConsultaProtocolo"},
                                 {E::LayNfeStatusServico, "NfeStatusServico"},
                                 {E::LayNfeCadastro, "NfeConsultaCadastro"},
                                 {E::LayNFeCCe, "RecepcaoEvento", E::LayNFeEventoAN},
                                 {E::LayNFeEvento, "RecepcaoEvento", E::LayNFeEventoAN},
                                 {E::LayNFeEventoAN, "RecepcaoEvento"},
                                 {E::LayNFeConsNFeDest, "NfeConsultaDest"},
                                 {E::LayNFeDownloadNFe, "NfeDownloadNF"},
                                 {E::LayNfeAutorizacao, "NfeAutorizacao"},
                                 {E::LayNfeRetAutorizacao, "NfeRetAutorizacao"},
                                 {E::LayAdministrarCSCNFCe, "AdministrarCSCNFCe"},
                                 {E::LayDistDFeInt, "NFeDistribuicaoDFe"},
                                 {E::LayNFCeEPEC, "EventoEPEC"}};
  VerificarTabela(casos, LayOutToServico, ServicoToLayOut, E::LayNfeRecepcao);
}

// Goes from layout to schema only, because the mapping cannot be reversed: LayNfeRecepcao and
// LayNfeAutorizacao both give schNfe, and the three event layouts all give schenvEvento.
TEST(ConversaoServicos, SchemaDeCadaLayout) {
  using L = TLayOut;
  using S = TSchemaNFe;
  struct Caso {
    L layout;
    S schema;
    const char* nome;
  };
  for (const Caso& c : {Caso{L::LayNfeRecepcao, S::schNfe, "Nfe"},
                        Caso{L::LayNfeRetRecepcao, S::schconsReciNFe, "consReciNFe"},
                        Caso{L::LayNfeCancelamento, S::schcancNFe, "cancNFe"},
                        Caso{L::LayNfeInutilizacao, S::schInutNFe, "InutNFe"},
                        Caso{L::LayNfeConsulta, S::schconsSitNFe, "consSitNFe"},
                        Caso{L::LayNfeStatusServico, S::schconsStatServ, "consStatServ"},
                        Caso{L::LayNfeCadastro, S::schconsCad, "consCad"},
                        Caso{L::LayNFeCCe, S::schenvEvento, "envEvento"},
                        Caso{L::LayNFeEvento, S::schenvEvento, "envEvento"},
                        Caso{L::LayNFeEventoAN, S::schenvEvento, "envEvento"},
                        Caso{L::LayNFeConsNFeDest, S::schconsNFeDest, "consNFeDest"},
                        Caso{L::LayNFeDownloadNFe, S::schdownloadNFe, "downloadNFe"},
                        Caso{L::LayNfeAutorizacao, S::schNfe, "Nfe"},
                        Caso{L::LayNfeRetAutorizacao, S::schretEnviNFe, "retEnviNFe"},
                        Caso{L::LayAdministrarCSCNFCe, S::schadmCscNFCe, "admCscNFCe"},
                        Caso{L::LayDistDFeInt, S::schdistDFeInt, "distDFeInt"},
                        Caso{L::LayNFCeEPEC, S::scheventoEPEC, "eventoEPEC"}}) {
    EXPECT_EQ(LayOutToSchema(c.layout), c.schema) << c.nome;
    // The name is the enumerator without its "sch" prefix, with the capitals kept as they stand:
    // schInutNFe gives "InutNFe" while schcancNFe gives "cancNFe".
    EXPECT_EQ(SchemaNFeToStr(c.schema), c.nome);
  }
}

TEST(ConversaoServicos, NomeDeSchemaIdaEVoltaEmTodosOsMembros) {
  // The walk depends on the enumerators running without gaps from 0 and on scheventoEPEC being the
  // last. A member added after it would not be visited until this bound is moved.
  const int ultimo = static_cast<int>(TSchemaNFe::scheventoEPEC);
  for (int i = 0; i <= ultimo; ++i) {
    const auto schema = static_cast<TSchemaNFe>(i);
    const std::string nome = SchemaNFeToStr(schema);
    // An empty name ends the test here, before the checks below build texts such as "sch" and
    // "_v4.00" out of nothing. The message shows the position because there is no name to show.
    ASSERT_FALSE(nome.empty()) << i;
    EXPECT_EQ(StrToSchemaNFe(nome), schema) << nome;
    // The reader accepts the bare name, the name with a version suffix, and the name with the
    // "sch" prefix, so the same member must come back from all three forms.
    EXPECT_EQ(StrToSchemaNFe(nome + "_v4.00"), schema) << nome;
    EXPECT_EQ(StrToSchemaNFe("sch" + nome), schema) << nome;
  }
}

TEST(ConversaoServicos, NomeDeSchemaLido) {
  struct Caso {
    const char* texto;
    std::optional<TSchemaNFe> schema;
  };
  // Letter case does not matter and anything from the version suffix on is ignored, even with
  // ".xsd" after it. "Erro" names a real member, so it yields schErro, while an unknown name
  // yields nullopt; callers can tell the two apart. A leading underscore gives nullopt even though
  // a known name follows it.
  for (const Caso& c : {Caso{"consSitNFe_v4.00", TSchemaNFe::schconsSitNFe},
                        Caso{"resNFe_v1.01", TSchemaNFe::schresNFe},
                        Caso{"procEventoNFe_v1.00.xsd", TSchemaNFe::schprocEventoNFe},
                        Caso{"CONSSTATSERV", TSchemaNFe::schconsStatServ},
                        Caso{"schenvEvento_v1.00", TSchemaNFe::schenvEvento},
                        Caso{"Erro", TSchemaNFe::schErro}, Caso{"nfeProc_v4.00", std::nullopt},
                        Caso{"_consSitNFe", std::nullopt}, Caso{"", std::nullopt}}) {
    // The quotes make the empty text visible in a failure message.
    EXPECT_EQ(StrToSchemaNFe(c.texto), c.schema) << '"' << c.texto << '"';
  }
}

TEST(ConversaoServicos, CodigosDasRespostasEPedidos) {
  {
    using E = TIndicadorContinuacao;
    const CasoCodigo<E> casos[] = {{E::icNaoPossuiMaisDocumentos, "0"},
                                   {E::icPossuiMaisDocumentos, "1"}};
    VerificarTabela(casos, IndicadorContinuacaoToStr, StrToIndicadorContinuacao,
                    E::icNaoPossuiMaisDocumentos);
  }
  {
    using E = TTipoAutor;
    // The codes skip 4 and jump from 6 to 9, so they cannot be computed from the position of the
    // member in the enumeration.
    const CasoCodigo<E> casos[] = {{E::taEmpresaEmitente, "1"},
                                   {E::taEmpresaDestinataria, "2"},
                                   {E::taEmpresa, "3"},
                                   {E::taFisco, "5"},
                                   {E::taRFB, "6"},
                                   {E::taOutros, "9"}};
    VerificarTabela(casos, TipoAutorToStr, StrToTipoAutor, E::taEmpresaEmitente);
  }
  {
    using E = TIndOperacao;
    const CasoCodigo<E> casos[] = {
        {E::ioConsultaCSC, "1"}, {E::ioNovoCSC, "2"}, {E::ioRevogaCSC, "3"}};
    VerificarTabela(casos, IndOperacaoToStr, StrToIndOperacao, E::ioConsultaCSC);
  }

  // Write-only codes.
  EXPECT_EQ(IndicadorNFeToStr(TIndicadorNFe::inTodas), "0");
  EXPECT_EQ(IndicadorNFeToStr(TIndicadorNFe::inSemManifestacaoComCiencia), "1");
  EXPECT_EQ(IndicadorNFeToStr(TIndicadorNFe::inSemManifestacaoSemCiencia), "2");
  EXPECT_EQ(IndicadorEmissorToStr(TIndicadorEmissor::ieTodos), "0");
  EXPECT_EQ(IndicadorEmissorToStr(TIndicadorEmissor::ieRaizCNPJDiferente), "1");
  // Ties the three views of a QR code version together: the text written, the number, and the
  // member read back from the text.
  struct CasoQr {
    TVersaoQrCode versao;
    const char* texto;
    double numero;
  };
  for (const CasoQr& c :
       {CasoQr{TVersaoQrCode::veqr000, "0", 0}, CasoQr{TVersaoQrCode::veqr100, "1", 1},
        CasoQr{TVersaoQrCode::veqr200, "2", 2}, CasoQr{TVersaoQrCode::veqr300, "3", 3}}) {
    EXPECT_EQ(VersaoQrCodeToStr(c.versao), c.texto);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(c.versao), c.numero);
    // Starts as false so that only the reader itself can make the check below pass.
    bool ok = false;
    EXPECT_EQ(StrToVersaoQrCode(c.texto, ok), c.versao);
    EXPECT_TRUE(ok);
    // A whole version may also be written with exactly two zero decimals: "2.00" reads as veqr200,
    // just as "2" does.
    EXPECT_EQ(StrToVersaoQrCode(std::string(c.texto) + ".00", ok), c.versao);
    EXPECT_TRUE(ok);
  }
  // "3.0" is refused although "3" and "3.00" are accepted, so the text is not simply parsed as a
  // number. "2.50" must not be cut down to version 2 either.
  for (const char* invalido : {"", "4", "3.0", "2.50", "x"}) {
    bool ok = true;
    // Only the flag is checked here; the member returned for a refused text is left open by this
    // test.
    StrToVersaoQrCode(invalido, ok);
    EXPECT_FALSE(ok) << invalido;
  }

  // Read-only codes: every code, and one unknown.
  struct CasoManif {
    const char* texto;
    TSituacaoManifDest situacao;
    bool ok;
  };
  using M = TSituacaoManifDest;
  // The unknown code "5" gives smdSemManifestacao, the same member as the valid code "0". Only the
  // flag tells an unreadable answer from a real one.
  for (const CasoManif& c :
       {CasoManif{"0", M::smdSemManifestacao, true}, CasoManif{"1", M::smdConfirmada, true},
        CasoManif{"2", M::smdDesconhecida, true}, CasoManif{"3", M::smdOperacaoNaoRealizada, true},
        CasoManif{"4", M::smdCiencia, true}, CasoManif{"5", M::smdSemManifestacao, false}}) {
    // Starts as the opposite of what is expected, so the reader has to write the flag on success
    // and on failure alike. The two loops below do the same.
    bool ok = !c.ok;
    EXPECT_EQ(StrToSituacaoManifDest(c.texto, ok), c.situacao) << c.texto;
    EXPECT_EQ(ok, c.ok) << c.texto;
  }
  struct CasoSit {
    const char* texto;
    TSituacaoDFe situacao;
    bool ok;
  };
  using S = TSituacaoDFe;
  // An unknown code falls back to snAutorizado, which is also the meaning of "1". A caller that
  // ignores the flag would take an unknown status for an authorised document.
  for (const CasoSit& c : {CasoSit{"1", S::snAutorizado, true}, CasoSit{"2", S::snDenegado, true},
                           CasoSit{"3", S::snCancelado, true}, CasoSit{"4", S::snEncerrado, true},
                           CasoSit{"0", S::snAutorizado, false}}) {
    bool ok = !c.ok;
    EXPECT_EQ(StrToSituacaoDFe(c.texto, ok), c.situacao) << c.texto;
    EXPECT_EQ(ok, c.ok) << c.texto;
  }
  struct CasoModal {
    const char* texto;
    TpcteModal modal;
    bool ok;
  };
  using D = TpcteModal;
  // The codes are compared as two-character texts, not as numbers: "06" is mdMultimodal, but "6"
  // is refused and falls back to mdRodoviario.
  for (const CasoModal& c :
       {CasoModal{"01", D::mdRodoviario, true}, CasoModal{"02", D::mdAereo, true},
        CasoModal{"03", D::mdAquaviario, true}, CasoModal{"04", D::mdFerroviario, true},
        CasoModal{"05", D::mdDutoviario, true}, CasoModal{"06", D::mdMultimodal, true},
        CasoModal{"6", D::mdRodoviario, false}}) {
    bool ok = !c.ok;
    EXPECT_EQ(StrToTpModal(c.texto, ok), c.modal) << c.texto;
    EXPECT_EQ(ok, c.ok) << c.texto;
  }
}

// Reading back the code of every member also proves that no two members share a code, since a
// shared one could return only one of them.
TEST(ConversaoEventos, TodosOsMembrosIdaEVolta) {
  const int ultimo = static_cast<int>(TTpEvento::teautorizadoServMultimodal);
  // Pins the size of the enumeration. Inserting or removing a member before the last one fails
  // here first, as a reminder to look at the code tables too.
  ASSERT_EQ(ultimo, 52);  // 53 event types
  for (int i = 0; i <= ultimo; ++i) {
    const auto evento = static_cast<TTpEvento>(i);
    const std::string codigo = TpEventoToStr(evento);
    bool ok = false;
    EXPECT_EQ(StrToTpEvento(codigo, ok), evento) << codigo;
    EXPECT_TRUE(ok) << codigo;
    // Member 0 is left out because its code is "-99999": six characters long, but with a sign that
    // the digits-only check would refuse.
    if (i > 0) {
      EXPECT_EQ(codigo.size(), 6u) << i;
      EXPECT_EQ(codigo.find_first_not_of("0123456789"), std::string::npos) << codigo;
    }
  }
}

TEST(ConversaoEventos, CodigosEDescricoes) {
  struct Caso {
    TTpEvento evento;
    const char* codigo;
    const char* descricao;
  };
  using T = TTpEvento;
  // The description is kept separately from the enumerator's spelling: teautorizadoRedespIntermed
  // starts in lower case, yet its text starts with a capital. "000000" is the real code of
  // teCTeAutorizado, so zeros must not be treated as a missing event.
  for (const Caso& c :
       {Caso{T::teNaoMapeado, "-99999", "NaoMapeado"}, Caso{T::teCCe, "110110", "CCe"},
        Caso{T::teCancelamento, "110111", "Cancelamento"},
        Caso{T::teManifDestCiencia, "210210", "ManifDestCiencia"},
        Caso{T::teEPECNFe, "110140", "EPECNFe"},
        Caso{T::teCTeAutorizado, "000000", "CTeAutorizado"},
        Caso{T::teNaoEmbarque, "110115", "NaoEmbarque"},
        Caso{T::teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
        Caso{T::teAutorizadoRedespacho, "440130", "AutorizadoRedespacho"},
        Caso{T::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
        Caso{T::teAutorizadoSubcontratacao, "440150", "AutorizadoSubcontratacao"},
        Caso{T::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"}}) {
    EXPECT_EQ(TpEventoToStr(c.evento), c.codigo);
    EXPECT_EQ(TpEventoToDescStr(c.evento), c.descricao);
  }
  // "11011" is the beginning of the known codes 110110 and 110111, so it shows that a partial code
  // does not match.
  for (const char* desconhecido : {"110199", "", "11011"}) {
    bool ok = true;
    // teNaoMapeado comes back here with the flag false, whereas its own code "-99999" reads back
    // with the flag true.
    EXPECT_EQ(StrToTpEvento(desconhecido, ok), TTpEvento::teNaoMapeado) << desconhecido;
    EXPECT_FALSE(ok) << desconhecido;
  }
}

// Every state of the IBGE list, read from the reference file.
TEST(ConversaoUF, CodigosIBGEDosEstados) {
  std::ifstream arquivo(std::string(BALCAO_SHARED_DIR) + "/reference/ibge/estados.csv");
  // A missing file stops the test with its own message instead of showing up later as a count of 0
  // states.
  ASSERT_TRUE(arquivo) << "IBGE state list not found";
  std::string linha;
  std::getline(arquivo, linha);  // header
  int estados = 0;
  while (std::getline(arquivo, linha)) {
    // Blank lines, such as one at the end of the file, have no code, and std::stoi would throw on
    // the empty text.
    if (linha.empty()) continue;
    std::istringstream campos(linha);
    std::string codigo;
    std::string sigla;
    // Only the first two columns are used, the numeric code and then the abbreviation; whatever
    // follows the second comma is ignored.
    std::getline(campos, codigo, ',');
    std::getline(campos, sigla, ',');
    EXPECT_EQ(CUFtoUF(std::stoi(codigo)), sigla) << linha;
    ++estados;
  }
  // Guards against a truncated list: the loop checks only the rows it finds, so with too few of
  // them it would still pass.
  EXPECT_EQ(estados, 27);
  // An unknown code gives an empty text and does not throw. The negative value shows that the sign
  // is not dropped before the lookup.
  for (int desconhecido : {0, 10, 20, 54, 99, -35}) EXPECT_EQ(CUFtoUF(desconhecido), "");
}

}  // namespace
}  // namespace balcao
