#include "app/FrmCadastroProdutos.h"

#include <QFormLayout>
#include <QLocale>
#include <cmath>
#include <stdexcept>

#include "app/Controles.h"
#include "app/tabelas/ListasFiscais.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {
QComboBox* Lista(const QStringList& itens) {
  auto* c = new QComboBox;
  c->addItems(itens);
  c->setCurrentIndex(-1);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(40);
  return c;
}
QLineEdit* Campo(const char* nomeObjeto, bool maiusculas) {
  auto* e = new QLineEdit;
  e->setObjectName(nomeObjeto);
  if (maiusculas) Maiusculas(e);
  return e;
}
}  // namespace

QString NumeroDaTela(const QString& texto) {
  const QLocale loc;
  QString t = StrTran(texto, loc.currencySymbol(), "");
  t = StrTran(t, loc.groupSeparator(), "");
  t = t.trimmed().replace(loc.decimalPoint(), ".");
  bool ok = false;
  t.toDouble(&ok);
  if (!ok)
    throw std::runtime_error(
        QString::fromUtf8("'%1' não é um valor numérico válido").arg(texto).toStdString());
  return t;
}

TFrmCadastroProdutos::TFrmCadastroProdutos(QWidget* pai)
    : TFrmCadastro("Controle de Produtos", "Dados do Produto", "Dados Fiscais", pai) {
  setObjectName("FrmCadastroProdutos");
  UN = new QComboBox;
  UN->setEditable(true);
  UN->addItems({"UN", "PC", "LT", "CX"});
  UN->lineEdit()->setMaxLength(3);
  txtValor = Campo("txtValor", false);
  txtValor->setAlignment(Qt::AlignRight);
  FiltrarTeclas(txtValor, [](QChar c) { return c.isDigit(); });
  AoSoltarTecla(txtValor, [this] { AjustarValor(); });
  estoque = Campo("estoque", false);
  NCM = Campo("NCM", true);
  CEST = Campo("CEST", true);
  codigo_ean = Campo("codigo_ean", true);
  codigo_cfop = Campo("codigo_cfop", false);
  codigo_cfop->setMaxLength(4);
  ComboBox1 = Lista(ListaOrigem());
  CST_ICMS = Lista(ListaCstIcms());
  CST_PIS = Lista(ListaCstPisCofins());
  CST_COFINS = Lista(ListaCstPisCofins());
  CST_IPI = Lista(ListaCstIpi());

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
  AlinharRotulos({f1, f2});
  const std::pair<QWidget*, int> larguras[] = {{codigo, 10},     {UN, 6},         {txtValor, 16},
                                               {estoque, 10},    {NCM, 12},       {CEST, 12},
                                               {codigo_ean, 16}, {codigo_cfop, 6}};
  for (const auto& [campo, n] : larguras) LarguraEmCaracteres(campo, n);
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

void TFrmCadastroProdutos::AjustarValor() {
  if (txtValor->text().isEmpty()) return;
  const QLocale loc;
  QString t = txtValor->text();
  for (const QString& s : {loc.currencySymbol(), loc.groupSeparator(), loc.decimalPoint(),
                           QString(" "), QString(QChar(0xA0))})
    t = StrTran(t, s, "");
  bool ok = false;
  const qlonglong centavos = t.toLongLong(&ok);
  const double valor = ok ? centavos / 100.0 : 0.0;
  txtValor->setText(loc.toString(valor, 'f', 2));
  txtValor->setCursorPosition(txtValor->text().size());
}

void TFrmCadastroProdutos::GravarCampos() {
  Tabela.SetValor("Codigo", codigo->text().trimmed());
  Tabela.SetValor("Nome", SemAcentos(nome->text()).trimmed());
  Tabela.SetValor("UN", UN->currentText().trimmed());
  Tabela.SetValor("Valor", NumeroDaTela(txtValor->text()));
  Tabela.SetValor("estoque",
                  static_cast<int>(std::nearbyint(NumeroDaTela(estoque->text()).toDouble())));
  Tabela.SetValor("NCM", NCM->text().trimmed());
  Tabela.SetValor("CEST", CEST->text().trimmed());
  Tabela.SetValor("CST_ICMS", CST_ICMS->currentText().trimmed());
  Tabela.SetValor("CST_PIS", CST_PIS->currentText().trimmed());
  Tabela.SetValor("CST_COFINS", CST_COFINS->currentText().trimmed());
  Tabela.SetValor("CST_IPI", CST_IPI->currentText().trimmed());
  Tabela.SetValor("EAN", codigo_ean->text().trimmed());
  Tabela.SetValor("CFOP", codigo_cfop->text().trimmed());
}

void TFrmCadastroProdutos::CarregarCampos() {
  codigo->setText(Tabela.AsString("Codigo"));
  nome->setText(Tabela.AsString("Nome"));
  UN->setCurrentText(Tabela.AsString("UN"));
  txtValor->setText(
      QLocale().toString(Tabela.AsFloat("Valor"), 'f', 2).remove(QLocale().groupSeparator()));
  estoque->setText(Tabela.AsString("estoque"));
  NCM->setText(Tabela.AsString("NCM"));
  CEST->setText(Tabela.AsString("CEST"));
  codigo_ean->setText(Tabela.AsString("EAN"));
  codigo_cfop->setText(Tabela.AsString("CFOP"));
  const std::pair<QComboBox*, const char*> listas[] = {{CST_ICMS, "CST_ICMS"},
                                                       {CST_PIS, "CST_PIS"},
                                                       {CST_COFINS, "CST_COFINS"},
                                                       {CST_IPI, "CST_IPI"}};
  for (const auto& [lista, campo] : listas)
    lista->setCurrentIndex(lista->findText(Tabela.AsString(campo)));
}

void TFrmCadastroProdutos::LimparCampos() {
  for (QLineEdit* e : {codigo, nome, NCM, CEST, codigo_ean, codigo_cfop}) e->clear();
  for (QComboBox* c : {ComboBox1, CST_ICMS, CST_PIS, CST_COFINS, CST_IPI}) c->setCurrentIndex(-1);
  UN->setCurrentIndex(0);
  txtValor->setText("0");
  estoque->setText("0");
}

}  // namespace balcao::app
