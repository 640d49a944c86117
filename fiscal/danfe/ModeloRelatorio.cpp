/*
 * Turns a receipt template into a flat list of printable items in two phases. Parsing reads the
 * XML into a tree of nodes, rejecting unknown or misplaced elements as it goes, and leaves field
 * names and formats unchecked until there is data. Preparation walks that tree recursively: bands
 * loop over table rows, their contents become items, and bracketed expressions are replaced by
 * formatted field values. The table being walked and its row are shared state that decides what a
 * field reads, so nested bands save and restore them. Errors in both phases carry the template
 * line of the element at fault.
 */
#include "fiscal/danfe/ModeloRelatorio.h"

#include <QXmlStreamReader>
#include <map>
#include <set>
#include <variant>

#include "fiscal/danfe/NFeFRClass.h"
#include "fiscal/danfe/TabelaRelatorio.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

// One element of the template tree. A parent owns its children through unique_ptr, so a raw
// pointer to a node stays valid while the vector holding it grows; the parser's stack relies on
// that.
struct NoModelo {
  std::string Tag;
  std::map<std::string, std::string> Atributos;
  std::string Texto;  // texto and coluna
  std::vector<std::unique_ptr<NoModelo>> Filhos;
  int Linha = 0;

  // The default applies only when the attribute is absent: one written as alinhar="" comes back
  // empty, which Estilo then rejects as unknown.
  std::string Atributo(const std::string& nome, const std::string& padrao = {}) const {
    const auto it = Atributos.find(nome);
    return it == Atributos.end() ? padrao : it->second;
  }
};

namespace {

// Serves both as the list of known elements and as the nesting rule. Leaf elements need their
// empty entry, or the parser would reject them as unknown.
const std::map<std::string, std::set<std::string>>& FilhosPermitidos() {
  static const std::map<std::string, std::set<std::string>> m = {
      {"relatorio", {"banda"}},
      {"banda", {"cabecalho", "texto", "colunas", "linha", "espaco", "imagem", "qrcode", "banda"}},
      {"cabecalho", {"texto", "colunas", "linha", "espaco"}},
      {"colunas", {"coluna"}},
      {"texto", {}},
      {"coluna", {}},
      {"linha", {}},
      {"espaco", {}},
      {"imagem", {}},
      {"qrcode", {}},
  };
  return m;
}

// Being noreturn lets value-returning functions end on a call to it without a return statement.
[[noreturn]] void Erro(int linha, const std::string& motivo) {
  throw EModeloRelatorio("linha " + std::to_string(linha) + ": " + motivo);
}

// An absent and an empty attribute both give the default. A value that does not convert is
// reported with the element's line instead of the converter's own exception.
double Numero(const NoModelo& no, const std::string& nome, double padrao) {
  const std::string v = no.Atributo(nome);
  if (v.empty()) return padrao;
  try {
    return StringToFloat(v);
  } catch (const std::exception&) {
    Erro(no.Linha, "valor inválido em " + nome + "=\"" + v + "\"");
  }
}

// Unknown words for alignment or size stop the preparation rather than falling back to the
// default, whereas for negrito anything but "sim" means not bold.
EstiloTexto Estilo(const NoModelo& no) {
  EstiloTexto e;
  const std::string a = no.Atributo("alinhar", "esquerda");
  if (a == "centro")
    e.Alinhar = TAlinhamento::Centro;
  else if (a == "direita")
    e.Alinhar = TAlinhamento::Direita;
  else if (a != "esquerda")
    Erro(no.Linha, "alinhamento desconhecido: " + a);
  e.Negrito = no.Atributo("negrito") == "sim";
  const std::string t = no.Atributo("tamanho", "normal");
  if (t == "grande")
    e.Tamanho = TTamanhoTexto::Grande;
  else if (t == "pequeno")
    e.Tamanho = TTamanhoTexto::Pequeno;
  else if (t != "normal")
    Erro(no.Linha, "tamanho desconhecido: " + t);
  return e;
}

// The preparation of one template against one set of data.
class Preparacao {
 public:
  // Both references are kept, not copied, so the data and the output must outlive this object.
  Preparacao(const FonteDadosRelatorio& dados, RelatorioPreparado& saida)
      : FDados(dados), FSaida(saida) {}

