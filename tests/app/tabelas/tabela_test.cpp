// Local table engine: reading packets written with a change log, writing,
// widths, escapes, the product upgrade, identifiers and crash safety.
#include "app/tabelas/Tabela.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"
#include "fiscal/model/UtilArquivos.h"

using namespace balcao::app;

namespace {

// Gives each test its own program folder: BALCAO_HOME points at a fresh temporary directory, so
// the paths from ArquivoDados, PastaDados and ArquivoChaveSegredos fall inside it and one test
// cannot see the tables or the key of another. The helpers work on raw bytes, which lets a test
// plant a file the table engine did not write and check exactly what the engine wrote.
class TabelaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so no
    // test goes on to use the real program folder.
    ASSERT_TRUE(dir.isValid());
    qputenv("BALCAO_HOME", dir.path().toLocal8Bit());
  }
  void TearDown() override { qunsetenv("BALCAO_HOME"); }

  // Returns the full path so that the call can sit directly inside Carregar. The QFile closes when
  // the function returns, which flushes the bytes before the caller reads them. It truncates an
  // existing file but does not create folders, so a name such as dados/x.xml needs the folder made
  // first.
  QString Escrever(const QString& nome, const QByteArray& conteudo) {
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
  }
  // Opened without the Text flag, so CR LF pairs reach the comparisons unchanged on each platform.
  static QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // Walks the table with its own cursor and leaves it past the last row; callers must call First
  // again before reading fields.
  static QStringList Nomes(TTabela& t) {
    QStringList r;
    for (t.First(); !t.Eof(); t.Next()) r << t.AsString("nome_cliente");
    return r;
  }

  QTemporaryDir dir;
};

// A sale-header file as the original program leaves it after: base row 1;
// row 2 appended, then cancelled (its new version is row 3); row 4 appended
// then deleted; base row 5 deleted; row 6 appended. Values carry escapes.
QByteArray PacoteComHistorico(const char* quebra) {
  // The change log reads as triples of row, earlier row and kind. For example 3 2 8 makes row 3
  // the new version of row 2, while 4 0 4 followed by 4 0 2 appends row 4 and then deletes it.
  // Base row 1 has no entry and no RowState. Rows 1, 3 and 6 are the ones left standing.
  QByteArray s =
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
      "<METADATA><FIELDS>"
      "<FIELD attrname=\"numero\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"emissao\" fieldtype=\"date\"/>"
      "<FIELD attrname=\"nome_cliente\" fieldtype=\"string\" WIDTH=\"60\"/>"
      "<FIELD attrname=\"total\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
      "<FIELD attrname=\"qtd\" fieldtype=\"r8\"/>"
      "<FIELD attrname=\"cancelado\" fieldtype=\"boolean\"/>"
      "</FIELDS><PARAMS CHANGE_LOG=\"2 0 4 3 2 8 4 0 4 4 0 2 5 0 2 6 0 4\"/></METADATA>"
      "<ROWDATA>"
      "<ROW numero=\"1\" emissao=\"20240105\" nome_cliente=\"A &lt;B&gt; &amp; &apos;C&apos; "
      "&quot;D&quot;\" total=\"10.5\" qtd=\"1.25\" cancelado=\"FALSE\"/>"
      "<ROW RowState=\"5\" numero=\"2\" nome_cliente=\"SEGUNDA\" total=\"3\" cancelado=\"FALSE\"/>"
      "<ROW RowState=\"12\" numero=\"2\" nome_cliente=\"SEGUNDA\" total=\"3\" cancelado=\"TRUE\"/>"
      "<ROW RowState=\"6\" numero=\"4\" nome_cliente=\"APAGADA\"/>"
      "<ROW RowState=\"2\" numero=\"5\" nome_cliente=\"BASE APAGADA\"/>"
      "<ROW RowState=\"4\" numero=\"6\" nome_cliente=\"linha1&#013;&#010;linha2&#009;fim&#092;x\" "
      "total=\"1234.5678\"/>"
      "</ROWDATA></DATAPACKET>";
  // Puts the requested break between adjacent tags. The values are untouched because their angle
  // brackets are written as entities, and an empty break leaves the text as it was.
  s.replace("><", QByteArray(">") + quebra + "<");
  return s;
}

