// The month export, judged from outside (unzip lists and prints the
// archive, xmlsec1 checks the signatures inside): the month decided by each
// document's own date whatever folder holds it, only what the authority
// approved, the CSV summary, the refusals that write nothing; and documents
// issued, cancelled and voided against sefaz-sim that still verify once
// taken out of the archive.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "app/emissao/ExportacaoMensal.h"
#include "app/emissao/support/DocumentosDoMes.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/AmbienteTeste.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/WebServices.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace balcao {
namespace {

using app::TMesExportacao;
using teste::ChaveDoMes;
using teste::Executar;

// Single quotes make the shell pass the text as one word, so spaces in a path do no harm. A quote
// inside the text is not escaped, so the text must not hold one.
std::string Citar(const std::string& s) {
  return "'" + s + "'";
}

// The names in the archive, as unzip lists them.
std::set<std::string> Listar(const std::string& zip) {
  // -Z1 prints the bare entry names, one per line, without sizes or a header. They go into a set,
  // so the order of the entries in the archive does not matter to the comparisons.
  const auto [r, saida] = Executar("unzip -Z1 " + Citar(zip));
  EXPECT_EQ(r, 0) << saida;
  std::set<std::string> nomes;
  // Cuts the output at each line break. For "a\nb\n", fim is 1 and "a" goes in, then inicio is 2,
  // fim is 3 and "b" goes in; from 4 on nothing is found and the loop ends. Empty lines are
  // skipped, and text without a closing line break would not be taken.
  size_t inicio = 0;
  for (size_t fim; (fim = saida.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
    if (fim > inicio) nomes.insert(saida.substr(inicio, fim - inicio));
  return nomes;
}

std::string Extrair(const std::string& zip, const std::string& nome) {
  // -p writes only the contents of the entry to standard output. The messages of unzip are thrown
  // away so that they cannot mix with bytes that are compared exactly.
  const auto [r, saida] = Executar("unzip -p " + Citar(zip) + " " + Citar(nome) + " 2>/dev/null");
  EXPECT_EQ(r, 0) << nome;
  return saida;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own program folder
// and a fresh copy of the stored documents, and an archive from one test is not seen by the other.
class ExportacaoTest : public ::testing::Test {
 protected:
  void SetUp() override { teste::GravarDocumentos(pasta.Caminho(), docs); }
  QString Pasta() const { return QString::fromStdString(pasta.Caminho()); }
  // The name is appended directly, which works because Caminho() ends with a separator.
  std::string Zip(const char* nome) const { return pasta.Caminho() + nome; }

  teste::PastaPrograma pasta;
  // Kept after being written to disk, so that a file taken out of the archive can be compared with
  // the content that was stored.
  const std::vector<teste::ArquivoGuardado> docs = teste::DocumentosNovembroDezembro();
};

TEST_F(ExportacaoTest, OMesPelaDataDoDocumentoSoOQueAAutoridadeAprovou) {
  const std::string nov1 = ChaveDoMes("2611", 1), nov2 = ChaveDoMes("2611", 2),
                    nov6 = ChaveDoMes("2611", 6), dez7 = ChaveDoMes("2612", 7);
  // The file name drops the first two characters of the id, while the last row of the summary
  // below shows the id whole.
  const std::string inutilizacao = teste::kIdInutilizacao.substr(2) + "-procInutNFe.xml";
  struct Caso {
    TMesExportacao mes;
    // The complete contents expected, compared as a whole: a document of the other month in the
    // archive fails the test just as a missing one does.
    std::set<std::string> nomes;
    // A cancelled sale is counted in canceladas and not in autorizadas, though its XML still goes
    // to NFCe/. November has three sales in the archive, numbers 1, 2 and 6: two count as
    // authorized and number 2 as cancelled, with its event counted apart.
    int autorizadas, canceladas, eventos, inutilizacoes;
  } casos[] = {
      {{2026, 11},
       {"NFCe/" + nov1 + "-nfe.xml", "NFCe/" + nov2 + "-nfe.xml", "NFCe/" + nov6 + "-nfe.xml",
        "Canceladas/110111" + nov2 + "01-procEventoNFe.xml", "Inutilizadas/" + inutilizacao,
        "resumo-202611.csv"},
       2,
       1,
       1,
       1},
      {{2026, 12}, {"NFCe/" + dez7 + "-nfe.xml", "resumo-202612.csv"}, 1, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mes.Texto().toStdString());
    // Both months write to the same path, so the December export must replace the November
    // archive. Entries left over from November would show up in the list.
    const std::string zip = Zip("mes.zip");
    const app::TResultadoExportacao r =
        app::ExportarMes(Pasta(), c.mes, QString::fromStdString(zip));
    EXPECT_EQ(Listar(zip), c.nomes);
    EXPECT_EQ(r.autorizadas, c.autorizadas);
    EXPECT_EQ(r.canceladas, c.canceladas);
    EXPECT_EQ(r.eventos, c.eventos);
    EXPECT_EQ(r.inutilizacoes, c.inutilizacoes);
  }

  // The files go in as they were stored, byte for byte.
  const std::string zip = Zip("novembro.zip");
  (void)app::ExportarMes(Pasta(), {2026, 11}, QString::fromStdString(zip));
  for (const teste::ArquivoGuardado& d : docs) {
    // Looked up by key because the stored path has its own folder, while the entry in the archive
    // is under NFCe/.
    if (d.caminho.find(nov6) != std::string::npos) {
      EXPECT_EQ(Extrair(zip, "NFCe/" + nov6 + "-nfe.xml"), d.conteudo);
    }
  }
  // The summary: number, key, the document's own date, total with a decimal
  // comma, and the situation; UTF-8 with its mark and ";" for spreadsheets.
  EXPECT_EQ(Extrair(zip, "resumo-202611.csv"),
            "\xEF\xBB\xBF"
            "Número;Chave de acesso;Data;Valor total;Situação\r\n"
            "1;" +
                nov1 +
                ";03/11/2026 09:15:00;12,50;autorizada\r\n"
                "2;" +
                nov2 +
                ";10/11/2026 18:00:01;7,00;cancelada\r\n"
                "6;" +
                nov6 +
                ";30/11/2026 23:59:58;1,99;autorizada\r\n"
                "2;" +
                nov2 +
                ";10/11/2026 18:10:00;;cancelamento\r\n"
                "4 a 4;" +
                teste::kIdInutilizacao + ";21/11/2026 08:00:00;;inutilizada\r\n");
}

TEST_F(ExportacaoTest, RecusasNaoGravamNada) {
  // Spaces around the month are accepted, as in " 209912 ". Months 00 and 13, separators and empty
  // text are refused, and so is 199912, which has six digits and a valid month but an early year.
  struct Caso {
    const char* texto;
    bool valido;
  } meses[] = {{"202611", true},   {" 209912 ", true}, {"202613", false}, {"202600", false},
               {"2026-11", false}, {"11/2026", false}, {"", false},       {"199912", false}};
  // Both outcomes are checked: a return is right only for a valid text and an EExportacao only for
  // an invalid one. The message must also tell the user the expected format.
  for (const Caso& c : meses) {
    SCOPED_TRACE(c.texto);
    try {
      (void)app::LerMes(c.texto);
      EXPECT_TRUE(c.valido);
    } catch (const app::EExportacao& e) {
      EXPECT_FALSE(c.valido);
      EXPECT_NE(std::string(e.what()).find("Mês inválido"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("AAAAMM"), std::string::npos) << e.what();
    }
  }
  // January goes back to December of the year before; other months keep the year.
  EXPECT_EQ(app::MesAnterior(2027, 1).Texto(), "202612");
  EXPECT_EQ(app::MesAnterior(2026, 12).Texto(), "202611");

  // A month without documents, an output folder that does not exist, an
  // export stopped from the progress: each says why and leaves no file (an
  // archive already there stays as it was).
  const std::string existente = Zip("existente.zip");
  // The temporary stream is closed at the end of this statement, so the text is already on disk
  // when the exports run.
  std::ofstream(existente) << "antes";
  struct Falha {
    TMesExportacao mes;
    std::string saida;
    const char* mensagem;
    bool parar;
  } falhas[] = {
      {{2026, 10},
       Zip("outubro.zip"),
       "Nenhum documento autorizado, cancelamento ou "
       "inutilização em 10/2026",
       false},
      {{2026, 11}, Zip("nao/existe/novembro.zip"), "Não foi possível gravar o arquivo", false},
      {{2026, 11}, existente, "Exportação cancelada", true},
  };
  for (const Falha& f : falhas) {
    SCOPED_TRACE(f.saida);
    // Counts the calls to the progress function. The stopped export must make exactly two: the one
    // that returns false has to be the last.
    int chamadas = 0;
    try {
      (void)app::ExportarMes(Pasta(), f.mes, QString::fromStdString(f.saida),
                             [&](int feitos, int total) {
                               ++chamadas;
                               EXPECT_LE(feitos, total);
                               return !(f.parar && feitos == 2);
                             });
      // Reached only when the export returns normally, which is a failure in each of these cases.
      ADD_FAILURE() << "exported";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(f.mensagem), std::string::npos) << e.what();
    }
    // The stopped export points at a file that already exists, and its old text must survive, so
    // the destination may not be touched before the export completes. In the other cases the
    // destination must not exist at all.
    if (f.parar) {
      EXPECT_EQ(chamadas, 2);
      EXPECT_EQ(teste::LerArquivo(existente), "antes");
    } else {
      EXPECT_FALSE(std::filesystem::exists(f.saida));
    }
  }
  // Only regular files directly in the program folder are collected; subfolders are skipped. A
  // partial archive left there under another name would appear in this set.
  std::set<std::string> restos;
  for (const auto& e : std::filesystem::directory_iterator(pasta.Caminho()))
    if (e.is_regular_file()) restos.insert(e.path().filename().string());
  EXPECT_EQ(restos, std::set<std::string>{"existente.zip"}) << "no temporary file left behind";
}

// Documents as the program stores them after issuing, cancelling and
// voiding against the local authority: the month's archive holds exactly
// the authorized ones with their event and voiding, and each signature
// still verifies with xmlsec1 once taken out.
TEST(ExportacaoComAutoridade, DocumentosDoSimuladorConferemNoXmlsec1) {
  // Locals are destroyed in reverse order: the web services go before the component they were
  // built on, then the simulator, and the folder goes last. Keep that order when adding objects
  // here.
  teste::PastaPrograma pasta;
  const std::string p = pasta.Caminho();
  teste::SimuladorLocal sim(p, BALCAO_SOURCE_DIR);
  TComponenteNFe c;
  teste::ConfigurarComoLoja(c, p);
  sim.Configurar(c, BALCAO_SOURCE_DIR);
  // The voidings are stored under Inutilizados but expected under Inutilizadas in the archive: the
  // folders inside the archive are its own and do not copy the configured ones.
  c.Configuracoes().Arquivos().PathEvento = p + "Canceladas";
  c.Configuracoes().Arquivos().PathInu = p + "Inutilizados";
  TWebServices ws(c);
  // Now in São Paulo (UTC-3), a minute ago.
  const TDateTime agora = UnixToDateTime(std::time(nullptr)) - 3.0 / 24;
  // Clears the set before adding, so each sending deals with a single document. The returned
  // reference must not be used after the next call, which is why keys and protocol are copied into
  // strings before another sale is made.
  auto vender = [&](int nNF) -> NotaFiscal& {
    c.NotasFiscais().Clear();
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF);
    // A TDateTime counts days and a day has 1440 minutes, so this is one minute before agora. The
    // cancellation below uses agora itself and therefore comes after the sale.
    nota.NFe().Ide.dEmi = agora - 1.0 / 1440;
    nota.Assinar();
    return nota;
  };
  const std::string chave1 = vender(11).NumID();
  ASSERT_TRUE(ws.Envia("1", true));
  NotaFiscal& segunda = vender(12);
  ASSERT_TRUE(ws.Envia("2", true));
  // The protocol can be read only after the sending, and the cancellation below needs it. Both
  // values are copied here because the next sale clears the set.
  const std::string chave2 = segunda.NumID(), protocolo2 = segunda.NFe().procNFe.nProt;
  // Refused: stored signed, never authorized.
  const std::string recusada = vender(13).NumID();
  // Scripts one refusal for the next authorization and one answer for a protocol query, each used
  // a single time.
  sim.Cenario(R"({"servicos": {"NFeAutorizacao4": {"cStat": 539, "vezes": 1},
                  "NFeConsultaProtocolo4": {"cStat": 217, "vezes": 1}}})");
  // Whether the refusal arrives as an exception or as a return value does not matter here; what
  // counts is the file it leaves behind.
  try {
    ws.Envia("3", true);
  } catch (const std::exception&) {
  }
  // The refused document must really be on disk, or its absence from the archive would prove
  // nothing. The folder is the year and month of the key with the century put in front: "2611"
  // becomes "202611".
  ASSERT_TRUE(std::filesystem::exists(p + "Transmitidas/" + recusada.substr(2, 4).insert(0, "20") +
                                      "/" + recusada + "-nfe.xml"));

  ws.EventoNFe.Evento.Clear();
  ws.EventoNFe.idLote = 4;
  TInfEvento& ev = ws.EventoNFe.Evento.Add().InfEvento;
  ev.chNFe = chave2;
  ev.CNPJ = "06157250000116";
  ev.dhEvento = agora;
  ev.tpEvento = TTpEvento::teCancelamento;
  // The sequence appears with two digits in the stored name, hence the "01" before
  // "-procEventoNFe.xml" in the list expected below.
  ev.nSeqEvento = 1;
  ev.tpAmb = TTipoAmbiente::taHomologacao;
  ev.detEvento.nProt = protocolo2;
  ev.detEvento.xJust = "Cliente desistiu da compra";
  ASSERT_TRUE(ws.EnvEvento().Executar()) << ws.EnvEvento().Msg;
  // The call returning true is not enough: the answer to the event itself must carry this status
  // too.
  ASSERT_EQ(ws.EventoNFe.Evento.Items(0).RetInfEvento.cStat, 135);
  // The year goes with two digits, so 2026 is sent as 26. Numbers 20 to 21 stay clear of 11 to 13,
  // used by the sales.
  ASSERT_TRUE(ws.Inutiliza("06157250000116", "Numeracao pulada por falha do sistema",
                           YearOf(agora) % 100, 65, 1, 20, 21))
      << ws.Inutilizacao().Msg;
  // Takes the stored name from the service instead of rebuilding it, because the archive must keep
  // that name.
  const std::string inutilizacao =
      std::filesystem::path(ws.Inutilizacao().NomeArquivo).filename().string();

  const TMesExportacao mes{YearOf(agora), MonthOf(agora)};
  const std::string zip = p + "mes.zip";
  const app::TResultadoExportacao r =
      app::ExportarMes(QString::fromStdString(p), mes, QString::fromStdString(zip));
  // Sale 11 is the authorized one and sale 12 the cancelled one. Sale 13, refused, enters neither
  // count nor the list.
  EXPECT_EQ(r.autorizadas, 1);
  EXPECT_EQ(r.canceladas, 1);
  EXPECT_EQ(Listar(zip),
            (std::set<std::string>{"NFCe/" + chave1 + "-nfe.xml", "NFCe/" + chave2 + "-nfe.xml",
                                   "Canceladas/110111" + chave2 + "01-procEventoNFe.xml",
                                   "Inutilizadas/" + inutilizacao,
                                   "resumo-" + mes.Texto().toStdString() + ".csv"}));

  const std::string fora = p + "fora/";
  const auto [ru, su] = Executar("unzip -q " + Citar(zip) + " -d " + Citar(fora));
  ASSERT_EQ(ru, 0) << su;
  // Each document's own signature, by its signed element.
  struct Assinado {
    // idAttr is the element whose Id the signature refers to; without a DTD, xmlsec1 has to be
    // told that this attribute is an identifier. pai is the parent of the Signature to verify,
    // matched by local name so that namespaces need no declaration.
    std::string pasta, idAttr, pai;
  } assinados[] = {{"NFCe", "infNFe", "NFe"},
                   {"Canceladas", "infEvento", "evento"},
                   {"Inutilizadas", "infInut", "inutNFe"}};
  int conferidos = 0;
  for (const Assinado& a : assinados) {
    for (const auto& e : std::filesystem::directory_iterator(fora + a.pasta)) {
      const auto [rv, sv] = Executar(
          "xmlsec1 --verify --id-attr:Id " + a.idAttr + " --node-xpath \"//*[local-name()='" +
          a.pai + "']/*[local-name()='Signature']\" --trusted-pem " +
          teste::Identidades::Todas().ca + " " + Citar(e.path().string()) + " 2>&1");
      EXPECT_EQ(rv, 0) << e.path() << "\n" << sv;
      ++conferidos;
    }
  }
  // Two sales, one event and one voiding. Without this count an empty folder would pass with
  // nothing verified.
  EXPECT_EQ(conferidos, 4);
}

}  // namespace
}  // namespace balcao
