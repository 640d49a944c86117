// The IBPT table reader: the real São Paulo table as the IBPT publishes it,
// the row rules with their messages, lookups, exports, the download and the
// single product/service queries against a loopback server.

#include "ibpt/IBPTax.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DateTime.h"
#include "ibpt/ServidorHTTPTeste.h"

namespace balcao {
namespace {

namespace fs = std::filesystem;

const std::string kTabelaSP =
    std::string(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv";
const std::string kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
    "vigenciainicio;vigenciafim;chave;versao;fonte";

// Binary mode keeps CR and LF as they are in the file, which the export tests compare byte by
// byte. A file that can't be opened gives an empty string.
std::string LerBytes(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Builds one data row of 13 fields in the order of kCabecalho, without a line end. The description
// goes between quotes unescaped, so a caller who wants a quote inside it must write it doubled, as
// the "Pilsen" row does.
std::string Linha(const std::string& codigo, const std::string& ex, const std::string& tipo,
                  const std::string& descricao, const std::string& nac = "13.45",
                  const std::string& imp = "15.45", const std::string& est = "18.00",
                  const std::string& mun = "0.00") {
  return codigo + ";" + ex + ";" + tipo + ";\"" + descricao + "\";" + nac + ";" + imp + ";" + est +
         ";" + mun + ";20/04/2025;31/05/2025;8AFAC7;25.1.E;IBPT/empresometro.com.br";
}

struct Erro {
  std::string linha, mensagem;
};

// Reads a table text and collects the reported rows.
struct Leitura {
  TIBPTax ibpt;
  std::vector<Erro> erros;
  // The callback keeps a pointer to this object, so a Leitura must stay where it was built: a copy
  // would still report its rows into the first one's list.
  Leitura() {
    ibpt.OnErroImportacao = [this](const std::string& l, const std::string& e) {
      erros.push_back({l, e});
    };
  }
  // Returns the number of records held after the read. Rejected rows are not in it; they end up in
  // erros.
  int Ler(const std::string& texto) {
    std::istringstream s(texto);
    ibpt.AbrirTabela(s);
    return static_cast<int>(ibpt.Itens.Count());
  }
};

class TabelaSP : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The table has over twelve thousand rows, so it is read once for the suite. The tests share
    // that reader and get it as const through ibpt(), which keeps one test from changing what the
    // next one sees.
    leitura_ = new Leitura;
    ASSERT_TRUE(leitura_->ibpt.AbrirTabela(kTabelaSP));
  }
  static void TearDownTestSuite() { delete leitura_; }
  static Leitura* leitura_;
  const TIBPTax& ibpt() { return leitura_->ibpt; }
};
Leitura* TabelaSP::leitura_ = nullptr;

TEST_F(TabelaSP, EveryDataRowIsReadWithTheTableData) {
  // Counted from the bytes, independently of the reader: every line break
  // ends one line, the first is the header.
  const std::string bytes = LerBytes(kTabelaSP);
  // Counting line breaks works because the last row also ends with one; a table whose last line
  // had none would count one row short here.
  const auto linhas = std::count(bytes.begin(), bytes.end(), '\n');
  EXPECT_EQ(static_cast<long>(ibpt().Itens.Count()), linhas - 1);
  EXPECT_EQ(ibpt().Itens.Count(), 12147u);
  EXPECT_TRUE(leitura_->erros.empty());
  EXPECT_EQ(ibpt().VersaoArquivo(), "25.1.E");
  EXPECT_EQ(ibpt().ChaveArquivo(), "8AFAC7");
  EXPECT_EQ(ibpt().Fonte(), "IBPT/empresometro.com.br");
  EXPECT_EQ(ibpt().VigenciaInicio(), EncodeDate(2025, 4, 20));
  EXPECT_EQ(ibpt().VigenciaFim(), EncodeDate(2025, 5, 31));
  int porTipo[3] = {0, 0, 0};
  // The enum value is used as an index, so the three table types must stay 0, 1 and 2 or this
  // writes outside the array. The three counts below add up to the total: 11089 + 860 + 198 =
  // 12147.
  for (const auto& r : ibpt().Itens) ++porTipo[static_cast<int>(r.Tabela)];
  EXPECT_EQ(porTipo[0], 11089);
  EXPECT_EQ(porTipo[1], 860);
  EXPECT_EQ(porTipo[2], 198);
}

TEST_F(TabelaSP, KnownRowsCarryTheirRates) {
  struct Caso {
    std::string ncm, ex;
    TIBPTaxTabela tabela;
    double nac, imp, est, mun;
    std::string descricao;
  } casos[] = {
      {"01012100", "", TIBPTaxTabela::tabNCM, 13.45, 15.45, 18.00, 0,
       "Cavalos reprodutores,de raca pura"},
      {"22030000", "", TIBPTaxTabela::tabNCM, 13.97, 18.07, 22.00, 0, "Cervejas de malte"},
      {"22030000", "01", TIBPTaxTabela::tabNCM, 13.97, 18.07, 22.00, 0, "Chope"},
      {"101011000", "", TIBPTaxTabela::tabNBS, 13.45, 15.45, 0, 4.33,
       "Servicos de construcao de edificacoes residenciais de um e dois pavimentos"},
      {"0101", "", TIBPTaxTabela::tabLST, 13.45, 15.45, 0, 3.90,
       "Analise e desenvolvimento de sistemas."},
  };
  // 22030000 appears twice among the cases, without exception and with "01", and each must find
  // its own description: the code alone does not identify a row.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ncm + "/" + c.ex);
    const TIBPTaxRegistro* r = ibpt().Indice().Procurar(c.ncm, c.ex);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Tabela, c.tabela);
    EXPECT_DOUBLE_EQ(r->FederalNacional, c.nac);
    EXPECT_DOUBLE_EQ(r->FederalImportado, c.imp);
    EXPECT_DOUBLE_EQ(r->Estadual, c.est);
    EXPECT_DOUBLE_EQ(r->Municipal, c.mun);
    EXPECT_EQ(r->Descricao, c.descricao);
    // Compares addresses, not contents: the index and the table search must lead to the same
    // record in Itens.
    EXPECT_EQ(ibpt().Procurar(c.ncm, c.ex, false, c.tabela), r);
  }
  EXPECT_EQ(ibpt().Indice().Procurar("99999999"), nullptr);
}