  // Without tabela the contents print once and fields keep reading the enclosing band's row. With
  // it, an empty table prints nothing at all, its heading included.
  void Banda(const NoModelo& banda) {
    if (!Imprime(banda)) return;
    const std::string tabela = banda.Atributo("tabela");
    if (tabela.empty()) {
      Conteudo(banda);
      return;
    }
    const TabelaRelatorio& t = Tabela(tabela, banda.Linha);
    if (t.Count() == 0) return;
    // The loop below counts in the member itself, so a nested band must put it back. If the outer
    // band is at row 2 and an inner one walks 3 rows, FLinha would be left at 3 and the outer loop
    // would go on to 4, skipping a row.
    const std::string anterior = FTabelaAtual;
    const int linhaAnterior = FLinha;
    FTabelaAtual = tabela;
    for (const auto& f : banda.Filhos)
      if (f->Tag == "cabecalho") Conteudo(*f);
    for (FLinha = 0; FLinha < t.Count(); ++FLinha) Conteudo(banda);
    FTabelaAtual = anterior;
    FLinha = linhaAnterior;
  }

 private:
  const TabelaRelatorio& Tabela(const std::string& nome, int linha) const {
    const TabelaRelatorio* t = FDados.Tabela(nome);
    if (t == nullptr) Erro(linha, "tabela desconhecida: " + nome);
    return *t;
  }

  // Row of a table read by a field: the current row of the band that walks
  // it, else the first.
  int LinhaDe(const std::string& tabela) const { return tabela == FTabelaAtual ? FLinha : 0; }

  // Splits "Tabela.Campo" at the first dot and returns the value, with the field's definition in
  // `def`, which is not null on return. A missing table, field or dot throws with the given line.
  ValorRelatorio Campo(const std::string& ref, int linha, const CampoRelatorio** def) const {
    const auto ponto = ref.find('.');
    if (ponto == std::string::npos) Erro(linha, "campo sem tabela: " + ref);
    const std::string tabela = ref.substr(0, ponto), campo = ref.substr(ponto + 1);
    const TabelaRelatorio& t = Tabela(tabela, linha);
    *def = t.Campo(campo);
    if (*def == nullptr) Erro(linha, "campo desconhecido: " + ref);
    return t.Valor(LinhaDe(tabela), campo);
  }

  // Text made only of whitespace counts as not filled, and so does a number or date equal to zero.
  bool Preenchido(const std::string& ref, int linha) const {
    const CampoRelatorio* def = nullptr;
    const ValorRelatorio v = Campo(ref, linha, &def);
    if (const auto* s = std::get_if<std::string>(&v)) return !Trim(*s).empty();
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
    return std::get<double>(v) != 0;
  }

  // Both conditions must pass: the element's own quando, then the data's rule for its name, which
  // defaults to printing.
  bool Imprime(const NoModelo& no) const {
    const std::string quando = no.Atributo("quando");
    if (!quando.empty()) {
      // "A|B" prints when any of the fields is filled; "!A" when A is not.
      const bool negado = quando[0] == '!';
      // The "!" negates the whole list: "!T.A|T.B" prints only when both are unfilled. Once one
      // field is found filled the remaining names are not looked up, so a wrong name after it goes
      // unreported.
      bool algum = false;
      for (const std::string& ref : Split('|', negado ? quando.substr(1) : quando))
        algum = algum || Preenchido(Trim(ref), no.Linha);
      if (algum == negado) return false;
    }
    const std::string nome = no.Atributo("nome");
    return nome.empty() || FDados.Visivel(nome, true);
  }

  std::string Formatar(const std::string& expr, int linha) const {
    // Rows count from 0 internally, so the first one prints as number 1.
    if (expr == "#") return Poem_Zeros(FLinha + 1, 3);
    const auto doisPontos = expr.find(':');
    const std::string ref = expr.substr(0, doisPontos);
    const std::string formato = doisPontos == std::string::npos ? "" : expr.substr(doisPontos + 1);
    const CampoRelatorio* def = nullptr;
    const ValorRelatorio v = Campo(ref, linha, &def);
    // Text fields return before the format is looked at, so a format on them has no effect.
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    const double d = std::holds_alternative<double>(v)
                         ? std::get<double>(v)
                         : static_cast<double>(std::get<std::int64_t>(v));
    std::string f = formato;
    // With no format given, the field's declared type picks one.
    if (f.empty()) {
      f = def->Tipo == TTipoCampoRelatorio::DataHora ? "datahora"
          : def->Tipo == TTipoCampoRelatorio::Real   ? "dinheiro"
                                                     : "inteiro";
    }
    if (f == "dinheiro") return FormatarDinheiro(d);
    if (f == "percentual") return FormatarComMascara(d, "0.00", ',', '.');
    // The cast drops the fraction without rounding: 2.9 prints as 2.
    if (f == "inteiro") return std::to_string(static_cast<long long>(d));
    // Zero stands for no date and prints as nothing.
    if (f == "datahora") return d == 0 ? "" : FormatDateTimeBr(d, "dd/mm/yyyy hh:nn:ss");
    if (f == "data") return d == 0 ? "" : FormatDateTimeBr(d, "dd/mm/yyyy");
    Erro(linha, "formato desconhecido: " + f);
  }