TEST_F(TabelaTest, LeSomenteAsVersoesCorrentesEmQualquerQuebraDeLinha) {
  for (const char* quebra : {"", "\r\n", "\n"}) {
    // The break is shown in hexadecimal (0d0a, 0a or nothing) because the raw characters would be
    // invisible in a failure message.
    SCOPED_TRACE(QByteArray(quebra).toHex().constData());
    TTabela t;
    t.Carregar(Escrever("vendas.xml", PacoteComHistorico(quebra)));
    // Six rows are in the packet and three are current: 1, the cancelled version of 2, and 6.
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(Nomes(t), (QStringList{"A <B> & 'C' \"D\"", "SEGUNDA", "linha1\r\nlinha2\tfim\\x"}));
    // Nomes left the cursor at the end of the table.
    t.First();
    EXPECT_EQ(t.Valor("emissao").toDate(), QDate(2024, 1, 5));
    // Money is held as an integer count of ten-thousandths, so 10.5 reads as 105000 and, further
    // down, 1234.5678 as 12345678.
    EXPECT_EQ(t.AsMoeda("TOTAL"), 105000);  // field names ignore case
    EXPECT_DOUBLE_EQ(t.AsFloat("qtd"), 1.25);
    EXPECT_FALSE(t.AsBoolean("cancelado"));
    t.Next();
    // Both versions of this sale carry number 2 and the same name; the cancelled flag is what
    // tells them apart.
    EXPECT_EQ(t.AsInteger("numero"), 2);
    EXPECT_TRUE(t.AsBoolean("cancelado")) << "the cancelled version replaces the old one";
    t.Next();
    EXPECT_EQ(t.AsMoeda("total"), 12345678);
    EXPECT_FALSE(t.Valor("emissao").isValid()) << "a missing attribute is null";
  }
}

TEST_F(TabelaTest, ArquivoSemRowStateELidoComoLinhasCorrentes) {
  TTabela t;
  t.Carregar(Escrever("p.xml",
                      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                      "<METADATA><FIELDS><FIELD attrname=\"Codigo\" fieldtype=\"i4\"/></FIELDS>"
                      "<PARAMS/></METADATA><ROWDATA><ROW Codigo=\"3\"/><ROW Codigo=\"9\"/>"
                      "</ROWDATA></DATAPACKET>"));
  ASSERT_EQ(t.Count(), 2);
  // Carregar leaves the cursor on the first row, so a single Next reaches the row with code 9.
  t.Next();
  EXPECT_EQ(t.AsInteger("codigo"), 9);
}

TEST_F(TabelaTest, GravaEscapesLarguraEFormatoEReleIgual) {
  const QString arquivo = ArquivoDados("vendas2.xml");
  TTabela t;
  // The file does not exist yet: AbrirTabela writes an empty table with these fields, which is why
  // it can be read on the next line without a save.
  AbrirTabela(t, arquivo, CamposVendas2());
  const QByteArray vazio = Ler(arquivo);
  EXPECT_TRUE(vazio.startsWith(
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">\r\n<METADATA>"));
  for (const TDefCampo& c : CamposVendas2())
    EXPECT_TRUE(vazio.contains("attrname=\"" + c.Nome.toUtf8() + "\"")) << c.Nome.toStdString();
  EXPECT_TRUE(vazio.contains("<ROWDATA>\r\n</ROWDATA>"));
  EXPECT_TRUE(vazio.contains("<FIELD attrname=\"valor_un\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"));

  // Holds each character the writer must escape. The line break and the tab matter most: written
  // raw inside an attribute, an XML reader would turn them into spaces, so they have to go out as
  // character references.
  const QString estranho = "O'Brien <b> & \"x\"\r\n\t\\";
  t.Append();
  t.SetValor("numero", 1);
  t.SetValor("nome_produto", "PRODUTO COM NOME DE 25 CH");  // 25 characters, width 20
  t.SetValor("cst_icms", estranho);
  t.SetValor("valor_un", 1234.56);
  // 0.1 has no exact binary form, so this checks that the text written carries enough digits to
  // give the same number back.
  t.SetValor("qtd", 0.1);
  t.Post();
  SalvarTabela(t, arquivo);

  const QByteArray texto = Ler(arquivo);
  EXPECT_FALSE(texto.contains("><")) << "every tag starts a new line";
  EXPECT_TRUE(texto.contains("O&apos;Brien &lt;b&gt; &amp; &quot;x&quot;&#013;&#010;&#009;&#092;"));
  EXPECT_TRUE(texto.contains("valor_un=\"1234.56\""));

  TTabela lida;
  lida.Carregar(arquivo);
  ASSERT_EQ(lida.Count(), 1);
  // The cut falls after the twentieth character, which is a space, and that trailing space must
  // survive the reading.
  EXPECT_EQ(lida.AsString("nome_produto"), "PRODUTO COM NOME DE ");
  EXPECT_EQ(lida.AsString("cst_icms"), estranho);
  EXPECT_EQ(lida.AsMoeda("valor_un"), 12345600);
  EXPECT_DOUBLE_EQ(lida.AsFloat("qtd"), 0.1);
}