TEST_F(TabelaSP, Windows1252CharactersBecomeTheirUnicodeLetters) {
  const TIBPTaxRegistro* cobre = ibpt().Indice().Procurar("74101112");
  ASSERT_NE(cobre, nullptr);
  // The superscript two is the single byte B2 in Windows-1252 and the pair C2 B2 in UTF-8, so this
  // finds it only if the reader converted the text. The degree sign below works the same way, from
  // B0 to C2 B0.
  EXPECT_THAT(cobre->Descricao, ::testing::HasSubstr("0,017241ohm.mm\u00b2/m"));
  const TIBPTaxRegistro* lampada = ibpt().Indice().Procurar("85392910", "01");
  ASSERT_NE(lampada, nullptr);
  EXPECT_THAT(lampada->Descricao, ::testing::HasSubstr("3.000\u00b0K"));
  // No row lost its text to a stray byte.
  for (const auto& r : ibpt().Itens) ASSERT_TRUE(EhUTF8Valido(r.Descricao)) << r.NCM;
}

TEST(IBPTaxTexto, TheSameTableInUTF8WithCRLFReadsTheSame) {
  Leitura cp1252, utf8;
  const std::string bytes = LerBytes(kTabelaSP);
  std::string convertido = CP1252ToUTF8(bytes);
  std::string crlf;
  for (char c : convertido) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // The second text starts with the UTF-8 byte order mark and ends its lines with CR LF; neither
  // may cost a row or leak into a field. This must be an ASSERT, since the loop below indexes both
  // tables up to the first one's count.
  ASSERT_EQ(cp1252.Ler(bytes), utf8.Ler("\xEF\xBB\xBF" + crlf));
  for (std::size_t i = 0; i < cp1252.ibpt.Itens.Count(); ++i) {
    ASSERT_EQ(cp1252.ibpt.Itens[i].Descricao, utf8.ibpt.Itens[i].Descricao);
    ASSERT_EQ(cp1252.ibpt.Itens[i].NCM, utf8.ibpt.Itens[i].NCM);
  }
}