  // Copies literal text and replaces each bracketed expression. In "Total: [T.V]!" the bracket
  // opens at 7 and closes at 11, so "T.V" is formatted and scanning resumes at 12. Inserted values
  // are not scanned again, so brackets inside the data stay literal.
  std::string Substituir(const std::string& modelo, int linha) const {
    std::string r;
    std::size_t i = 0;
    while (i < modelo.size()) {
      const auto abre = modelo.find('[', i);
      if (abre == std::string::npos) {
        r += modelo.substr(i);
        break;
      }
      const auto fecha = modelo.find(']', abre);
      if (fecha == std::string::npos) Erro(linha, "\"[\" sem \"]\"");
      r += modelo.substr(i, abre - i);
      r += Formatar(modelo.substr(abre + 1, fecha - abre - 1), linha);
      i = fecha + 1;
    }
    return r;
  }

  // Appends the printable children in template order, calling Banda for nested bands, which calls
  // back here for each of their rows.
  void Conteudo(const NoModelo& pai) {
    for (const auto& f : pai.Filhos) {
      const NoModelo& no = *f;
      // Banda prints headings ahead of the rows; handling them here would repeat them on each row.
      if (no.Tag == "cabecalho") continue;
      if (no.Tag == "banda") {
        Banda(no);
        continue;
      }
      if (!Imprime(no)) continue;
      ItemPreparado item;
      if (no.Tag == "texto") {
        item.Tipo = TTipoItem::Texto;
        item.Estilo = Estilo(no);
        item.Texto = Substituir(no.Texto, no.Linha);
        // A field value ending in line breaks would otherwise add blank lines below the text.
        while (!item.Texto.empty() && (item.Texto.back() == '\n' || item.Texto.back() == '\r'))
          item.Texto.pop_back();
        // A text whose fields are all empty takes no space on the receipt unless the template asks
        // for it with vazio="sim".
        if (Trim(item.Texto).empty() && no.Atributo("vazio") != "sim") continue;
      } else if (no.Tag == "colunas") {
        item.Tipo = TTipoItem::Colunas;
        item.Estilo = Estilo(no);
        for (const auto& c : no.Filhos) {
          // A hidden column is left out of the row entirely; the row itself is still added even if
          // no column remains.
          if (!Imprime(*c)) continue;
          ColunaPreparada col;
          col.Texto = Substituir(c->Texto, c->Linha);
          col.Peso = Numero(*c, "peso", 1);
          // Only the alignment is taken from the column; bold and size come from the enclosing
          // colunas.
          col.Alinhar = Estilo(*c).Alinhar;
          item.Colunas.push_back(std::move(col));
        }
      } else if (no.Tag == "linha") {
        item.Tipo = TTipoItem::Linha;
      } else if (no.Tag == "espaco") {
        item.Tipo = TTipoItem::Espaco;
      } else if (no.Tag == "imagem") {
        item.Tipo = TTipoItem::Imagem;
        const CampoRelatorio* def = nullptr;
        const ValorRelatorio v = Campo(no.Atributo("campo"), no.Linha, &def);
        const auto* bytes = std::get_if<std::string>(&v);
        // A numeric field or empty bytes means no picture, and the item is dropped without an
        // error.
        if (bytes == nullptr || bytes->empty()) continue;
        item.Imagem = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()),
                                       static_cast<int>(bytes->size()));
        if (item.Imagem.isNull()) continue;  // not a picture Qt reads: no logo
        item.AlturaMM = Numero(no, "altura", 15);
      } else if (no.Tag == "qrcode") {
        const std::string texto = FDados.TextoQRCode();
        if (texto.empty()) {
          // Never an empty square: say why there is no QR code.
          item.Tipo = TTipoItem::Texto;
          item.Estilo.Alinhar = TAlinhamento::Centro;
          item.Estilo.Negrito = true;
          item.Texto = "QR CODE AUSENTE NO DOCUMENTO\nCONSULTE PELA CHAVE DE ACESSO";
        } else {
          // The side is 30 mm when lado is absent, and lado="20" comes out as 25.
          item.Tipo = TTipoItem::QRCode;
          item.TextoQR = texto;
          item.QR = CodificarQRCode(texto);
          // The manual's minimum is 25 mm including the quiet zone.
          item.LadoMM = std::max(25.0, Numero(no, "lado", 30));
        }
      }
      FSaida.Itens.push_back(std::move(item));
    }
  }

  const FonteDadosRelatorio& FDados;
  RelatorioPreparado& FSaida;
  std::string FTabelaAtual;
  int FLinha = 0;
};

}  // namespace