// Control characters (a pasted text, an imported name) cannot be written in
// XML at all: the saved table must still load, without them.
TEST_F(TabelaTest, CaracteresProibidosEmXmlNaoImpedemReabrirATabela) {
  // The literals are split after each control character because a hexadecimal escape takes in all
  // the hex digits that follow: written in one piece, the E of CAFE would become part of the
  // escape. The last case has nothing but a forbidden character and must come back as empty text.
  const struct {
    QString gravado;
    QString relido;
  } casos[] = {
      {QString::fromUtf8("CAF\x01"
                         "E"),
       "CAFE"},
      {QString::fromUtf8("A\x0B"
                         "B\x0C"
                         "C\x1B"
                         "D"),
       "ABCD"},
      {QString("X") + QChar(0xFFFF) + QChar(0xFFFE) + "Y", "XY"},
      {QString::fromUtf8("\x1F"), ""},
  };
  const QString arquivo = ArquivoDados("clientes.xml");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.relido.toStdString());
    // Without this the row saved by the previous case would still be in the file and the count
    // below would be 2.
    QFile::remove(arquivo);
    TTabela t;
    AbrirTabela(t, arquivo, CamposClientes());
    t.Append();
    t.SetValor("Codigo", 1);
    t.SetValor("Nome", caso.gravado);
    // A second field in the same row shows that dropping characters from the name does not disturb
    // its neighbours.
    t.SetValor("Cidade", "SAO PAULO");
    t.Post();
    SalvarTabela(t, arquivo);

    TTabela lida;
    ASSERT_NO_THROW(lida.Carregar(arquivo));
    ASSERT_EQ(lida.Count(), 1);
    EXPECT_EQ(lida.AsString("Nome"), caso.relido);
    EXPECT_EQ(lida.AsString("Cidade"), "SAO PAULO");
  }
}

TEST_F(TabelaTest, NomeDeProdutoLongoECortadoEmTrintaCaracteres) {
  TTabela t;
  t.DefinirCampos(CamposProdutos());
  t.Append();
  // The name has 35 characters and the field holds 30, so KLMNO is lost. The check is made on the
  // table read back from the file.
  t.SetValor("Nome", QString("ABCDEFGHIJ").repeated(3) + "KLMNO");
  t.Post();
  t.Salvar(dir.filePath("p.xml"));
  TTabela lida;
  lida.Carregar(dir.filePath("p.xml"));
  EXPECT_EQ(lida.AsString("Nome"), QString("ABCDEFGHIJ").repeated(3));
}

TEST_F(TabelaTest, ValoresMonetariosExatosEArredondadosParaPar) {
  // Expected values are in ten-thousandths, and a tie goes to the even neighbour: 0.00005 is 0.5
  // units and gives 0, 0.00015 is 1.5 units and gives 2. 0.000151 is 1.51 units, no tie, and also
  // gives 2. A qlonglong is taken as already scaled, so 42 stays 42, while the double 1234.56 is
  // multiplied.
  struct Caso {
    QVariant entrada;
    qlonglong esperado;
  } casos[] = {
      {QString("0.00005"), 0},   {QString("0.00015"), 2}, {QString("0.000151"), 2},
      {QString("-2.5"), -25000}, {1234.56, 12345600},     {QString("1e2"), 1000000},
      {qlonglong(42), 42},  // the stored form passes through
  };
  TDefCampo campo{"v", TTipoCampoTabela::ftCurrency, 0};
  for (const auto& c : casos)
    EXPECT_EQ(TTabela::Converter(campo, c.entrada).toLongLong(), c.esperado)
        << c.entrada.toString().toStdString();
  // Text that is not a number has to throw; taking the readable beginning or zero would store a
  // wrong price without notice.
  EXPECT_THROW(TTabela::Converter(campo, QString("12,5x")), ETabela);
}

// A value past the range of its field is refused with the table's error,
// never stored as some other number, and the file as it was stays loaded.
TEST_F(TabelaTest, ValoresForaDaFaixaSaoRecusados) {
  const TDefCampo moeda{"v", TTipoCampoTabela::ftCurrency, 0};
  const TDefCampo inteiro{"n", TTipoCampoTabela::ftInteger, 0};
  // The scaled value must fit a signed 64-bit integer, whose maximum corresponds to
  // 922337203685477.5807; the third entry is one ten-thousandth beyond it. NaN needs its own case
  // because it compares false with both bounds, so a test for too large or too small would let it
  // pass.
  const QVariant moedasRuins[] = {QString("1e300"),
                                  QString("99999999999999999999"),
                                  QString("922337203685477.5808"),
                                  1e300,
                                  -1e19,
                                  std::numeric_limits<double>::quiet_NaN()};
  for (const QVariant& v : moedasRuins)
    EXPECT_THROW(TTabela::Converter(moeda, v), ETabela) << v.toString().toStdString();
  // 3e9 and -3e9 fit a 64-bit integer but not the 32-bit field, whose upper limit is 2147483647.
  const QVariant inteirosRuins[] = {1e300, 3e9, -3e9, std::numeric_limits<double>::infinity()};
  for (const QVariant& v : inteirosRuins)
    EXPECT_THROW(TTabela::Converter(inteiro, v), ETabela) << v.toString().toStdString();
  // The limit itself is accepted, so the upper bound is inclusive.
  EXPECT_EQ(TTabela::Converter(inteiro, 2147483647.0).toInt(), 2147483647);

  // This table already holds 12.50 when the load fails. Carregar has to read the whole packet
  // before it replaces anything, or the user would be left with an empty or half-filled table.
  TTabela t;
  t.DefinirCampos({{"total", TTipoCampoTabela::ftCurrency, 0}});
  t.Append();
  t.SetValor("total", QString("12.5"));
  t.Post();
  const QByteArray pacote =
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"total\" "
      "fieldtype=\"r8\" SUBTYPE=\"Money\"/></FIELDS></METADATA><ROWDATA>"
      "<ROW total=\"1e300\"/></ROWDATA></DATAPACKET>";
  const QString arquivo = Escrever("grande.xml", pacote);
  EXPECT_THROW(t.Carregar(arquivo), ETabela);
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.AsMoeda("total"), 125000);
  EXPECT_EQ(Ler(arquivo), pacote);
}