TEST(IBPTaxTexto, RowRulesAndTheirMessages) {
  Leitura l;
  // Seven data rows, of which the second, fifth and sixth are refused: a missing column, an empty
  // type and an unknown type. The other four are kept in file order, so itens[3] is the seventh
  // row. The empty line at the end gives neither a record nor an error.
  const std::string texto =
      kCabecalho + "\n" + Linha("01012100", "", "0", "Cavalos; de raca pura") + "\n" +
      // 12 fields: the source is missing.
      "01012900;;0;\"Cavalos\";13.45;15.45;18.00;0.00;20/04/2025;31/05/2025;8AFAC7;25.1.E\n" +
      Linha("01013000", "", "0", "Virgula", "13,45", "15,93") + "\n" +
      Linha("02109100", "001", "0", "Excecao com zeros") + "\n" +
      Linha("02109200", "", "", "Sem tipo") + "\n" + Linha("02109300", "", "X", "Tipo errado") +
      "\n" + Linha("22030000", "", "0", "Cervejas \"\"Pilsen\"\" de malte") + "\n\n";
  EXPECT_EQ(l.Ler(texto), 4);
  ASSERT_EQ(l.erros.size(), 3u);
  // This number counts data rows only: 01012900 is the second row after the header. The row
  // without a type, the fifth, is numbered the same way.
  EXPECT_EQ(l.erros[0].mensagem,
            "Linha 2: Registro inválido, quantidade de colunas \"12\" diferente do esperado "
            "\"13\"!");
  EXPECT_THAT(l.erros[0].linha, ::testing::StartsWith("01012900;"));
  EXPECT_EQ(l.erros[1].mensagem, "Linha 5: Registro inválido, registro em branco!");
  EXPECT_THAT(l.erros[2].mensagem, ::testing::StartsWith("Linha 7: "));

  const auto& itens = l.ibpt.Itens;
  EXPECT_EQ(itens[0].Descricao, "Cavalos; de raca pura");                // ";" inside quotes
  EXPECT_DOUBLE_EQ(itens[1].FederalNacional, itens[0].FederalNacional);  // "13,45" = 13.45
  EXPECT_DOUBLE_EQ(itens[1].FederalImportado, 15.93);
  EXPECT_EQ(itens[2].Excecao, "001");
  EXPECT_EQ(itens[3].Descricao, "Cervejas \"Pilsen\" de malte");
  // Exceptions are compared as text: "001" is found only as "001", not as "1". A search without an
  // exception does not fall back to a row that has one.
  EXPECT_NE(l.ibpt.Indice().Procurar("02109100", "001"), nullptr);
  EXPECT_EQ(l.ibpt.Indice().Procurar("02109100", "1"), nullptr);
  EXPECT_EQ(l.ibpt.Indice().Procurar("02109100"), nullptr);
}

TEST(IBPTaxTexto, HeaderOnlyAndForeignFiles) {
  Leitura soCabecalho;
  // A header with no rows is a valid, empty table. The version comes from the data rows, so it
  // stays empty.
  EXPECT_EQ(soCabecalho.Ler(kCabecalho + "\r\n"), 0);
  EXPECT_EQ(soCabecalho.ibpt.VersaoArquivo(), "");

  // A spreadsheet or an error page is not a table: a clear message.
  for (const std::string& texto : {std::string("PK\x03\x04\x14\0\0\0binario", 14),
                                   std::string("<html><body>Erro</body></html>\n")}) {
    Leitura l;
    std::istringstream s(texto);
    // The inner try checks the message and then throws again, so that EXPECT_THROW can still see
    // the exception and check its type.
    EXPECT_THROW(
        try { l.ibpt.AbrirTabela(s); } catch (const EIBPTax& e) {
          EXPECT_THAT(e.what(), ::testing::HasSubstr("não é uma tabela IBPT"));
          throw;
        },
        EIBPTax);
  }
  TIBPTax vazio;
  std::istringstream nada("");
  // Input with nothing in it is refused, unlike the header-only table above.
  EXPECT_THROW(vazio.AbrirTabela(nada), EIBPTax);
  EXPECT_THROW(vazio.AbrirTabela(std::string("/nao/existe.csv")), EIBPTax);
  // The cast picks the overload that takes a pointer to a list of lines; a plain nullptr would not
  // say which one is meant.
  EXPECT_THROW(vazio.AbrirTabela(static_cast<const std::vector<std::string>*>(nullptr)), EIBPTax);
}

