/*
 * Edits the products of dados/produtos.xml on top of TFrmCadastro, which brings the groups, the
 * code and name fields and Tabela. The constructor builds the inputs with key filters and length
 * limits, and ConferirCampos judges the finished entries. GravarCampos and CarregarCampos mirror
 * each other between the inputs and the current record, so a field added to one normally belongs
 * in the other, in LimparCampos and in the column list. Prices are in cents on screen and in
 * ten-thousandths in the table.
 */
#include "app/FrmCadastroProdutos.h"

#include <QFormLayout>

#include "app/Conferencia.h"
#include "app/Controles.h"
#include "app/tabelas/ListasFiscais.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {
// Starts with nothing selected, which GravarCampos stores as empty text. The width follows the 40
// characters set here and not the longest item, so long descriptions do not stretch the form.
QComboBox* Lista(const QStringList& itens) {
  auto* c = new QComboBox;
  c->addItems(itens);
  c->setCurrentIndex(-1);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(40);
  return c;
}
// nomeObjeto names the widget and campo the table column whose size limits the typing; they can
// differ, as in codigo_ean and EAN.
QLineEdit* Campo(const char* nomeObjeto, const char* campo) {
  auto* e = new QLineEdit;
  e->setObjectName(nomeObjeto);
  RegraDeTexto(e, true, CaractereDeTexto);
  LimitarAoCampo(e, CamposProdutos(), campo);
  return e;
}
bool Digito(QChar c) {
  return c.isDigit();
}
}  // namespace

TFrmCadastroProdutos::TFrmCadastroProdutos(QWidget* pai)
    : TFrmCadastro("Controle de Produtos", "Dados do Produto", "Dados Fiscais", pai) {
  setObjectName("FrmCadastroProdutos");
  UN = new QComboBox;
  // The four units are suggestions: another one can be typed, within the size of the UN column.
  UN->setEditable(true);
  UN->addItems({"UN", "PC", "LT", "CX"});
  RegraDeTexto(UN->lineEdit(), true, CaractereDeTexto);
  LimitarAoCampo(UN->lineEdit(), CamposProdutos(), "UN");
  LimitarAoCampo(nome, CamposProdutos(), "Nome");
  txtValor = new TEditMoeda;
  txtValor->setObjectName("txtValor");
  txtValor->setAccessibleName("VALOR");
  estoque = new QLineEdit;
  estoque->setObjectName("estoque");
  estoque->setMaxLength(10);  // the largest stock the integer field holds has 10 digits
  estoque->setAlignment(Qt::AlignRight);
  FiltrarTeclas(estoque, Digito);
  NCM = Campo("NCM", "NCM");
  FiltrarTeclas(NCM, Digito);
  CEST = Campo("CEST", "CEST");
  FiltrarTeclas(CEST, Digito);
  // Has no digit filter, unlike the codes around it; its content is judged by ProblemaGTIN in
  // ConferirCampos.
  codigo_ean = Campo("codigo_ean", "EAN");
  codigo_cfop = Campo("codigo_cfop", "CFOP");
  FiltrarTeclas(codigo_cfop, Digito);
  ComboBox1 = Lista(ListaOrigem());
  CST_ICMS = Lista(ListaCstIcms());
  CST_PIS = Lista(ListaCstPisCofins());
  CST_COFINS = Lista(ListaCstPisCofins());
  CST_IPI = Lista(ListaCstIpi());
  CST_IBSCBS = Campo("CST_IBSCBS", "CST_IBSCBS");
  FiltrarTeclas(CST_IBSCBS, Digito);
  cClassTrib = Campo("cClassTrib", "cClassTrib");
  FiltrarTeclas(cClassTrib, Digito);

  // The inputs were created without a parent; adding them to these layouts hands them to the group
  // boxes, which then own them.
  auto* f1 = new QFormLayout(grupo1);
  f1->addRow("Codigo", codigo);
  f1->addRow("Descrição do Produto", nome);
  f1->addRow("UN.  DE MEDIDA", UN);
  f1->addRow("VALOR", txtValor);
  f1->addRow("ESTOQUE", estoque);
  auto* f2 = new QFormLayout(grupo2);
  f2->addRow("Código NCM", NCM);
  f2->addRow("Código CEST", CEST);
  f2->addRow("Código EAN", codigo_ean);
  f2->addRow("Código CFOP", codigo_cfop);
  f2->addRow("Origem", ComboBox1);
  f2->addRow("CST ICMS", CST_ICMS);
  f2->addRow("CST PIS", CST_PIS);
  f2->addRow("CST COFINS", CST_COFINS);
  f2->addRow("CST IPI", CST_IPI);
  f2->addRow("CST IBS/CBS", CST_IBSCBS);
  f2->addRow("cClassTrib IBS/CBS", cClassTrib);
  AlinharRotulos({f1, f2});
  // These are display widths, not input limits: CFOP gets room for 6 characters although
  // ConferirCampos checks it against 4 digits.
  const std::pair<QWidget*, int> larguras[] = {
      {codigo, 10}, {UN, 6},          {txtValor, 16},   {estoque, 10},   {NCM, 12},
      {CEST, 12},   {codigo_ean, 16}, {codigo_cfop, 6}, {CST_IBSCBS, 5}, {cClassTrib, 8}};
  for (const auto& [campo, n] : larguras) LarguraEmCaracteres(campo, n);
  // Each pair is the column's name in the table, which must match CamposProdutos, and the heading
  // shown for it.
  DefinirColunas({{"Codigo", "Codigo"},
                  {"Nome", "Descrição do Produto"},
                  {"UN", "UN.  DE MEDIDA"},
                  {"Valor", "VALOR"},
                  {"NCM", "Código NCM"},
                  {"CFOP", "Código CFOP"},
                  {"CEST", "Código CEST"},
                  {"estoque", "ESTOQUE"},
                  {"CST_ICMS", "CST ICMS"},
                  {"CST_PIS", "CST PIS"},
                  {"CST_COFINS", "CST COFINS"},
                  {"CST_IPI", "CST IPI"},
                  {"CST_IBSCBS", "CST IBS/CBS"},
                  {"cClassTrib", "cClassTrib IBS/CBS"},
                  {"EAN", "Código EAN"}});
  // Must come after all the inputs exist, since it writes to them. Called from this constructor,
  // it runs this class's version and leaves the form ready for a new product.
  LimparCampos();
  FecharComEsc(this);
}