// These are defined here because destroying the unique_ptr needs the complete NoModelo, which the
// header only declares.
ModeloRelatorio::ModeloRelatorio() = default;
ModeloRelatorio::~ModeloRelatorio() = default;
ModeloRelatorio::ModeloRelatorio(ModeloRelatorio&&) noexcept = default;
ModeloRelatorio& ModeloRelatorio::operator=(ModeloRelatorio&&) noexcept = default;

// Keeps the chain of open elements in `pilha`, whose last entry is the parent of whatever comes
// next.
ModeloRelatorio ModeloRelatorio::Ler(const std::string& texto) {
  // The byte array shares the caller's buffer without copying; the text outlives the reader, which
  // is local.
  QXmlStreamReader xml(QByteArray::fromRawData(texto.data(), static_cast<qsizetype>(texto.size())));
  ModeloRelatorio modelo;
  std::vector<NoModelo*> pilha;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    const int linha = static_cast<int>(xml.lineNumber());
    if (token == QXmlStreamReader::StartElement) {
      auto no = std::make_unique<NoModelo>();
      no->Tag = xml.name().toString().toStdString();
      no->Linha = linha;
      for (const auto& a : xml.attributes())
        no->Atributos[a.name().toString().toStdString()] = a.value().toString().toStdString();
      const auto permitidos = FilhosPermitidos().find(no->Tag);
      if (permitidos == FilhosPermitidos().end())
        Erro(linha, "elemento desconhecido <" + no->Tag + ">");
      if (pilha.empty()) {
        if (no->Tag != "relatorio") Erro(linha, "o modelo deve começar por <relatorio>");
        modelo.FRaiz = std::move(no);
        pilha.push_back(modelo.FRaiz.get());
      } else {
        NoModelo* pai = pilha.back();
        if (FilhosPermitidos().at(pai->Tag).count(no->Tag) == 0)
          Erro(linha, "<" + no->Tag + "> não pode estar dentro de <" + pai->Tag + ">");
        pai->Filhos.push_back(std::move(no));
        pilha.push_back(pai->Filhos.back().get());
      }
    } else if (token == QXmlStreamReader::EndElement) {
      pilha.pop_back();
    } else if (token == QXmlStreamReader::Characters && !pilha.empty()) {
      NoModelo* no = pilha.back();
      if (no->Tag == "texto" || no->Tag == "coluna") {
        // Appended, because the reader may deliver one element's text in several pieces, for
        // instance around a comment.
        no->Texto += xml.text().toString().toStdString();
      } else if (!xml.isWhitespace()) {
        Erro(linha, "texto fora de <texto> ou <coluna>");
      }
    }
  }
  // A malformed document ends the loop just as a complete one does, so only this check tells them
  // apart.
  if (xml.hasError()) Erro(static_cast<int>(xml.lineNumber()), xml.errorString().toStdString());
  if (!modelo.FRaiz) throw EModeloRelatorio("modelo vazio");
  // Texts keep their inner line breaks but not the template's indentation.
  std::vector<NoModelo*> todos = {modelo.FRaiz.get()};
  while (!todos.empty()) {
    NoModelo* no = todos.back();
    todos.pop_back();
    // Trimming happens before substitution, so spaces that come from field values are kept.
    no->Texto = Trim(no->Texto);
    for (auto& f : no->Filhos) todos.push_back(f.get());
  }
  return modelo;
}

RelatorioPreparado ModeloRelatorio::Preparar(const FonteDadosRelatorio& dados) const {
  RelatorioPreparado r;
  // The root is null in a default-constructed or moved-from template.
  if (!FRaiz) throw EModeloRelatorio("modelo vazio");
  // Each setting absent from the root keeps the value RelatorioPreparado starts with.
  r.Fonte = FRaiz->Atributo("fonte", r.Fonte);
  r.TamanhoFonte = Numero(*FRaiz, "tamanho", r.TamanhoFonte);
  r.MargemMM = Numero(*FRaiz, "margem", r.MargemMM);
  Preparacao p(dados, r);
  for (const auto& banda : FRaiz->Filhos) p.Banda(*banda);
  return r;
}

// There is one more line than there are breaks, so an empty text gives one empty line. A mixed
// pair counts as a single break, but two equal characters count as two: "a\r\nb\n\nc" gives "a",
// "b", "" and "c".
std::vector<std::string> LinhasDoTexto(const std::string& texto) {
  std::vector<std::string> linhas(1);
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\r' || c == '\n') {
      const char seguinte = i + 1 < texto.size() ? texto[i + 1] : '\0';
      if ((c == '\r' && seguinte == '\n') || (c == '\n' && seguinte == '\r')) ++i;
      linhas.emplace_back();
    } else {
      linhas.back() += c;
    }
  }
  return linhas;
}

}  // namespace balcao
