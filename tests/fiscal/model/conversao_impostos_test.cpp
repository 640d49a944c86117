// Code tables of the taxes and the ICMS group suffixes.

#include <gtest/gtest.h>

#include "fiscal/model/ConversaoImpostos.h"
#include "fiscal/model/support/TabelaCodigos.h"

namespace balcao {
namespace {

using teste::CasoCodigo;
using teste::VerificarTabela;

// Rows with two values expect the code to be read back as the same member. A third value names
// another member to expect on reading, and a fourth, false, marks a written text that the reader
// does not accept.
TEST(ConversaoImpostos, ICMSIdaEVolta) {
  {
    using E = TOrigemMercadoria;
    // The codes fill 0 to 8 without a gap, and 0 is a real origin, oeNacional, which is also the
    // fallback. An unknown origin is therefore told from a national one by ok.
    const CasoCodigo<E> casos[] = {{E::oeNacional, "0"},
                                   {E::oeEstrangeiraImportacaoDireta, "1"},
                                   {E::oeEstrangeiraAdquiridaBrasil, "2"},
                                   {E::oeNacionalConteudoImportacaoSuperior40, "3"},
                                   {E::oeNacionalProcessosBasicos, "4"},
                                   {E::oeNacionalConteudoImportacaoInferiorIgual40, "5"},
                                   {E::oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
                                   {E::oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
                                   {E::oeNacionalConteudoImportacaoSuperior70, "8"}};
    VerificarTabela(casos, OrigToStr, StrToOrig, E::oeNacional);
  }
  {
    // The partition and repass members write the plain CST, which reads back
    // as the plain member; members without a code read back as cstVazio.
    using E = TCSTIcms;
    // Several members share a written code, so writing loses information: cst10 and cstPart10 both
    // give "10", and reading "10" gives cst10. A caller that needs the partition or repass member
    // must keep it apart or use the special texts tested further down. cst45 writes an empty text
    // and so comes back as cstVazio.
    const CasoCodigo<E> casos[] = {{E::cst00, "00"},
                                   {E::cst10, "10"},
                                   {E::cst20, "20"},
                                   {E::cst30, "30"},
                                   {E::cst40, "40"},
                                   {E::cst41, "41"},
                                   {E::cst45, "", E::cstVazio},
                                   {E::cst50, "50"},
                                   {E::cst51, "51"},
                                   {E::cst60, "60"},
                                   {E::cst70, "70"},
                                   {E::cst80, "80"},
                                   {E::cst81, "81"},
                                   {E::cst90, "90"},
                                   {E::cstPart10, "10", E::cst10},
                                   {E::cstPart90, "90", E::cst90},
                                   {E::cstRep41, "41", E::cst41},
                                   {E::cstVazio, ""},
                                   {E::cstICMSOutraUF, "91"},
                                   {E::cstICMSSN, "SN"},
                                   {E::cstRep60, "60", E::cst60}};
    // cstVazio is the fallback and also the proper reading of an empty text, so the two cases
    // differ in ok alone.
    VerificarTabela(casos, CSTICMSToStr, StrToCSTICMS, E::cstVazio);
  }
  {
    // csosnVazio writes "0" but only an empty text reads back as it.
    using E = TCSOSNIcms;
    // The false in the first row says that "0", although written for csosnVazio, is not a readable
    // code. The member that comes back is still csosnVazio, because it is the fallback too.
    const CasoCodigo<E> casos[] = {{E::csosnVazio, "0", E::csosnVazio, false},
                                   {E::csosn101, "101"},
                                   {E::csosn102, "102"},
                                   {E::csosn103, "103"},
                                   {E::csosn201, "201"},
                                   {E::csosn202, "202"},
                                   {E::csosn203, "203"},
                                   {E::csosn300, "300"},
                                   {E::csosn400, "400"},
                                   {E::csosn500, "500"},
                                   {E::csosn900, "900"}};
    VerificarTabela(casos, CSOSNIcmsToStr, StrToCSOSNIcms, E::csosnVazio);
  }
  {
    using E = TDeterminacaoBaseIcms;
    // Compare with the ST table below, where the same ideas have other codes: the added value
    // margin is 0 here and 4 there, and the listed price is 2 here and 0 there. The two enums must
    // not be converted by way of their codes.
    const CasoCodigo<E> casos[] = {{E::dbiMargemValorAgregado, "0"},
                                   {E::dbiPauta, "1"},
                                   {E::dbiPrecoTabelado, "2"},
                                   {E::dbiValorOperacao, "3"}};
    VerificarTabela(casos, modBCToStr, StrTomodBC, E::dbiMargemValorAgregado);
  }
  {
    using E = TDeterminacaoBaseIcmsST;
    // All six codes from 0 to 5 are taken, and code 0 is a real method, dbisPrecoTabelado, not a
    // sign that none was given.
    const CasoCodigo<E> casos[] = {{E::dbisPrecoTabelado, "0"},       {E::dbisListaNegativa, "1"},
                                   {E::dbisListaPositiva, "2"},       {E::dbisListaNeutra, "3"},
                                   {E::dbisMargemValorAgregado, "4"}, {E::dbisPauta, "5"}};
    VerificarTabela(casos, modBCSTToStr, StrTomodBCST, E::dbisPrecoTabelado);
  }
  {
    using E = TMotivoDesoneracaoICMS;
    // The codes run from 1 to 12 and then jump to 16 and 90. Codes 13, 14 and 15 have no row, and
    // 10 to 12 begin with the code of mdiTaxi, so the whole text has to match.
    const CasoCodigo<E> casos[] = {{E::mdiTaxi, "1"},
                                   {E::mdiDeficienteFisico, "2"},
                                   {E::mdiProdutorAgropecuario, "3"},
                                   {E::mdiFrotistaLocadora, "4"},
                                   {E::mdiDiplomaticoConsular, "5"},
                                   {E::mdiAmazoniaLivreComercio, "6"},
                                   {E::mdiSuframa, "7"},
                                   {E::mdiVendaOrgaosPublicos, "8"},
                                   {E::mdiOutros, "9"},
                                   {E::mdiDeficienteCondutor, "10"},
                                   {E::mdiDeficienteNaoCondutor, "11"},
                                   {E::mdiOrgaoFomento, "12"},
                                   {E::mdiOlimpiadaRio2016, "16"},
                                   {E::mdiSolicitadoFisco, "90"}};
    VerificarTabela(casos, motDesICMSToStr, StrTomotDesICMS, E::mdiTaxi);
  }
}

TEST(ConversaoImpostos, OutrosTributosIdaEVolta) {
  {
    using E = TCstIpi;
    // The rows are not in numeric order: 00, 49, 50 and 99 come before 01 to 05 and 51 to 55. The
    // order has no bearing on the codes, as each member is paired with its own text.
    const CasoCodigo<E> casos[] = {
        {E::ipi00, "00"}, {E::ipi49, "49"}, {E::ipi50, "50"}, {E::ipi99, "99"}, {E::ipi01, "01"},
        {E::ipi02, "02"}, {E::ipi03, "03"}, {E::ipi04, "04"}, {E::ipi05, "05"}, {E::ipi51, "51"},
        {E::ipi52, "52"}, {E::ipi53, "53"}, {E::ipi54, "54"}, {E::ipi55, "55"}};
    VerificarTabela(casos, CSTIPIToStr, StrToCSTIPI, E::ipi00);
  }
  {
    using E = TCstPis;
    // The list has gaps, for example from 09 to 49, from 56 to 60 and from 75 to 98. Codes are two
    // characters with a leading zero, and the fallback is pis01 because there is no member for an
    // empty value.
    const CasoCodigo<E> casos[] = {
        {E::pis01, "01"}, {E::pis02, "02"}, {E::pis03, "03"}, {E::pis04, "04"}, {E::pis05, "05"},
        {E::pis06, "06"}, {E::pis07, "07"}, {E::pis08, "08"}, {E::pis09, "09"}, {E::pis49, "49"},
        {E::pis50, "50"}, {E::pis51, "51"}, {E::pis52, "52"}, {E::pis53, "53"}, {E::pis54, "54"},
        {E::pis55, "55"}, {E::pis56, "56"}, {E::pis60, "60"}, {E::pis61, "61"}, {E::pis62, "62"},
        {E::pis63, "63"}, {E::pis64, "64"}, {E::pis65, "65"}, {E::pis66, "66"}, {E::pis67, "67"},
        {E::pis70, "70"}, {E::pis71, "71"}, {E::pis72, "72"}, {E::pis73, "73"}, {E::pis74, "74"},
        {E::pis75, "75"}, {E::pis98, "98"}, {E::pis99, "99"}};
    VerificarTabela(casos, CSTPISToStr, StrToCSTPIS, E::pis01);
  }
  {
    using E = TCstCofins;
    // The codes are the same as those of PIS, row by row, but the enum and its two functions are
    // separate, so a code added to one table has to be added to the other by hand.
    const CasoCodigo<E> casos[] = {
        {E::cof01, "01"}, {E::cof02, "02"}, {E::cof03, "03"}, {E::cof04, "04"}, {E::cof05, "05"},
        {E::cof06, "06"}, {E::cof07, "07"}, {E::cof08, "08"}, {E::cof09, "09"}, {E::cof49, "49"},
        {E::cof50, "50"}, {E::cof51, "51"}, {E::cof52, "52"}, {E::cof53, "53"}, {E::cof54, "54"},
        {E::cof55, "55"}, {E::cof56, "56"}, {E::cof60, "60"}, {E::cof61, "61"}, {E::cof62, "62"},
        {E::cof63, "63"}, {E::cof64, "64"}, {E::cof65, "65"}, {E::cof66, "66"}, {E::cof67, "67"},
        {E::cof70, "70"}, {E::cof71, "71"}, {E::cof72, "72"}, {E::cof73, "73"}, {E::cof74, "74"},
        {E::cof75, "75"}, {E::cof98, "98"}, {E::cof99, "99"}};
    VerificarTabela(casos, CSTCOFINSToStr, StrToCSTCOFINS, E::cof01);
  }
  {
    using E = TISSQNcSitTrib;
    // Letters instead of numbers, with the empty text as a member of its own. That member is the
    // fallback as well, so an unknown letter looks like an empty value unless ok is checked.
    const CasoCodigo<E> casos[] = {{E::ISSQNcSitTribVazio, ""},
                                   {E::ISSQNcSitTribNORMAL, "N"},
                                   {E::ISSQNcSitTribRETIDA, "R"},
                                   {E::ISSQNcSitTribSUBSTITUTA, "S"},
                                   {E::ISSQNcSitTribISENTA, "I"}};
    VerificarTabela(casos, ISSQNcSitTribToStr, StrToISSQNcSitTrib, E::ISSQNcSitTribVazio);
  }
  {
    using E = TindISS;
    const CasoCodigo<E> casos[] = {{E::iiExigivel, "1"},
                                   {E::iiNaoIncidencia, "2"},
                                   {E::iiIsencao, "3"},
                                   {E::iiExportacao, "4"},
                                   {E::iiImunidade, "5"},
                                   {E::iiExigSuspDecisaoJudicial, "6"},
                                   {E::iiExigSuspProcessoAdm, "7"}};
    VerificarTabela(casos, indISSToStr, StrToindISS, E::iiExigivel);
  }
  {
    using E = TindIncentivo;
    // No is written as "2", not "0", and an unknown text falls back to iiSim. Treating the code as
    // a boolean number would turn no into yes.
    const CasoCodigo<E> casos[] = {{E::iiSim, "1"}, {E::iiNao, "2"}};
    VerificarTabela(casos, indIncentivoToStr, StrToindIncentivo, E::iiSim);
  }
  {
    using E = TRegTribISSQN;
    // RTISSNenhum has a code of its own, "0", and is not the fallback. An unknown text gives
    // RTISSMicroempresaMunicipal with code 1, so a caller cannot take a failed reading to mean no
    // special regime.
    const CasoCodigo<E> casos[] = {{E::RTISSMicroempresaMunicipal, "1"},
                                   {E::RTISSEstimativa, "2"},
                                   {E::RTISSSociedadeProfissionais, "3"},
                                   {E::RTISSCooperativa, "4"},
                                   {E::RTISSMEI, "5"},
                                   {E::RTISSMEEPP, "6"},
                                   {E::RTISSNenhum, "0"}};
    VerificarTabela(casos, RegTribISSQNToStr, StrToRegTribISSQN, E::RTISSMicroempresaMunicipal);
  }
}

// Texts that reach the partition/repass members and the empty CSOSN.
TEST(ConversaoImpostos, TextosEspeciaisDeLeitura) {
  struct Caso {
    const char* texto;
    TCSTIcms cst;
    bool ok;
  };
  // The suffixes part and rep reach the members that a plain code cannot, and letter case does not
  // matter: "10part", "90PART" and "sn" are all accepted. Blanks are not trimmed, so "60 " is
  // unknown although "60" is a code. "45" is unknown as well, since cst45 has no code to read. An
  // empty text and an unknown one both give cstVazio, with ok true for the first and false for the
  // second.
  for (const Caso& c :
       {Caso{"10part", TCSTIcms::cstPart10, true}, Caso{"90PART", TCSTIcms::cstPart90, true},
        Caso{"41rep", TCSTIcms::cstRep41, true}, Caso{"60rep", TCSTIcms::cstRep60, true},
        Caso{"sn", TCSTIcms::cstICMSSN, true}, Caso{"", TCSTIcms::cstVazio, true},
        Caso{"45", TCSTIcms::cstVazio, false}, Caso{"60 ", TCSTIcms::cstVazio, false}}) {
    // Starts as the opposite of the expected value, so the check on ok fails if the reader leaves
    // it untouched.
    bool ok = !c.ok;
    // The quotes in the message make an empty text and a trailing blank visible.
    EXPECT_EQ(StrToCSTICMS(c.texto, ok), c.cst) << '"' << c.texto << '"';
    EXPECT_EQ(ok, c.ok) << '"' << c.texto << '"';
  }
  // The empty text is the single way to read csosnVazio with success, since the "0" that the
  // writer produces for it is refused.
  bool ok = false;
  EXPECT_EQ(StrToCSOSNIcms("", ok), TCSOSNIcms::csosnVazio);
  EXPECT_TRUE(ok);
}

// Several members map to one suffix, so a suffix cannot be turned back into a member.
TEST(ConversaoImpostos, SufixosDosGruposICMS) {
  struct Caso {
    TCSTIcms cst;
    const char* posicao;
  };
  // 40, 41 and 50 share "06", both partition members share "10a" and both repass members share
  // "10b". The plain and the special member of one code differ here: cst10 gives "03" but
  // cstPart10 gives "10a", although both write "10". cst45, cstVazio, cstICMSOutraUF and cstICMSSN
  // have no suffix and give an empty text.
  for (const Caso& c : {Caso{TCSTIcms::cst00, "02"},        Caso{TCSTIcms::cst10, "03"},
                        Caso{TCSTIcms::cst20, "04"},        Caso{TCSTIcms::cst30, "05"},
                        Caso{TCSTIcms::cst40, "06"},        Caso{TCSTIcms::cst41, "06"},
                        Caso{TCSTIcms::cst45, ""},          Caso{TCSTIcms::cst50, "06"},
                        Caso{TCSTIcms::cst51, "07"},        Caso{TCSTIcms::cst60, "08"},
                        Caso{TCSTIcms::cst70, "09"},        Caso{TCSTIcms::cst80, "10"},
                        Caso{TCSTIcms::cst81, "11"},        Caso{TCSTIcms::cst90, "12"},
                        Caso{TCSTIcms::cstPart10, "10a"},   Caso{TCSTIcms::cstPart90, "10a"},
                        Caso{TCSTIcms::cstRep41, "10b"},    Caso{TCSTIcms::cstVazio, ""},
                        Caso{TCSTIcms::cstICMSOutraUF, ""}, Caso{TCSTIcms::cstICMSSN, ""},
                        Caso{TCSTIcms::cstRep60, "10b"}}) {
    // The number of the member is added to the message because shared and empty suffixes do not
    // tell which row failed.
    EXPECT_EQ(CSTICMSToStrTagPos(c.cst), c.posicao) << static_cast<int>(c.cst);
  }

  // A CSOSN has two results to check: grupo is the code that names its group, and id is the suffix
  // of that group.
  struct CasoSN {
    TCSOSNIcms csosn;
    const char* grupo;
    const char* id;
  };
  // Codes that share a group take the name of one of them: 103, 300 and 400 go to "102" with
  // "10d", and 203 goes to "202" with "10f". The group can therefore differ from the member's own
  // code, and CSOSNIcmsToStr is still needed for the code itself. csosnVazio belongs to no group
  // and gives two empty texts.
  for (const CasoSN& c :
       {CasoSN{TCSOSNIcms::csosnVazio, "", ""}, CasoSN{TCSOSNIcms::csosn101, "101", "10c"},
        CasoSN{TCSOSNIcms::csosn102, "102", "10d"}, CasoSN{TCSOSNIcms::csosn103, "102", "10d"},
        CasoSN{TCSOSNIcms::csosn201, "201", "10e"}, CasoSN{TCSOSNIcms::csosn202, "202", "10f"},
        CasoSN{TCSOSNIcms::csosn203, "202", "10f"}, CasoSN{TCSOSNIcms::csosn300, "102", "10d"},
        CasoSN{TCSOSNIcms::csosn400, "102", "10d"}, CasoSN{TCSOSNIcms::csosn500, "500", "10g"},
        CasoSN{TCSOSNIcms::csosn900, "900", "10h"}}) {
    // Both functions are checked on the same row, so a member moved to another group has to change
    // its name and its suffix together.
    EXPECT_EQ(CSOSNToStrTagPos(c.csosn), c.grupo) << static_cast<int>(c.csosn);
    EXPECT_EQ(CSOSNToStrID(c.csosn), c.id) << static_cast<int>(c.csosn);
  }
}

}  // namespace
}  // namespace balcao