TEST(IBPTaxProcurar, PartialExactAndExceptionMatches) {
  Leitura l;
  ASSERT_EQ(l.Ler(kCabecalho + "\n" + Linha("22030000", "01", "0", "Chope") + "\n" +
                  Linha("22030000", "", "0", "Cervejas") + "\n" +
                  Linha("101011000", "", "1", "Servicos") + "\n"),
            3);
  const TIBPTax& t = l.ibpt;
  // With the third argument true, the start of the code is enough: "2203" finds 22030000, and the
  // exception "01" still has to match.
  EXPECT_EQ(t.Procurar("2203", "01", true, TIBPTaxTabela::tabNCM)->Descricao, "Chope");
  // Chope comes first in the table with the same code, so this passes only if an empty exception
  // means "no exception" rather than "whichever".
  EXPECT_EQ(t.Procurar("22030000", "", false, TIBPTaxTabela::tabNCM)->Descricao, "Cervejas");
  // Blanks around the code are dropped before the comparison.
  EXPECT_EQ(t.Procurar(" 22030000 ", "01", false, TIBPTaxTabela::tabNCM)->Descricao, "Chope");
  // The table type is part of the search: the code exists, but as NCM and not as NBS.
  EXPECT_EQ(t.Procurar("22030000", "", false, TIBPTaxTabela::tabNBS), nullptr);

  std::string ex, descricao;
  double nac = -1, imp = -1, est = -1, mun = -1;
  TIBPTaxTabela tabela{};
  EXPECT_TRUE(t.Procurar("101011000", ex, false, nac, imp, est, mun, tabela, descricao));
  EXPECT_EQ(tabela, TIBPTaxTabela::tabNBS);
  EXPECT_DOUBLE_EQ(nac, 13.45);
  EXPECT_EQ(descricao, "Servicos");
  EXPECT_FALSE(t.Procurar("1234", ex, false, nac, imp, est, mun, tabela, descricao));
  // A search that finds nothing leaves the caller's description as it was, so the value of the
  // previous search is still there. Callers must go by the returned bool.
  EXPECT_EQ(descricao, "Servicos");

  TIBPTax vazio;
  // Searching before a table is loaded is an error, not a plain "not found" with a null result.
  EXPECT_THROW(vazio.Procurar("1", "", false, TIBPTaxTabela::tabNCM), EIBPTax);
}

TEST(IBPTaxValor, ApproximateTaxIsRoundedHalfToEven) {
  struct Caso {
    const char *valor, *aliquota, *esperado;
  } casos[] = {
      {"12.00", "31.45", "3.7740"},  // 3.774 -> 3.77
      {"10.00", "0.25", "0.0250"},   // 0.025 -> 0.02 (half to even)
      {"10.00", "0.35", "0.0350"},   // 0.035 -> 0.04
      {"0.00", "13.45", "0.0000"},
  };
  for (const Caso& c : casos) {
    // The tax is value times rate over 100: 12.00 x 31.45 / 100 = 3.774, which becomes 3.77.
    const Currency v =
        ValorAproximadoTributos(Currency::FromString(c.valor), Currency::FromString(c.aliquota));
    // The expected column holds the product before rounding, with four decimals, and Currency's
    // own Round(2) brings it to cents. Ties are the cases to keep: 0.025 and 0.035 lie exactly
    // halfway and go to the even cent, 0.02 and 0.04.
    EXPECT_EQ(v, Currency::FromString(c.esperado).Round(2)) << c.valor << " x " << c.aliquota;
  }
}