TEST_F(TabelaTest, CampoInexistenteGeraErroComONome) {
  TTabela t;
  t.DefinirCampos(CamposClientes());
  t.Append();
  // Caught by hand rather than with EXPECT_THROW because the message is part of the contract: it
  // must carry the field name as the caller wrote it.
  try {
    t.SetValor("cfop", "5102");
    FAIL() << "no error";
  } catch (const ETabela& e) {
    EXPECT_STREQ(e.what(), "Campo 'cfop' não encontrado");
  }
  // The refused SetValor leaves the record open, and Post still closes it. The stored row also
  // gives the predicate below a line to run on.
  t.Post();
  // The unknown field is looked up inside the predicate, so the error has to travel out through
  // Filtrar to the caller.
  EXPECT_THROW(t.Filtrar([](const TTabela& tb, int l) {
    return tb.ValorLinha(l, tb.IndiceCampo("X")).isValid();
  }),
               ETabela);
}

TEST_F(TabelaTest, GeraIdUsaOMaiorCodigoMaisUm) {
  // An empty table starts at 1 and {1, 7, 3} gives 8, because the largest code counts and not the
  // number of rows or the last one. Null codes are skipped: a null and a 2 give 3, and a lone null
  // gives 1 as if the table were empty.
  struct Caso {
    std::vector<QVariant> codigos;
    int esperado;
  } casos[] = {
      {{}, 1},
      {{1, 7, 3}, 8},  // gaps do not matter
      {{QVariant(), 2}, 3},
      {{QVariant()}, 1},  // no readable maximum
  };
  for (const auto& c : casos) {
    TTabela t;
    t.DefinirCampos(CamposProdutos());
    for (const QVariant& v : c.codigos) {
      t.Append();
      t.SetValor("Codigo", v);
      t.Post();
    }
    EXPECT_EQ(GeraId(t, "Codigo"), c.esperado);
  }
  TTabela vendas;
  vendas.DefinirCampos(CamposVendas());
  vendas.Append();
  vendas.SetValor("numero", 41);
  vendas.Post();
  // The filter hides the single sale. If GeraId looked at visible rows it would return 1 here and
  // could hand out a number already in use.
  vendas.Filtrar([](const TTabela&, int) { return false; });
  EXPECT_EQ(GeraId(vendas, "numero"), 42) << "the filter does not hide rows from GeraId";
}