TDefCampos TFrmCadastroProdutos::CamposTabela() const {
  return CamposProdutos();
}
QString TFrmCadastroProdutos::ArquivoTabela() const {
  return ArquivoDados("produtos.xml");
}
void TFrmCadastroProdutos::AposAbrir() {
  AtualizarTabelaProdutos(Tabela, ArquivoTabela());
}

// Each check yields an empty text when the entry is good and otherwise the problem to report; the
// result of Confirmar decides whether the entries pass.
bool TFrmCadastroProdutos::ConferirCampos() {
  TConferencia c;
  c.Campo(nome, "Descrição do Produto", ProblemaObrigatorio(nome->text()));
  c.Campo(UN, "UN.  DE MEDIDA", ProblemaObrigatorio(UN->currentText()));
  // The smallest price accepted is one cent, so the zero that LimparCampos puts here has to be
  // replaced before a new product passes.
  c.Campo(txtValor, "VALOR",
          txtValor->Centavos() > 0 ? QString() : QString::fromUtf8("deve ser maior que zero."));
  c.Campo(estoque, "ESTOQUE", ProblemaQuantidade(estoque->text()));
  c.Campo(NCM, "Código NCM", ProblemaNCM(NCM->text()));
  // The number is the count of digits: 7 here, 4 for CFOP, 3 for CST IBS/CBS and 6 for cClassTrib.
  // The last two match the lengths of the defaults set in LimparCampos.
  c.Campo(CEST, "Código CEST", ProblemaDigitos(CEST->text(), 7, false));
  c.Campo(codigo_ean, "Código EAN", ProblemaGTIN(codigo_ean->text()));
  c.Campo(codigo_cfop, "Código CFOP", ProblemaDigitos(codigo_cfop->text(), 4, true));
  c.Campo(CST_IBSCBS, "CST IBS/CBS", ProblemaDigitos(CST_IBSCBS->text(), 3, false));
  c.Campo(cClassTrib, "cClassTrib IBS/CBS", ProblemaDigitos(cClassTrib->text(), 6, false));
  return c.Confirmar(this);
}