TEST(IBPTaxExportar, FormatsCarryEveryRecord) {
  Leitura l;
  ASSERT_EQ(
      l.Ler(kCabecalho + "\n" +
            Linha("22030000", "01", "0", "Chope & cia <\u00e1>", "31.45", "4.2", "100", "12.345") +
            "\n"),
      1);
  // The process id in the name keeps test processes running side by side from writing to the same
  // files.
  const fs::path pasta = fs::temp_directory_path() / ("ibpt_exp_" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const std::string txt = (pasta / "t.txt").string(), csv = (pasta / "t.csv").string(),
                    xml = (pasta / "t.xml").string(), dsv = (pasta / "t.dsv").string();
  l.ibpt.Exportar(txt, TIBPTaxExporta::exTXT);
  l.ibpt.Exportar(csv, TIBPTaxExporta::exCSV);
  l.ibpt.Exportar(dsv, TIBPTaxExporta::exDSV);
  l.ibpt.Exportar(xml, TIBPTaxExporta::exXML);
  // The hex escape ends at ">" because that is no hex digit. A letter from a to f right after it
  // would be read as part of the escape.
  const std::string descricao = "Chope & cia <\xE1>";  // Windows-1252
  // Fixed-width layout: the code padded to 10, the exception "01", the type "0", then four rates
  // of four digits without a point, and the description filled with blanks to 400. The rates come
  // out as 31.45 -> 3145, 4.2 -> 0420, 100 -> 1000 and 12.345 -> 1234. The width is counted in
  // Windows-1252 bytes, so the accented letter takes one place.
  EXPECT_EQ(LerBytes(txt), "22030000  0103145042010001234" + descricao +
                               std::string(400 - descricao.size(), ' ') + "\r\n");
  // Every field is quoted, numbers included, and a rate keeps its own decimals: 4.2 is not filled
  // up to 4.20 and 12.345 is not cut. The DSV file below differs only in its comma separator.
  EXPECT_EQ(LerBytes(csv), "\"22030000\";\"01\";\"0\";\"31.45\";\"4.2\";\"100\";\"12.345\";\"" +
                               descricao + "\"\r\n");
  EXPECT_EQ(LerBytes(dsv), "\"22030000\",\"01\",\"0\",\"31.45\",\"4.2\",\"100\",\"12.345\",\"" +
                               descricao + "\"\r\n");
  // Markup characters are escaped, while the accented letter stays the single Windows-1252 byte
  // E1.
  EXPECT_THAT(LerBytes(xml),
              ::testing::HasSubstr("<descricao>Chope &amp; cia &lt;\xE1&gt;</descricao>"));
  fs::remove_all(pasta);
  TIBPTax vazio;
  EXPECT_THROW(vazio.Exportar(txt, TIBPTaxExporta::exCSV), EIBPTax);
}

TEST(IBPTaxDownload, TheRealTableFromALoopbackServer) {
  teste::ServidorHTTPTeste servidor;
  servidor.Servir("/NCM/SP.csv", {200, LerBytes(kTabelaSP), "text/csv"});
  TIBPTax ibpt;
  ibpt.Token = "segredo/123";
  ibpt.URLDownload = MontarURLTabelaIBPT(servidor.URL("/NCM/{UF}.csv"), "SP", ibpt.Token);
  // The template has no {TOKEN} mark, so the token is appended as a query parameter, with its
  // slash encoded as %2F. The next test uses the mark instead.
  EXPECT_EQ(ibpt.URLDownload, servidor.URL("/NCM/SP.csv?token=segredo%2F123"));
  // An empty path means "use the table already held or download it from URLDownload".
  ASSERT_TRUE(ibpt.AbrirTabela(std::string()));
  EXPECT_EQ(ibpt.Itens.Count(), 12147u);
  EXPECT_EQ(ibpt.VersaoArquivo(), "25.1.E");
  ASSERT_EQ(servidor.Pedidos().size(), 1u);
  // A table already held is not fetched again.
  EXPECT_TRUE(ibpt.AbrirTabela(std::string()));
  EXPECT_EQ(servidor.Pedidos().size(), 1u);
}

TEST(IBPTaxDownload, FailuresNameTheStatusButNeverTheToken) {
  teste::ServidorHTTPTeste servidor;
  servidor.Servir("/NCM/SP.csv", {500, "falhou\nsegunda linha", "text/plain"});
  TIBPTax ibpt;
  ibpt.Token = "segredo";
  // Here the token takes the place of {TOKEN} under the key t. The masking checked below therefore
  // can't depend on a parameter called token.
  ibpt.URLDownload = MontarURLTabelaIBPT(servidor.URL("/NCM/{UF}.csv?t={TOKEN}"), "SP", "segredo");
  try {
    ibpt.DownloadTabela();
    FAIL() << "a 500 answer must fail";
  } catch (const EHTTPCliente& e) {
    const std::string msg = e.what();
    // The message starts with the status line, keeps the whole body with its line breaks, and
    // shows the address with the token as ***.
    EXPECT_THAT(msg, ::testing::StartsWith("Erro HTTP: 500\n"));
    EXPECT_THAT(msg, ::testing::HasSubstr("Resposta HTTP:\nfalhou\nsegunda linha"));
    EXPECT_THAT(msg, ::testing::HasSubstr("t=***"));
    EXPECT_THAT(msg, ::testing::Not(::testing::HasSubstr("segredo")));
  }
  // Nobody listening: a socket error, not a hang.
  TIBPTax semServidor;
  semServidor.TimeOut = 2000;
  semServidor.URLDownload = "http://127.0.0.1:1/SP.csv";
  EXPECT_THROW(semServidor.DownloadTabela(), EHTTPCliente);
  TIBPTax semURL;
  // Without an address there is nothing to request, so both ways of starting a download report it
  // as EIBPTax.
  EXPECT_THROW(semURL.AbrirTabela(std::string()), EIBPTax);
  EXPECT_THROW(semURL.DownloadTabela(), EIBPTax);
}

// The single-item queries: the request's path and query keys (values
// trimmed and encoded, the value with at most two decimals), the answer's
// keys read into the record, a description holding the characters that a
// text split of the answer would trip on, and the token kept out of a
// failure's message.
TEST(IBPTaxConsulta, ProdutoEServicoPeloServicoWeb) {
  teste::ServidorHTTPTeste servidor;
  // The answer mixes JSON numbers with a number in text form: "18,00", with a decimal comma, must
  // be read as 18.0. The description holds escaped quotes, a colon and commas.
  servidor.Servir(
      "/api/v1/produtos",
      {200,
       R"({"Codigo":"22030000","UF":"SP","EX":0,"Descricao":"Cervejas de malte, \"chope\": 1,5 l",)"
       R"("Nacional":13.45,"Estadual":"18,00","Municipal":0,"Importado":15.45,)"
       R"("VigenciaInicio":"20/04/2025","VigenciaFim":"31/05/2025","Chave":"8AFAC7",)"
       R"("Versao":"25.1.E","Fonte":"IBPT/empresometro.com.br","Valor":10.5,)"
       R"("ValorTributoNacional":1.41,"ValorTributoEstadual":1.89,)"
       R"("ValorTributoMunicipal":0,"ValorTributoImportado":1.62})",
       "application/json"});
  // This answer has its rates as text with a decimal point and carries no validity dates, which is
  // why VigenciaFim is expected to be 0 further down.
  servidor.Servir("/api/v1/servicos",
                  {200,
                   R"({"Codigo":"1.09","UF":"SP","Tipo":2,"Descricao":"Disponibilização",)"
                   R"("Nacional":"8.5","Estadual":0,"Municipal":"2.0","Importado":0})",
                   "application/json; charset=utf-8"});
  TIBPTax ibpt;
  // Only the server's root is configured; the component adds /api/v1/produtos or /api/v1/servicos
  // itself.
  ibpt.URLServicoWeb = servidor.URL();
  ibpt.Token = "tok en/1";
  // The CNPJ is set with its punctuation and must go out as digits only: 06157250000116.
  ibpt.CNPJEmpresa = "06.157.250/0001-16";

  const TIBPTaxProdutoDTO p = ibpt.API_ConsultarProduto(" 22030000 ", "SP", 0, "Chope & cia", "UN",
                                                        10.456, "7891234567895");
  EXPECT_EQ(p.Codigo, "22030000");
  EXPECT_EQ(p.Descricao, "Cervejas de malte, \"chope\": 1,5 l");
  EXPECT_DOUBLE_EQ(p.Nacional, 13.45);
  EXPECT_DOUBLE_EQ(p.Estadual, 18.0);
  EXPECT_DOUBLE_EQ(p.Importado, 15.45);
  EXPECT_EQ(p.VigenciaInicio, EncodeDate(2025, 4, 20));
  EXPECT_EQ(p.VigenciaFim, EncodeDate(2025, 5, 31));
  EXPECT_EQ(p.Chave, "8AFAC7");
  EXPECT_EQ(p.Versao, "25.1.E");
  EXPECT_DOUBLE_EQ(p.ValorTributoImportado, 1.62);
  EXPECT_THAT(p.JSON, ::testing::StartsWith("{\"Codigo\""));

  const TIBPTaxServicoDTO s = ibpt.API_ConsultarServico("1.09", "SP", "Hospedagem", "UN", 100);
  EXPECT_EQ(s.Tipo, 2);
  EXPECT_EQ(s.Descricao, "Disponibilização");
  EXPECT_DOUBLE_EQ(s.Nacional, 8.5);
  EXPECT_DOUBLE_EQ(s.Municipal, 2.0);
  EXPECT_EQ(s.VigenciaFim, 0);

  const std::vector<std::string> pedidos = servidor.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  // Spaces are encoded as %20 and not as a plus sign. 10.456 is rounded to 10.46, and in the
  // service query 100 goes out without decimals. The order of the keys is part of the comparison.
  EXPECT_EQ(pedidos[0],
            "/api/v1/produtos?token=tok%20en%2F1&cnpj=06157250000116&codigo=22030000&uf=SP&ex=0&"
            "descricao=Chope%20%26%20cia&unidadeMedida=UN&valor=10.46&gtin=7891234567895");
  EXPECT_EQ(pedidos[1],
            "/api/v1/servicos?token=tok%20en%2F1&cnpj=06157250000116&codigo=1.09&uf=SP&"
            "descricao=Hospedagem&unidadeMedida=UN&valor=100");

  // Replaces the answer for the same path. The body repeats the token in its plain form, so hiding
  // only the encoded form in the address would not be enough.
  servidor.Servir("/api/v1/produtos", {403, "token tok en/1 recusado", "text/plain"});
  try {
    (void)ibpt.API_ConsultarProduto("22030000", "SP", 0, "", "", 1, "", "77");
    FAIL() << "a 403 answer must fail";
  } catch (const EHTTPCliente& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("Erro HTTP: 403\n"));
    EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("tok en")));
  }
  // The refused request was still logged, so it is the last one. An empty gtin is sent as an empty
  // key, and codigoInterno appears because a value was given for it.
  EXPECT_THAT(servidor.Pedidos().back(), ::testing::EndsWith("&gtin=&codigoInterno=77"));
  servidor.Servir("/api/v1/produtos", {200, "<html>manutenção</html>", "text/html"});
  // A status of 200 is not enough: a body that is not JSON is refused with EIBPTax.
  EXPECT_THROW((void)ibpt.API_ConsultarProduto("22030000", "SP", 0, "", "", 1, ""), EIBPTax);
}

