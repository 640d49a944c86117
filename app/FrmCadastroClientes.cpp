/*
 * Supplies the client fields, their checks and their mapping to clientes.xml for the shared
 * registration screen. The base class decides when each override runs: CarregarCampos when a row
 * is opened, ConferirCampos and then GravarCampos on saving, LimparCampos before a new record and
 * after an old one is finished with. Two entries drive others: `pessoa` switches captions and mask
 * between CPF and CNPJ, and `estado` refills the list of cities. Loading and clearing therefore
 * set these two before the entries that depend on them.
 */
#include "app/FrmCadastroClientes.h"

#include <QFormLayout>

#include "app/Conferencia.h"
#include "app/Controles.h"
#include "app/Entradas.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {
const QString kUfPadrao = QStringLiteral("RS");

// Takes the length limit from the table definition, so a field widened there widens its entry too.
QLineEdit* Campo(const char* nomeObjeto, const char* campo, bool maiusculas = true) {
  auto* e = new QLineEdit;
  e->setObjectName(nomeObjeto);
  RegraDeTexto(e, maiusculas, CaractereDeTexto);
  LimitarAoCampo(e, CamposClientes(), campo);
  return e;
}
}  // namespace

TFrmCadastroClientes::TFrmCadastroClientes(QWidget* pai)
    : TFrmCadastro("Controle de Clientes", "Dados do Cliente", "Dados do Endereço", pai) {
  setObjectName("FrmCadastroClientes");
  telefone = new QLineEdit;
  // A masked QLineEdit returns its separators from text() even with nothing typed, "()-" for this
  // one, which is why the checks and GravarCampos do not use text() directly.
  telefone->setInputMask("(99)9999-9999;_");
  celular = new QLineEdit;
  celular->setInputMask("(99)99999-9999;_");
  pessoa = new QComboBox;
  pessoa->addItems({"Física", "Juridica"});
  lblCpf = new QLabel("CPF");
  cpf = new QLineEdit;
  cpf->setObjectName("cpf");
  lblRg = new QLabel("RG");
  rg = Campo("rg", "RG", false);
  endereco = Campo("endereco", "Endereco");
  numero = Campo("numero", "Numero");
  complemento = Campo("complemento", "Complemento");
  bairro = Campo("bairro", "Bairro");
  // The base class creates `nome` without knowing the table's fields, so its limit is set here.
  LimitarAoCampo(nome, CamposClientes(), "Nome");
  estado = new QComboBox;
  estado->setEditable(true);
  estado->addItems(Estados());
  RegraDeTexto(estado->lineEdit(), true, CaractereDeTexto);
  LimitarAoCampo(estado->lineEdit(), CamposClientes(), "Estado");
  cidade = new QComboBox;
  cidade->setEditable(true);
  // Without this, pressing Enter on a typed city would add it to the list.
  cidade->setInsertPolicy(QComboBox::NoInsert);
  RegraDeTexto(cidade->lineEdit(), true, CaractereDeTexto);
  LimitarAoCampo(cidade->lineEdit(), CamposClientes(), "Cidade");

  auto* f1 = new QFormLayout(grupo1);
  f1->addRow("Codigo", codigo);
  f1->addRow("Nome / Razão Social", nome);
  f1->addRow("Telefone", telefone);
  f1->addRow("Celular", celular);
  f1->addRow("Pessoa", pessoa);
  f1->addRow(lblCpf, cpf);
  f1->addRow(lblRg, rg);
  auto* f2 = new QFormLayout(grupo2);
  f2->addRow("Endereço", endereco);
  f2->addRow("Número", numero);
  f2->addRow("Complemento", complemento);
  f2->addRow("Bairro", bairro);
  f2->addRow("Estado", estado);
  f2->addRow("Cidade", cidade);
  AlinharRotulos({f1, f2});
  const std::pair<QWidget*, int> larguras[] = {{codigo, 10}, {telefone, 16}, {celular, 16},
                                               {pessoa, 12}, {cpf, 22},      {rg, 20},
                                               {numero, 12}, {estado, 6}};
  for (const auto& [campo, n] : larguras) LarguraEmCaracteres(campo, n);

  DefinirColunas({{"Codigo", "Codigo"},
                  {"Nome", "Nome / Razão Social"},
                  {"Telefone", "Telefone"},
                  {"Celular", "Celular"},
                  {"CPF", "CPF / CNPJ"},
                  {"RG", "RG / Inscrição Estadual"},
                  {"Endereco", "Endereço"},
                  {"Complemento", "Complemento"},
                  {"Numero", "Número"},
                  {"Bairro", "Bairro"},
                  {"Cidade", "Cidade"},
                  {"Estado", "Estado"}});
  // The table stores the index of `pessoa`; handing the item texts to the model in the same order
  // lets 0 read as "Física" and 1 as "Juridica".
  QStringList pessoas;
  for (int i = 0; i < pessoa->count(); ++i) pessoas << pessoa->itemText(i);
  Modelo().DefinirColuna("Pessoa", "Pessoa", pessoas);

  connect(pessoa, &QComboBox::currentIndexChanged, this, [this] { AjustarPessoa(); });
  // An editable combo box emits this while the state is being typed as well as when one is picked.
  connect(estado, &QComboBox::currentTextChanged, this,
          [this](const QString& uf) { PreencherCidades(cidade, uf); });
  // Virtual dispatch inside this constructor reaches this class's own version. It comes last
  // because it touches every entry created above.
  LimparCampos();
}