TEST_F(TabelaTest, FiltroLocalizarLookupESoma) {
  TTabela t;
  t.DefinirCampos(CamposVendas2());
  // The totals are exact in binary, so the sums are too: 13.75 for all three and 11.25 for the two
  // names starting with ARROZ.
  const std::tuple<int, const char*, double> itens[] = {
      {1, "ARROZ", 10.0}, {2, "FEIJAO", 2.5}, {3, "ARROZ INTEGRAL", 1.25}};
  for (const auto& [n, nome, total] : itens) {
    t.Append();
    t.SetValor("numero", n);
    t.SetValor("nome_produto", nome);
    t.SetValor("valor_total", total);
    t.Post();
  }
  EXPECT_DOUBLE_EQ(t.Soma("valor_total"), 13.75);
  // The column index is resolved once, outside the predicate, which then reads by position for
  // each row it is given.
  const int nome = t.IndiceCampo("nome_produto");
  t.Filtrar([nome](const TTabela& tb, int l) {
    return tb.ValorLinha(l, nome).toString().startsWith("ARROZ");
  });
  EXPECT_EQ(t.Count(), 2);
  EXPECT_DOUBLE_EQ(t.Soma("valor_total"), 11.25);
  EXPECT_TRUE(t.Localizar("numero", 3));
  // RecNo counts visible rows from zero: with FEIJAO hidden, ARROZ INTEGRAL is the second one and
  // has position 1.
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_FALSE(t.Localizar("numero", 2)) << "filtered out";
  EXPECT_EQ(t.Lookup("numero", 2, "nome_produto").toString(), "FEIJAO")
      << "lookup sees the whole table";
  EXPECT_FALSE(t.Lookup("numero", 9, "nome_produto").isValid());
  // A row appended under the filter is judged by it: the cursor goes to the
  // new row when it shows, to the first row when it is hidden.
  const std::pair<int, const char*> novos[] = {{4, "ARROZ PARBOILIZADO"}, {5, "SAL"}};
  for (const auto& [n, nomeProduto] : novos) {
    t.Append();
    t.SetValor("numero", n);
    t.SetValor("nome_produto", nomeProduto);
    t.Post();
  }
  EXPECT_EQ(t.Count(), 3);
  // SAL was posted last and is hidden, so the cursor has gone back to the first visible row.
  EXPECT_EQ(t.AsInteger("numero"), 1);
  // Positions are those of the filtered view: ARROZ, ARROZ INTEGRAL and then the new ARROZ
  // PARBOILIZADO at 2.
  t.IrPara(2);
  EXPECT_EQ(t.AsInteger("numero"), 4);
  t.RemoverFiltro();
  // The hidden SAL was stored all the same; the filter affects what is seen, not what is kept.
  EXPECT_EQ(t.Count(), 5);
  t.Localizar("numero", 2);
  // Deleting number 2 leaves the cursor on the row that followed it, number 3.
  t.Delete();
  EXPECT_EQ(t.Count(), 4);
  EXPECT_EQ(t.AsInteger("numero"), 3);
}