TEST(IBPTaxConsulta, ConfiguracaoEArgumentosConferidosAntesDoPedido) {
  // Each case leaves one setting or argument wrong and the rest in order, so the message can only
  // come from that check. A blank CNPJ or code counts as missing, and 06157250000117 differs from
  // the valid number only in its last check digit.
  struct Caso {
    std::string token, cnpj, codigo, uf;
    int ex;
    bool servico;
    std::string mensagem;
  } casos[] = {
      {"", "06157250000116", "22030000", "SP", 0, false,
       "Token não foi configurado no componente IBPTax."},
      {"t", " ", "22030000", "SP", 0, true, "CNPJ não foi configurado no componente IBPTax."},
      {"t", "06157250000117", "22030000", "SP", 0, false, "CNPJ configurado é inválido."},
      {"t", "06157250000116", " ", "SP", 0, false, "NCM não foi informado."},
      {"t", "06157250000116", "", "SP", 0, true, "Código NBS/LC-116 não foi informado."},
      {"t", "06157250000116", "22030000", "", 0, false, "UF não foi informado."},
      {"t", "06157250000116", "22030000", "SP", -1, false,
       "Informe 0 quando não houver exceção ou o código da exceção."},
  };
  for (const Caso& c : casos) {
    TIBPTax ibpt;
    // Nothing is expected to listen on this port, so a case that got past the checks would end in
    // a connection failure instead of the expected message.
    ibpt.URLServicoWeb = "http://127.0.0.1:1";
    ibpt.Token = c.token;
    ibpt.CNPJEmpresa = c.cnpj;
    try {
      // The service query takes no exception code, so ex has no effect on cases with servico set.
      if (c.servico)
        (void)ibpt.API_ConsultarServico(c.codigo, c.uf, "", "", 1);
      else
        (void)ibpt.API_ConsultarProduto(c.codigo, c.uf, c.ex, "", "", 1, "");
      ADD_FAILURE() << c.mensagem;
    } catch (const EIBPTax& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

}  // namespace

}  // namespace balcao