// Only sets values in the current record; putting the table in an editing state and posting are
// left to the caller.
void TFrmCadastroProdutos::GravarCampos() {
  Tabela.SetValor("Codigo", codigo->text().trimmed());
  // The name is stored without accents, so it can come back from CarregarCampos different from
  // what was typed.
  Tabela.SetValor("Nome", SemAcentos(nome->text()).trimmed());
  Tabela.SetValor("UN", UN->currentText().trimmed());
  // A price of 12,34 is 1234 cents and is stored as 123400.
  Tabela.SetValor("Valor", QVariant(txtValor->Centavos() * 100));  // ten-thousandths
  // toInt gives 0 for text it cannot convert, so the entry has to be checked by ConferirCampos
  // beforehand.
  Tabela.SetValor("estoque", estoque->text().trimmed().toInt());
  Tabela.SetValor("NCM", NCM->text().trimmed());
  Tabela.SetValor("CEST", CEST->text().trimmed());
  Tabela.SetValor("CST_ICMS", CST_ICMS->currentText().trimmed());
  Tabela.SetValor("CST_PIS", CST_PIS->currentText().trimmed());
  Tabela.SetValor("CST_COFINS", CST_COFINS->currentText().trimmed());
  Tabela.SetValor("CST_IPI", CST_IPI->currentText().trimmed());
  Tabela.SetValor("EAN", codigo_ean->text().trimmed());
  Tabela.SetValor("CFOP", codigo_cfop->text().trimmed());
  Tabela.SetValor("CST_IBSCBS", CST_IBSCBS->text().trimmed());
  Tabela.SetValor("cClassTrib", cClassTrib->text().trimmed());
}

// The price is rounded to the nearest cent: 123456 in the table gives (123456 + 50) / 100 = 1235,
// shown as 12,35, and saving the record then writes 123500.
void TFrmCadastroProdutos::CarregarCampos() {
  codigo->setText(Tabela.AsString("Codigo"));
  nome->setText(Tabela.AsString("Nome"));
  // As the box is editable, a stored unit that is not among the four suggestions still appears as
  // text.
  UN->setCurrentText(Tabela.AsString("UN"));
  // Prices are entered in cents: one stored with more decimals is shown rounded.
  txtValor->SetCentavos((Tabela.AsMoeda("Valor") + 50) / 100);
  estoque->setText(Tabela.AsString("estoque"));
  NCM->setText(Tabela.AsString("NCM"));
  CEST->setText(Tabela.AsString("CEST"));
  codigo_ean->setText(Tabela.AsString("EAN"));
  codigo_cfop->setText(Tabela.AsString("CFOP"));
  CST_IBSCBS->setText(Tabela.AsString("CST_IBSCBS"));
  cClassTrib->setText(Tabela.AsString("cClassTrib"));
  const std::pair<QComboBox*, const char*> listas[] = {{CST_ICMS, "CST_ICMS"},
                                                       {CST_PIS, "CST_PIS"},
                                                       {CST_COFINS, "CST_COFINS"},
                                                       {CST_IPI, "CST_IPI"}};
  // The stored text must equal a whole item, including case; otherwise findText gives -1 and the
  // list shows no selection. Changing the wording of an item therefore separates it from the
  // records already saved.
  for (const auto& [lista, campo] : listas)
    lista->setCurrentIndex(lista->findText(Tabela.AsString(campo)));
}

// Sets the starting values of a new product: no fiscal code chosen, the first unit, and zero for
// price and stock.
void TFrmCadastroProdutos::LimparCampos() {
  for (QLineEdit* e : {codigo, nome, NCM, CEST, codigo_ean, codigo_cfop}) e->clear();
  for (QComboBox* c : {ComboBox1, CST_ICMS, CST_PIS, CST_COFINS, CST_IPI}) c->setCurrentIndex(-1);
  UN->setCurrentIndex(0);
  txtValor->SetCentavos(0);
  estoque->setText("0");
  // A new product is fully taxed by IBS and CBS until told otherwise.
  CST_IBSCBS->setText("000");
  cClassTrib->setText("000001");
}

}  // namespace balcao::app