// A search run while a record is being edited refilters the table and moves
// the cursor; saving must still change the record that was opened, never the
// row the cursor landed on.
TEST_F(TabelaTest, FiltroDuranteAEdicaoNaoDesviaAGravacao) {
  // Each case disturbs the view between Edit and Post in a different way: the edited row hidden
  // while another shows, no row visible at all, and a filter set and then removed, which brings
  // BRUNO back into view but may leave the cursor elsewhere.
  const struct {
    const char* caso;
    std::function<void(TTabela&, int)> mexer;
  } casos[] = {
      {"filtro que esconde o registro",
       [](TTabela& t, int nome) {
         t.Filtrar([nome](const TTabela& tb, int l) {
           return tb.ValorLinha(l, nome).toString() == "ANA";
         });
       }},
      {"filtro sem nenhuma linha",
       [](TTabela& t, int) { t.Filtrar([](const TTabela&, int) { return false; }); }},
      {"filtro removido em seguida",
       [](TTabela& t, int) {
         t.Filtrar([](const TTabela&, int l) { return l == 0; });
         t.RemoverFiltro();
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    TTabela t;
    t.DefinirCampos(CamposClientes());
    for (const char* nome : {"ANA", "BRUNO", "CARLA"}) {
      t.Append();
      // The row being appended still has a null code, which GeraId skips, so the codes come out as
      // 1, 2 and 3.
      t.SetValor("Codigo", GeraId(t, "Codigo"));
      t.SetValor("Nome", nome);
      t.Post();
    }
    ASSERT_TRUE(t.Localizar("Codigo", 2));
    t.Edit();
    caso.mexer(t, t.IndiceCampo("Nome"));
    t.SetValor("Nome", "BRUNO SILVA");
    t.Post();

    // The filter has to go before the comparison, or the rows it hides would be missing from the
    // list. Comparing all names in order also shows that ANA was not overwritten and no row was
    // added.
    t.RemoverFiltro();
    QStringList nomes;
    for (t.First(); !t.Eof(); t.Next()) nomes << t.AsString("Nome");
    EXPECT_EQ(nomes.join(',').toStdString(), "ANA,BRUNO SILVA,CARLA");
  }
}

TEST_F(TabelaTest, AtualizaTabelaDeProdutosAntiga) {
  const QString arquivo = ArquivoDados("produtos.xml");
  // Escrever does not create folders, and the file must land exactly where ArquivoDados points.
  QDir().mkpath(PastaDados());
  Escrever(
      "dados/produtos.xml",
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"Codigo\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"30\"/>"
      "<FIELD attrname=\"Valor\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>"
      "<ROW Codigo=\"1\" Nome=\"CAFE\" Valor=\"7.9\"/><ROW Codigo=\"2\" Nome=\"ACUCAR\"/>"
      "</ROWDATA></DATAPACKET>");
  TTabela t;
  AbrirTabela(t, arquivo, CamposProdutos());
  // Opening an existing file keeps the fields it has, even when the current definition has more.
  // Adding the missing ones is the separate step below, and it must run before code that uses
  // them.
  EXPECT_FALSE(t.TemCampo("estoque"));
  ASSERT_TRUE(AtualizarTabelaProdutos(t, arquivo));

  for (TTabela* tb : {&t}) {
    TTabela relida;
    relida.Carregar(arquivo);
    // The upgrade has to show both in the table in memory and in the file, so the same checks run
    // on each. New fields come after the old ones, which keep their order.
    for (TTabela* x : {tb, &relida}) {
      ASSERT_EQ(x->Count(), 2);
      QStringList nomes;
      for (const auto& c : x->Campos()) nomes << c.Nome;
      EXPECT_EQ(nomes, (QStringList{"Codigo", "Nome", "Valor", "EAN", "estoque", "CFOP",
                                    "CST_IBSCBS", "cClassTrib"}));
      for (x->First(); !x->Eof(); x->Next()) {
        EXPECT_EQ(x->AsString("CFOP"), "5102");
        // Stock must be a real zero and not null.
        EXPECT_EQ(x->Valor("estoque"), QVariant(0));
        EXPECT_EQ(x->AsString("EAN"), "");
        EXPECT_EQ(x->AsString("CST_IBSCBS"), "");
      }
      x->First();
      // The existing price survives the upgrade: 7.9 is 79000 ten-thousandths.
      EXPECT_EQ(x->AsMoeda("Valor"), 79000);
    }
  }
  EXPECT_FALSE(AtualizarTabelaProdutos(t, arquivo)) << "a current file is left alone";
}

TEST_F(TabelaTest, AtualizaEmitenteSemCamposDoCertificado) {
  const QString arquivo = ArquivoDados("emitente.xml");
  TDefCampos antigos = CamposEmitente();
  // The old layout is derived from the current one by removing the newer fields. A field added to
  // CamposEmitente later must be listed here too, or this old table would already have it and its
  // upgrade would go untested.
  std::erase_if(antigos, [](const TDefCampo& c) {  // the fields added since
    return QStringList{"arquivo_pfx",   "senha_pfx",      "impressora",   "porta_escpos",
                       "largura_papel", "pacote_schemas", "versao_qrcode"}
        .contains(c.Nome);
  });
  TTabela velho;
  velho.DefinirCampos(antigos);
  velho.Append();
  velho.SetValor("Nome", "LOJA");
  velho.Post();
  QDir().mkpath(PastaDados());
  SalvarTabela(velho, arquivo);

  TTabela t;
  AbrirTabela(t, arquivo, CamposEmitente());
  EXPECT_FALSE(t.TemCampo("arquivo_pfx"));
  EXPECT_TRUE(AtualizarTabelaEmitente(t, arquivo));
  EXPECT_TRUE(t.TemCampo("arquivo_pfx"));
  EXPECT_TRUE(t.TemCampo("senha_pfx"));
  EXPECT_EQ(t.AsInteger("impressora"), 0);
  // The paper width receives a working default of 80 rather than zero.
  EXPECT_EQ(t.AsInteger("largura_papel"), 80);
  EXPECT_TRUE(t.TemCampo("pacote_schemas"));
  EXPECT_EQ(t.AsString("pacote_schemas"), "") << "an older record keeps its schema package";
  EXPECT_EQ(t.AsString("versao_qrcode"), "") << "and its QR code 2.00";
  EXPECT_EQ(t.AsString("Nome"), "LOJA");
}

TEST_F(TabelaTest, QuedaNoMeioDaGravacaoDeixaOArquivoAntigoInteiro) {
  const QString arquivo = ArquivoDados("clientes.xml");
  TTabela t;
  AbrirTabela(t, arquivo, CamposClientes());
  t.Append();
  t.SetValor("Codigo", 1);
  t.SetValor("Nome", "MARIA");
  t.Post();
  SalvarTabela(t, arquivo);
  // The state that must survive the interrupted save: one row, MARIA.
  const QByteArray antes = Ler(arquivo);

  for (int i = 0; i < 200; ++i) {  // a save big enough to be cut in the middle
    t.Append();
    t.SetValor("Codigo", i + 2);
    t.SetValor("Nome", QString("CLIENTE %1").arg(i));
    t.Post();
  }
  // The statement runs in a child process, so the hook is set there alone and the later saves in
  // this process finish normally. _exit ends the child without running destructors, as a sudden
  // crash would. Exit code 9 proves that the save reached its middle; a save that never called the
  // hook would fail the test.
  EXPECT_EXIT(
      {
        balcao::detail::AoGravarMetade = [] { _exit(9); };
        t.Salvar(arquivo);
      },
      ::testing::ExitedWithCode(9), "");

  EXPECT_EQ(Ler(arquivo), antes);
  TTabela relida;
  relida.Carregar(arquivo);
  ASSERT_EQ(relida.Count(), 1);
  EXPECT_EQ(relida.AsString("Nome"), "MARIA");
  // A temporary file left by the crash does not stop the next save.
  SalvarTabela(t, arquivo);
  relida.Carregar(arquivo);
  // MARIA and the 200 clients added in memory: the table itself was not harmed by the failed save.
  EXPECT_EQ(relida.Count(), 201);
}

// A table saved again after its file was read or written here is judged
// against a table read from a copy of the file (which nothing remembers):
// rows added, changed or deleted, values that do not survive the file, both
// line-break forms, and a file another writer replaced in the meantime.
TEST_F(TabelaTest, TabelaLembradaLeDeVoltaComoOArquivo) {
  // Lists all stored rows by index, whatever the cursor or filter. Null is spelled out so that it
  // does not compare equal to an empty text, a difference the remembered rows could otherwise get
  // wrong unnoticed.
  auto linhas = [](const TTabela& t) {
    std::vector<QStringList> r;
    for (int i = 0; i < t.TotalLinhas(); ++i) {
      QStringList l;
      for (int c = 0; c < static_cast<int>(t.Campos().size()); ++c) {
        const QVariant v = t.ValorLinha(i, c);
        l << (v.isValid() ? v.toString() : QStringLiteral("<nulo>"));
      }
      r.push_back(l);
    }
    return r;
  };
  int copias = 0;
  // Each copy gets a new number and so a path not read before, which forces a real reading of the
  // bytes.
  auto daCopia = [&](const QString& arquivo) {
    const QString copia = dir.filePath(QString("copia%1.xml").arg(++copias));
    EXPECT_TRUE(QFile::copy(arquivo, copia));
    TTabela t;
    t.Carregar(copia);
    return t;
  };
  // The empty city is set on purpose: it is a value whose reading back could differ from what is
  // in memory.
  auto acrescentar = [](TTabela& t, int codigo, const QString& nome) {
    t.Append();
    t.SetValor("Codigo", codigo);
    t.SetValor("Nome", nome);
    t.SetValor("Cidade", "");
    t.Post();
  };
  // Each case starts from ANA and BETO. Appending alone, changing or deleting an old row before
  // appending, and text the file cannot hold are kept apart because rows remembered from the
  // previous file stay valid in some of them and not in others.
  const struct {
    const char* caso;
    std::function<void(TTabela&)> mudar;
    QStringList nomes;  // expected names after the change
  } casos[] = {
      {"acrescentadas",
       [&](TTabela& t) { acrescentar(t, 3, "CARLA"), acrescentar(t, 4, "DIRCE"); },
       {"ANA", "BETO", "CARLA", "DIRCE"}},
      {"nenhuma mudança", [](TTabela&) {}, {"ANA", "BETO"}},
      {"antiga alterada e nova",
       [&](TTabela& t) {
         t.First();
         t.Edit();
         t.SetValor("Nome", "ANA MARIA");
         t.Post();
         acrescentar(t, 3, "CARLA");
       },
       {"ANA MARIA", "BETO", "CARLA"}},
      {"antiga excluída e nova",
       [&](TTabela& t) {
         t.First();
         t.Delete();
         acrescentar(t, 3, "CARLA");
       },
       {"BETO", "CARLA"}},
      {"texto que o arquivo não guarda",
       [&](TTabela& t) {
         acrescentar(t, 3,
                     QString::fromUtf8("CAF\x01"
                                       "E"));
       },
       {"ANA", "BETO", "CAFE"}},
  };
  for (const bool quebras : {true, false}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(caso.caso) + (quebras ? " (com quebras)" : " (sem quebras)"));
      const QString arquivo = dir.filePath("lembrada.xml");
      QFile::remove(arquivo);
      {
        TTabela t;
        t.DefinirCampos(CamposClientes());
        acrescentar(t, 1, "ANA");
        acrescentar(t, 2, "BETO");
        t.Salvar(arquivo, quebras);
      }
      TTabela t;
      // The order matters: the load makes the file known, the change is made on that table, and
      // the save goes to the same path.
      t.Carregar(arquivo);
      caso.mudar(t);
      t.Salvar(arquivo, quebras);

      TTabela copia = daCopia(arquivo);
      TTabela lembrada;
      lembrada.Carregar(arquivo);
      // In the control character case this fails if the remembered rows keep the text as typed,
      // since the copy reads CAFE.
      EXPECT_EQ(linhas(lembrada), linhas(copia));
      QStringList nomes;
      for (copia.First(); !copia.Eof(); copia.Next()) nomes << copia.AsString("Nome");
      EXPECT_EQ(nomes, caso.nomes);
      // Written whole, the rows as they read back give the same bytes.
      const QByteArray inteiro = copia.ComoDataPacket();
      EXPECT_EQ(Ler(arquivo), quebras ? ComQuebrasDeLinha(inteiro) : inteiro);
    }
  }

  // Another writer replaces the file in place with text of the same size:
  // the rows read are the new ones.
  const QString arquivo = ArquivoDados("clientes.xml");
  TTabela t;
  AbrirTabela(t, arquivo, CamposClientes());
  acrescentar(t, 1, "ANA");
  SalvarTabela(t, arquivo);
  QByteArray outro = Ler(arquivo);
  // ANA and EVA have the same length, so the file size cannot give the change away. The write also
  // goes around Salvar, so the table engine is not told about it.
  outro.replace("ANA", "EVA");
  Escrever("dados/clientes.xml", outro);
  TTabela relida;
  relida.Carregar(arquivo);
  EXPECT_EQ(relida.Lookup("Codigo", 1, "Nome").toString(), "EVA");
}