void TFrmCadastroClientes::AjustarPessoa() {
  const bool juridica = pessoa->currentIndex() == 1;
  lblCpf->setText(juridica ? "CNPJ" : "CPF");
  lblRg->setText(juridica ? "Inscrição Estadual" : "RG");
  cpf->setInputMask(juridica ? kMascaraCNPJ : "999.999.999-99;_");
}

TDefCampos TFrmCadastroClientes::CamposTabela() const {
  return CamposClientes();
}
QString TFrmCadastroClientes::ArquivoTabela() const {
  return ArquivoDados("clientes.xml");
}

bool TFrmCadastroClientes::ConferirCampos() {
  const bool juridica = pessoa->currentIndex() == 1;
  TConferencia c;
  c.Campo(nome, "Nome / Razão Social", ProblemaObrigatorio(nome->text()));
  c.Campo(telefone, "Telefone", ProblemaMascara(telefone));
  c.Campo(celular, "Celular", ProblemaMascara(celular));
  // The caption is taken from the label, so a message names CPF or CNPJ just as the screen shows
  // it.
  c.Campo(cpf, lblCpf->text(), ProblemaCpfCnpj(TextoMascarado(cpf), juridica, false));
  c.Campo(estado, "Estado", ProblemaUF(estado->currentText()));
  // Only a company's entry holds a state registration, whose rule depends on the state; a person's
  // RG is stored unchecked.
  if (juridica) c.Campo(rg, lblRg->text(), ProblemaIE(rg->text(), estado->currentText(), false));
  return c.Confirmar(this);
}

// Runs between ConferirCampos and Post, while the table is in insert or edit state. Only the name
// has its accents removed.
void TFrmCadastroClientes::GravarCampos() {
  Tabela.SetValor("Codigo", codigo->text().trimmed());
  Tabela.SetValor("Nome", SemAcentos(nome->text()).trimmed());
  Tabela.SetValor("Telefone", TextoMascarado(telefone).trimmed());
  Tabela.SetValor("Celular", TextoMascarado(celular));
  Tabela.SetValor("Pessoa", pessoa->currentIndex());
  Tabela.SetValor("CPF", TextoMascarado(cpf));
  Tabela.SetValor("RG", rg->text());
  Tabela.SetValor("Endereco", endereco->text());
  Tabela.SetValor("Complemento", complemento->text());
  Tabela.SetValor("Numero", numero->text());
  Tabela.SetValor("Bairro", bairro->text());
  Tabela.SetValor("Estado", estado->currentText());
  Tabela.SetValor("Cidade", cidade->currentText());
}

void TFrmCadastroClientes::CarregarCampos() {
  codigo->setText(Tabela.AsString("Codigo"));
  nome->setText(Tabela.AsString("Nome"));
  telefone->setText(Tabela.AsString("Telefone"));
  celular->setText(Tabela.AsString("Celular"));
  // Any stored value other than 1 is shown as "Física".
  pessoa->setCurrentIndex(Tabela.AsInteger("Pessoa") == 1 ? 1 : 0);
  // The mask must be in place before the number: the 14 digits of a CNPJ do not fit the 11
  // positions of the CPF mask.
  AjustarPessoa();
  cpf->setText(Tabela.AsString("CPF"));
  rg->setText(Tabela.AsString("RG"));
  endereco->setText(Tabela.AsString("Endereco"));
  complemento->setText(Tabela.AsString("Complemento"));
  numero->setText(Tabela.AsString("Numero"));
  bairro->setText(Tabela.AsString("Bairro"));
  // A change of state refills `cidade`, so the city has to be set after it.
  estado->setCurrentText(Tabela.AsString("Estado"));
  cidade->setCurrentText(Tabela.AsString("Cidade"));
}

void TFrmCadastroClientes::LimparCampos() {
  for (QLineEdit* e :
       {codigo, nome, telefone, celular, cpf, rg, endereco, numero, complemento, bairro})
    e->clear();
  pessoa->setCurrentIndex(0);
  // Called directly because an index that is already 0 emits no change signal. The list of cities
  // below is filled directly for the same reason.
  AjustarPessoa();
  estado->setCurrentText(kUfPadrao);
  PreencherCidades(cidade, kUfPadrao);
  // Leaves the list filled but no city chosen, so a new client does not silently get the first
  // one.
  cidade->setCurrentIndex(-1);
  cidade->setEditText("");
}

}  // namespace balcao::app
