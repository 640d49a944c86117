#include "app/tabelas/TabelasLocais.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

#include "app/tabelas/TravaPrograma.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {
using T = TTipoCampoTabela;

TDefCampo Txt(const char* nome, int tamanho) {
  return {QString::fromUtf8(nome), T::ftString, tamanho};
}
TDefCampo Int(const char* nome) {
  return {QString::fromUtf8(nome), T::ftInteger, 0};
}
TDefCampo Din(const char* nome) {
  return {QString::fromUtf8(nome), T::ftCurrency, 0};
}
TDefCampo Flt(const char* nome) {
  return {QString::fromUtf8(nome), T::ftFloat, 0};
}
TDefCampo Dat(const char* nome) {
  return {QString::fromUtf8(nome), T::ftDate, 0};
}
TDefCampo Boo(const char* nome) {
  return {QString::fromUtf8(nome), T::ftBoolean, 0};
}

// Rebuilds the table with the missing fields of `novos` appended, every old
// row getting `padroes` (same order) in them, and replaces the file.
bool AcrescentarCampos(TTabela& tabela, const QString& arquivo, const TDefCampos& novos,
                       const QVariantList& padroes) {
  TDefCampos campos = tabela.Campos();
  std::vector<std::pair<QString, QVariant>> acrescentados;
  for (size_t i = 0; i < novos.size(); ++i) {
    if (tabela.TemCampo(novos[i].Nome)) continue;
    campos.push_back(novos[i]);
    acrescentados.emplace_back(novos[i].Nome, padroes.value(static_cast<int>(i)));
  }
  if (acrescentados.empty()) return false;

  TTabela nova;
  nova.DefinirCampos(campos);
  tabela.RemoverFiltro();
  for (tabela.First(); !tabela.Eof(); tabela.Next()) {
    nova.Append();
    for (const TDefCampo& c : tabela.Campos()) nova.SetValor(c.Nome, tabela.Valor(c.Nome));
    for (const auto& [nome, valor] : acrescentados) nova.SetValor(nome, valor);
    nova.Post();
  }
  // Replaced in one step: the old file stays whole until the new one is in place.
  SalvarTabela(nova, arquivo);
  tabela.Carregar(arquivo);
  return true;
}
}  // namespace

QString PastaPrograma() {
  if (const char* home = std::getenv("BALCAO_HOME"); home && *home)
    return QDir(QString::fromLocal8Bit(home)).absolutePath();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return QString::fromStdString(exe.parent_path().string());
  return QDir::currentPath();
}

QString PastaDados() {
  return PastaPrograma() + "/dados";
}

QString ArquivoDados(const QString& nome) {
  return PastaDados() + '/' + nome;
}

TDefCampos CamposProdutos() {
  return {Int("Codigo"),        Txt("Nome", 30),      Txt("UN", 3),           Din("Valor"),
          Txt("NCM", 10),       Txt("CFOP", 4),       Txt("CEST", 10),        Int("estoque"),
          Txt("CST_ICMS", 140), Txt("CST_PIS", 140),  Txt("CST_COFINS", 140), Txt("CST_IPI", 140),
          Txt("EAN", 13),       Txt("CST_IBSCBS", 3), Txt("cClassTrib", 6)};
}

TDefCampos CamposClientes() {
  return {Int("Codigo"),          Txt("Nome", 30),   Txt("Telefone", 15), Txt("Celular", 15),
          Int("Pessoa"),          Txt("CPF", 25),    Txt("RG", 15),       Txt("Endereco", 70),
          Txt("Complemento", 30), Txt("Numero", 10), Txt("Bairro", 60),   Txt("Cidade", 100),
          Txt("Estado", 2)};
}

namespace {
// The receipt printer chosen on the emitter screen: 0 the system printer, 1
// an ESC/POS printer at porta_escpos; the paper width in millimetres.
TDefCampos CamposImpressora() {
  return {Int("impressora"), Txt("porta_escpos", 255), Int("largura_papel")};
}
}  // namespace