TEST_F(TabelaTest, FalhasDeLeituraEGravacaoPreservamATabela) {
  TTabela t;
  t.DefinirCampos(CamposClientes());
  t.Append();
  t.SetValor("Nome", "JOSE");
  t.Post();
  const QByteArray ruins[] = {
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>",  // cut short
      "<?xml version=\"1.0\"?><outra/>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA>"
      "<ROWDATA><ROW a=\"x\"/></ROWDATA></DATAPACKET>",  // bad integer
  };
  // The same table goes through all the failures, so each load must leave JOSE in place for the
  // next one.
  for (const QByteArray& ruim : ruins) {
    EXPECT_THROW(t.Carregar(Escrever("ruim.xml", ruim)), ETabela) << ruim.constData();
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.AsString("Nome"), "JOSE");
  }
  // Unlike AbrirTabela, Carregar does not create a missing file, and Salvar below does not create
  // missing folders.
  EXPECT_THROW(t.Carregar(dir.filePath("nao-existe.xml")), ETabela);
  EXPECT_THROW(t.Salvar(dir.filePath("sem/pasta/x.xml")), ETabela);
  EXPECT_THROW(FormatXMLFile(Escrever("quebrado.xml", "<a><b></a>")), ETabela);
  // A file that cannot be parsed must be left byte for byte as it was, not emptied or partly
  // rewritten.
  EXPECT_EQ(Ler(dir.filePath("quebrado.xml")), "<a><b></a>");
}

TEST(TextoTest, RotinasDeTexto) {
  EXPECT_EQ(SemAcentos(QString::fromUtf8("AÇÃO São João ñ Ü")),
            QString::fromUtf8("ACAO Sao Joao ñ U"));
  EXPECT_EQ(SemAcentos(QString::fromUtf8("áäàãâÁÄÀÃÂéëèêÉËÈÊíïìîÍÏÌÎóöòõôÓÖÒÕÔúüùûÚÜÙÛçÇ")),
            "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
  EXPECT_EQ(RetirarCaracteres("06.157.250/0001-16", "./-"), "06157250000116");
  // Removing ab from aabb leaves ab, which is found again and removed, giving empty text. When the
  // new text contains the old one, as in a to aa, the replacement must not be searched again or
  // the loop would never end; abab becomes aabaab. An empty search text changes nothing.
  struct {
    const char *texto, *velho, *novo, *esperado;
  } casos[] = {
      {"1.234.567,89", ".", "", "1234567,89"},
      {"aabb", "ab", "", ""},  // searched again from the start after each removal
      {"R$ 1,00", "R$", "", " 1,00"},
      {"x", "", "", "x"},
      {"abab", "a", "aa", "aabaab"},
  };
  for (const auto& c : casos) EXPECT_EQ(StrTran(c.texto, c.velho, c.novo), c.esperado) << c.texto;
}

TEST_F(TabelaTest, SegredosFicamCifradosEVoltamIguais) {
  const QString cifrado = ProtegerSegredo("CSC-123456");
  EXPECT_TRUE(SegredoProtegido(cifrado));
  EXPECT_FALSE(cifrado.contains("123456"));
  EXPECT_NE(ProtegerSegredo("CSC-123456"), cifrado) << "a fresh nonce every time";
  EXPECT_EQ(AbrirSegredo(cifrado), "CSC-123456");
  // Text that was never protected comes back as it is, so records holding plain values remain
  // readable.
  EXPECT_EQ(AbrirSegredo("valor-antigo"), "valor-antigo");
  EXPECT_EQ(ProtegerSegredo(""), "");

  struct stat st {};
  // The key file was created by the calls above. Its mode must allow reading and writing by the
  // owner and nothing to anyone else.
  ASSERT_EQ(::stat(QFile::encodeName(ArquivoChaveSegredos()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(ArquivoChaveSegredos().startsWith(dir.path()));

  QString adulterado = cifrado;
  // Chooses a letter different from the one already there, so the text is sure to change. The
  // altered secret must raise an error rather than open as some other text.
  adulterado[adulterado.size() - 3] = adulterado[adulterado.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_THROW(AbrirSegredo(adulterado), ESegredo);
  // With the original key gone the secret cannot be opened, and the caller must get an error
  // rather than garbage or the encrypted text itself.
  QFile::remove(ArquivoChaveSegredos());  // another user's key
  EXPECT_THROW(AbrirSegredo(cifrado), ESegredo);
}

}  // namespace