TDefCampos CamposEmitente() {
  TDefCampos campos = {
      Txt("Nome", 30),          Txt("cnpj", 20),    Txt("ie", 20),         Txt("telefone", 15),
      Txt("celular", 15),       Txt("email", 100),  Txt("endereco", 100),  Txt("cep", 10),
      Txt("complemento", 40),   Txt("numero", 10),  Txt("bairro", 60),     Txt("estado", 2),
      Txt("codigo_cidade", 20), Txt("cidade", 140), Int("ambiente"),       Int("regime"),
      Txt("certificado", 140),  Txt("id_csc", 10),  Txt("token_csc", 140), Txt("arquivo_pfx", 255),
      Txt("senha_pfx", 140)};
  for (TDefCampo& c : CamposImpressora()) campos.push_back(std::move(c));
  campos.push_back(Txt("pacote_schemas", 40));
  campos.push_back(Txt("versao_qrcode", 4));
  // IBS/CBS rates in percent ("0.9"); empty: the rates of the test year.
  for (const char* nome : {"aliq_cbs", "aliq_ibs_uf", "aliq_ibs_mun"})
    campos.push_back(Txt(nome, 10));
  return campos;
}

TDefCampos CamposVendas() {
  return {Int("numero"),         Dat("emissao"),          Int("tipovenda"),
          Int("codigo_cliente"), Txt("nome_cliente", 60), Txt("cpf_cliente", 18),
          Din("subtotal"),       Din("desconto"),         Din("acrescimo"),
          Din("total"),          Din("dinheiro"),         Din("cheque"),
          Din("cartao"),         Din("outros"),           Boo("cancelado"),
          Int("numeroCfe"),      Txt("chaveCfe", 60),     Txt("nomeArquivo", 120),
          Txt("protocolo", 20)};
}

TDefCampos CamposVendas2() {
  return {Int("numero"),        Int("codigo_produto"), Txt("nome_produto", 20),
          Txt("un", 3),         Din("valor_un"),       Flt("qtd"),
          Din("valor_total"),   Txt("cfop", 4),        Txt("ncm", 10),
          Txt("cst_icms", 140), Txt("cst_pis", 140),   Txt("cst_cofins", 140),
          Txt("cst_ipi", 140)};
}

TDefCampos CamposNcm() {
  return {Txt("NCM", 10),       Txt("EX", 3),          Txt("TIPO", 2),
          Txt("DESCRICAO", 45), Din("ALIQ_NACIONAL"),  Din("ALIQ_IMPORTADA"),
          Din("ALIQ_ESTADUAL"), Din("ALIQ_MUNICIPAL"), Dat("INICIO_VIGENCIA"),
          Dat("FIM_VIGENCIA"),  Txt("CHAVE", 30),      Txt("VERSAO", 20),
          Txt("FONTE", 40),     Txt("UF", 2)};
}

void AbrirTabela(TTabela& tabela, const QString& arquivo, const TDefCampos& campos) {
  const bool nova = !tabela.TemCampos();
  if (nova) tabela.DefinirCampos(campos);
  if (!QFileInfo::exists(arquivo)) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    TTabela vazia;
    vazia.DefinirCampos(tabela.Campos());
    SalvarTabela(vazia, arquivo, !arquivo.endsWith("ncm.xml", Qt::CaseInsensitive));
  }
  try {
    tabela.Carregar(arquivo);
  } catch (...) {
    // A table that never held the file's rows stays closed: saving it would
    // replace an unreadable file, and everything still in it, by an empty one.
    if (nova) tabela.Fechar();
    throw;
  }
}

void SalvarTabela(const TTabela& tabela, const QString& arquivo, bool formatar) {
  // One durable write of the text in its final form (writing it plain and
  // then formatting the file would pay for two).
  ComPastaLivre([&] { tabela.Salvar(arquivo, formatar); });
}

bool AtualizarTabelaProdutos(TTabela& tabela, const QString& arquivo) {
  bool mudou = false;
  if (!tabela.TemCampo("cfop"))
    mudou = AcrescentarCampos(tabela, arquivo, {Txt("EAN", 13), Int("estoque"), Txt("CFOP", 4)},
                              {QVariant(), 0, QStringLiteral("5102")});
  // Empty IBS/CBS codes: the sale takes the fully taxed ones.
  return AcrescentarCampos(tabela, arquivo, {Txt("CST_IBSCBS", 3), Txt("cClassTrib", 6)},
                           {QVariant(), QVariant()}) ||
         mudou;
}

bool AtualizarTabelaEmitente(TTabela& tabela, const QString& arquivo) {
  TDefCampos campos = {Txt("arquivo_pfx", 255), Txt("senha_pfx", 140)};
  for (TDefCampo& c : CamposImpressora()) campos.push_back(std::move(c));
  // A record older than the package setting keeps validating with the
  // package it always had.
  campos.push_back(Txt("pacote_schemas", 40));
  campos.push_back(Txt("versao_qrcode", 4));
  return AcrescentarCampos(tabela, arquivo, campos,
                           {QVariant(), QVariant(), 0, QVariant(), 80, QVariant(), QVariant()});
}

}  // namespace balcao::app
