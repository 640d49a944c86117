/*
 * Loads the IBPT tax table from a file, a stream, a list of lines or a download, looks up rates by
 * code and exports the rows. Every source passes through GuardarTexto, which decodes the bytes and
 * keeps the lines in FLinhas, and PopularItens, which turns them into Itens and builds FIndice
 * over it. Lookups and exports read Itens and throw while it is empty, so a table has to be opened
 * first. Reloading clears the rows and the index together.
 */
#include "ibpt/IBPTax.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"

namespace balcao {

namespace {

// A row with any other number of columns is reported and left out, and a header with another
// number rejects the whole text.
constexpr int kCampos = 13;
const char* const kTabelaNaoAberta = "Tabela de itens ainda não foi aberta!";

// Trims a view without copying; every byte up to the space counts as blank, control characters
// included.
std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The separator keeps the two parts apart: "12" with "3" and "1" with "23" would otherwise give
// the same key. Both sides are trimmed, here for building and for searching alike, so padding in
// the table does not hide a row.
std::string Chave(std::string_view ncm, std::string_view ex) {
  std::string k(Aparar(ncm));
  k += '\x1f';
  k += Aparar(ex);
  return k;
}

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char, which accented bytes
           // become where char is signed.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The held text broken into lines at LF (a CR before it dropped); the empty
// piece after a final line break is not a line.
std::vector<std::string> QuebrarLinhas(const std::string& texto) {
  // Blank lines in the middle are kept, so an index into the result still matches the position in
  // the text: "a\r\n\r\nb\n" gives "a", "" and "b".
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::size_t tam = fim - inicio;
    if (tam > 0 && texto[inicio + tam - 1] == '\r') --tam;
    linhas.emplace_back(texto, inicio, tam);
    inicio = fim + 1;
  }
  return linhas;
}

// The first line of an IBPT table names its 13 columns, starting with
// "codigo;ex;tipo;descricao".
bool CabecalhoIBPT(const std::string& linha) {
  std::vector<std::string> campos;
  QuebrarLinha(linha, campos);
  // The count is checked first, which also makes campos[0] to campos[3] valid below. The names
  // after the fourth are not compared.
  if (campos.size() != kCampos) return false;
  const char* const esperados[] = {"codigo", "ex", "tipo", "descricao"};
  for (int i = 0; i < 4; ++i) {
    if (!IguaisSemCaixa(Trim(campos[i]), esperados[i])) return false;
  }
  return true;
}

// Descriptions are UTF-8 here; the escaping routine takes 8-bit text.
std::string EscaparXml(const std::string& texto) {
  return ParseText(UTF8ToCP1252(texto), false);
}

std::string Numero(int n) {
  return std::to_string(n);
}

std::string Taxa(double v) {
  return FloatToString(v, '.');
}

}  // namespace

// ---- index -----------------------------------------------------------------

TIndiceIBPT::TIndiceIBPT(const TIBPTaxRegistros& registros) : FRegistros(&registros) {
  // The index keeps a pointer to the table and row positions, not copies, so the table must
  // outlive it and the index must be rebuilt when rows change.
  FPorChave.reserve(registros.Count());
  for (std::size_t i = 0; i < registros.Count(); ++i) {
    // try_emplace leaves an existing key alone, so of several rows with the same code and
    // exception the first one is indexed, whatever its kind.
    FPorChave.try_emplace(Chave(registros[i].NCM, registros[i].Excecao), i);
  }
}

const TIBPTaxRegistro* TIndiceIBPT::Procurar(std::string_view ncm, std::string_view ex) const {
  // A default-built index has no table behind it and finds nothing.
  if (!FRegistros) return nullptr;
  auto it = FPorChave.find(Chave(ncm, ex));
  return it == FPorChave.end() ? nullptr : &(*FRegistros)[it->second];
}

// Works in whole numbers so that no binary fraction disturbs the cents. For 1.50 at 1.00 % the
// product is 15000 × 10000 = 150000000, which gives q = 1 with half a divisor left; q is odd, so
// it becomes 2, or 0.02. For 0.50 at 1.00 % q is 0, already even, and the result stays 0.
Currency ValorAproximadoTributos(Currency valor, Currency aliquota) {
  // valor × aliquota / 100 in ten-thousandths is valor.raw × aliquota.raw /
  // 10^6; in hundredths (two decimals) it is that product / 10^8.
  const __int128 produto = static_cast<__int128>(valor.Raw()) * aliquota.Raw();
  // The product is held in 128 bits because two raw amounts multiplied can pass the 64-bit range.
  const __int128 divisor = 100000000;
  __int128 q = produto / divisor;
  __int128 r = produto % divisor;
  if (r < 0) r = -r;
  // The direction comes from the product, not from q, because q is 0 and has no sign for amounts
  // under one cent.
  if (2 * r > divisor || (2 * r == divisor && (q % 2 != 0))) q += produto < 0 ? -1 : 1;
  // Back from hundredths to the ten-thousandths Currency holds.
  return Currency::FromRaw(static_cast<std::int64_t>(q * 100));
}

std::string DecodificarTabelaIBPT(std::string bytes) {
  // The mark has to go first, or it would stick to "codigo" and the header check would fail.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  // Text that is not valid UTF-8 is taken as code page 1252. Plain ASCII passes as UTF-8
  // unchanged.
  if (EhUTF8Valido(bytes)) return bytes;
  return CP1252ToUTF8(bytes);
}

// Fills the placeholders of an address model; the token is percent-encoded, while uf goes in as
// given. With uf "SP" and token "a b", "tabela?uf={UF}" becomes "tabela?uf=SP&token=a%20b".
std::string MontarURLTabelaIBPT(const std::string& modelo, const std::string& uf,
                                const std::string& token) {
  std::string url = modelo;
  for (std::size_t p = url.find("{UF}"); p != std::string::npos; p = url.find("{UF}", p)) {
    url.replace(p, 4, uf);
    // Skipping what was just inserted keeps a value that itself contains the placeholder from
    // being replaced without end.
    p += uf.size();
  }
  const std::string tok = CodificarURL(token);
  bool usado = false;
  for (std::size_t p = url.find("{TOKEN}"); p != std::string::npos; p = url.find("{TOKEN}", p)) {
    url.replace(p, 7, tok);
    p += tok.size();
    usado = true;
  }
  // A model without {TOKEN} gets the token as a query parameter, joined by "&" if a query has
  // already begun; an empty token adds nothing.
  if (!usado && !token.empty()) {
    url += (url.find('?') == std::string::npos ? "?" : "&");
    url += "token=" + tok;
  }
  return url;
}

// ---- reading -----------------------------------------------------------------

void TIBPTax::GuardarTexto(std::string bytes) {
  FLinhas = QuebrarLinhas(DecodificarTabelaIBPT(std::move(bytes)));
}

// A file name wins over what is held. With a blank name, lines already held are neither fetched
// nor parsed again, and the result just tells whether rows are loaded; with no lines held the
// table is downloaded.
bool TIBPTax::AbrirTabela(const std::string& AFileName) {
  if (!Trim(AFileName).empty()) {
    std::ifstream arquivo(AFileName, std::ios::binary);
    // The regular-file test is needed beside the stream state, since on some systems a directory
    // opens as a stream without error.
    if (!std::filesystem::is_regular_file(AFileName) || !arquivo) {
      throw EIBPTax("Arquivo informado \"" + AFileName + "\" não encontrando!");
    }
    GuardarTexto(std::string(std::istreambuf_iterator<char>(arquivo), {}));
    PopularItens();
  } else if (FLinhas.empty()) {
    if (Trim(URLDownload).empty()) {
      throw EIBPTax("URL para download da tabela IBPT não foi informada!");
    }
    DownloadTabela();
  }
  return Itens.Count() > 0;
}

bool TIBPTax::AbrirTabela(std::istream& AConteudoArquivo) {
  GuardarTexto(std::string(std::istreambuf_iterator<char>(AConteudoArquivo), {}));
  return PopularItens() > 0;
}

bool TIBPTax::AbrirTabela(const std::vector<std::string>* AConteudoArquivo) {
  if (!AConteudoArquivo) throw EIBPTax("TStringList não pode ser vazio!");
  std::string texto;
  // The lines are joined again so that a list goes through the same decoding and splitting as a
  // file.
  for (const std::string& l : *AConteudoArquivo) texto += l + "\n";
  GuardarTexto(std::move(texto));
  return PopularItens() > 0;
}

bool TIBPTax::DownloadTabela() {
  if (Trim(URLDownload).empty()) {
    throw EIBPTax("URL do arquivo .csv não foi informado em \"URLDownload!\"");
  }
  // Works on a copy of the HTTP settings, so the token joins the masked texts for this request
  // without piling up in the object's own list.
  THTTPCliente http = *this;
  http.Segredos.push_back(Token);
  // A failed request throws before GuardarTexto runs, so the lines and rows held so far remain.
  GuardarTexto(http.HTTPGet(URLDownload));
  PopularItens();
  // True means that the answer had the table's header; the number of rows is not looked at.
  return true;
}

// Rebuilds Itens from FLinhas and returns the number of rows. With no lines it throws before
// touching anything; after that the old table is cleared, so a rejected header leaves it empty.
// Bad rows do not stop the import: each goes to OnErroImportacao, if set, and is skipped.
int TIBPTax::PopularItens() {
  if (FLinhas.empty()) throw EIBPTax("Arquivo de itens não foi baixado!");
  FVersaoArquivo.clear();
  FFonte.clear();
  FChaveArquivo.clear();
  FVigenciaInicio = 0;
  FVigenciaFim = 0;
  Itens.Clear();
  // Dropped along with the rows, because its positions refer to the table just emptied.
  FIndice = TIndiceIBPT();

  // A text that does not start with the IBPT's header is some other file
  // (a spreadsheet picked by mistake, an error page from the download host).
  if (!CabecalhoIBPT(FLinhas[0])) {
    throw EIBPTax(
        "O arquivo não é uma tabela IBPT: a primeira linha deve ser o cabeçalho "
        "\"codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
        "vigenciainicio;vigenciafim;chave;versao;fonte\".");
  }

  std::vector<std::string> campos;
  if (FLinhas.size() > 1) {
    QuebrarLinha(FLinhas[1], campos);
    // Validity, key, version and source are taken from the first data row alone. If that row has
    // the wrong number of columns they stay blank or zero, even when later rows are good.
    if (campos.size() == kCampos) {
      FVigenciaInicio = StringToDateTimeDef(campos[8], 0, "DD/MM/YYYY");
      FVigenciaFim = StringToDateTimeDef(campos[9], 0, "DD/MM/YYYY");
      FChaveArquivo = campos[10];
      FVersaoArquivo = campos[11];
      FFonte = campos[12];
    }
  }

  auto reportar = [this](const std::string& linha, const std::string& erro) {
    if (OnErroImportacao) OnErroImportacao(linha, erro);
  };
  char msg[160];
  for (std::size_t n = 1; n < FLinhas.size(); ++n) {
    const std::string& linha = FLinhas[n];
    // A blank line (often the last one) is no row at all.
    if (Aparar(linha).empty()) continue;
    QuebrarLinha(linha, campos);
    // The size test guards campos[2]. This check comes before the column count, so a short row
    // without a kind is reported as blank rather than as having the wrong number of columns.
    if (campos.size() < 3 || Trim(campos[2]).empty()) {
      std::snprintf(msg, sizeof msg, "Linha %d: Registro inválido, registro em branco!",
                    static_cast<int>(n));
      reportar(linha, msg);
      continue;
    }
    if (campos.size() != kCampos) {
      std::snprintf(msg, sizeof msg,
                    "Linha %d: Registro inválido, quantidade de colunas \"%d\" diferente do "
                    "esperado \"%d\"!",
                    static_cast<int>(n), static_cast<int>(campos.size()), kCampos);
      reportar(linha, msg);
      continue;
    }
    // Only a whole kind 0, 1 or 2 makes a row; anything else is reported and
    // the row left out (a half-filled row would look up as rate 0).
    const auto tipo = LerInteiro(Trim(campos[2]));
    if (!tipo || *tipo < 0 || *tipo > 2) {
      // Built as a string because the quoted field can be of any length, unlike the numbers put
      // into msg.
      std::string erro = "Linha " + std::to_string(n + 1) + ": \"";
      erro.append(Trim(campos[2])).append("\" não é um tipo de tabela válido");
      reportar(linha, erro);
      continue;
    }
    // The row is created only after every check has passed, so a rejected line leaves no empty
    // entry behind.
    TIBPTaxRegistro& r = Itens.New();
    r.NCM = campos[0];
    r.Excecao = campos[1];
    r.Tabela = static_cast<TIBPTaxTabela>(*tipo);
    r.Descricao = campos[3];
    r.FederalNacional = StringToFloatDef(campos[4], 0);
    r.FederalImportado = StringToFloatDef(campos[5], 0);
    r.Estadual = StringToFloatDef(campos[6], 0);
    r.Municipal = StringToFloatDef(campos[7], 0);
  }
  // Built once the last row is in, as rows added afterwards would not be indexed.
  FIndice = TIndiceIBPT(Itens);
  return static_cast<int>(Itens.Count());
}

// ---- lookups -------------------------------------------------------------------

const TIBPTaxRegistro* TIBPTax::Procurar(const std::string& ACodigo, const std::string& ex,
                                         bool BuscaParcial, TIBPTaxTabela ATabela) const {
  if (Itens.empty()) throw EIBPTax(kTabelaNaoAberta);
  const std::string codigo = Trim(ACodigo);
  if (!BuscaParcial) {
    // Exact codes go through the index; letter case never matters in the
    // digit codes the IBPT publishes, but an odd code still gets the walk.
    const TIBPTaxRegistro* r = FIndice.Procurar(codigo, ex);
    // The index knows just the first row of a code and exception. If a code is listed as kind 0
    // and then as kind 1, asking for kind 1 gets the kind 0 row here and the walk below finds the
    // right one.
    if (r && r->Tabela == ATabela) return r;
  }
  const std::string exAparado = Trim(ex);
  for (const TIBPTaxRegistro& r : Itens) {
    const std::string proprio = Trim(r.NCM);
    // A partial search accepts the code anywhere in the row's code, not just at its start, and an
    // empty code matches every row.
    const bool codigoOk =
        BuscaParcial ? proprio.find(codigo) != std::string::npos : IguaisSemCaixa(proprio, codigo);
    if (codigoOk && IguaisSemCaixa(exAparado, Trim(r.Excecao)) && r.Tabela == ATabela) return &r;
  }
  return nullptr;
}

// Here `ex` is a result and not a filter: the first row whose code fits wins, whatever its
// exception and kind, and fills all the outputs. The rows are walked because the index needs the
// exception as well. When nothing fits, the outputs keep what the caller put in them.
bool TIBPTax::Procurar(const std::string& ACodigo, std::string& ex, bool BuscaParcial,
                       double& aliqFedNac, double& aliqFedImp, double& aliqEstadual,
                       double& aliqMunicipal, TIBPTaxTabela& tabela, std::string& descricao) const {
  if (Itens.empty()) throw EIBPTax(kTabelaNaoAberta);
  const std::string codigo = Trim(ACodigo);
  for (const TIBPTaxRegistro& r : Itens) {
    const std::string proprio = Trim(r.NCM);
    const bool ok =
        BuscaParcial ? proprio.find(codigo) != std::string::npos : IguaisSemCaixa(proprio, codigo);
    if (!ok) continue;
    ex = r.Excecao;
    aliqFedNac = r.FederalNacional;
    aliqFedImp = r.FederalImportado;
    aliqEstadual = r.Estadual;
    aliqMunicipal = r.Municipal;
    tabela = r.Tabela;
    descricao = r.Descricao;
    return true;
  }
  return false;
}

// ---- exports -------------------------------------------------------------------

void TIBPTax::Exportar(const std::string& AArquivo, TIBPTaxExporta ATipo) const {
  // Checked before anything is written, so an unopened table leaves an existing file alone.
  if (Itens.empty()) throw EIBPTax(kTabelaNaoAberta);
  std::ostringstream o;
  switch (ATipo) {
    case TIBPTaxExporta::exTXT: {
      // Widths count bytes of the 8-bit code page, so the text is converted
      // before it is padded.
      for (const TIBPTaxRegistro& r : Itens) {
        auto texto = [](const std::string& s, int n) { return PadRight(UTF8ToCP1252(s), n); };
        // Rates go out without a decimal point, multiplied by 100 (4.5 becomes 450) and filled
        // with zeros on the left to four characters.
        auto taxa = [&](double v) { return PadLeft(Taxa(v * 100), 4, '0'); };
        o << texto(r.NCM, 10) << texto(r.Excecao, 2) << texto(Numero(static_cast<int>(r.Tabela)), 1)
          << taxa(r.FederalNacional) << taxa(r.FederalImportado) << taxa(r.Estadual)
          << taxa(r.Municipal) << texto(r.Descricao, 400) << kCRLF;
      }
      break;
    }
    case TIBPTaxExporta::exCSV:
    case TIBPTaxExporta::exDSV: {
      // The two formats differ in this separator alone. They carry eight fields and no header
      // line, so AbrirTabela does not take them back as a table.
      const char sep = ATipo == TIBPTaxExporta::exCSV ? ';' : ',';
      for (const TIBPTaxRegistro& r : Itens) {
        const std::string campos[] = {r.NCM,
                                      r.Excecao,
                                      Numero(static_cast<int>(r.Tabela)),
                                      Taxa(r.FederalNacional),
                                      Taxa(r.FederalImportado),
                                      Taxa(r.Estadual),
                                      Taxa(r.Municipal),
                                      r.Descricao};
        for (std::size_t i = 0; i < std::size(campos); ++i) {
          if (i) o << sep;
          o << '"' << campos[i] << '"';
        }
        o << kCRLF;
      }
      break;
    }
    case TIBPTaxExporta::exXML:
      o << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><IBPTax>";
      for (const TIBPTaxRegistro& r : Itens) {
        o << "<imposto><ncm>" << EscaparXml(r.NCM) << "</ncm><ex>" << EscaparXml(r.Excecao)
          << "</ex><tabela>" << static_cast<int>(r.Tabela) << "</tabela><aliqFedNac>"
          << Taxa(r.FederalNacional) << "</aliqFedNac><aliqFedImp>" << Taxa(r.FederalImportado)
          << "</aliqFedImp><aliqEst>" << Taxa(r.Estadual) << "</aliqEst><aliqMun>"
          << Taxa(r.Municipal) << "</aliqMun><descricao>" << EscaparXml(r.Descricao)
          << "</descricao></imposto>";
      }
      o << "</IBPTax>";
      break;
    case TIBPTaxExporta::exHTML: {
      o << "<html><head><title>Tabela Imposto no Cupom</title><style>th{background:#000;"
           "color:#fff;font-size:8pt}tr.par{background:#eee}</style></head><body><table>"
           "<tr><th>NCM</th><th>EX</th><th>Tabela</th><th>Federal Nacional</th>"
           "<th>Federal Importado</th><th>Estadual</th><th>Municipal</th><th>Descrição</th>"
           "</tr>";
      int n = 0;
      for (const TIBPTaxRegistro& r : Itens) {
        // n counts from 0, so the second, fourth and later even rows get the shaded style.
        o << (n++ % 2 ? "<tr class=\"par\">" : "<tr>") << "<td>" << EscaparXml(r.NCM) << "</td><td>"
          << EscaparXml(r.Excecao) << "</td><td>" << static_cast<int>(r.Tabela) << "</td><td>"
          << Taxa(r.FederalNacional) << "</td><td>" << Taxa(r.FederalImportado) << "</td><td>"
          << Taxa(r.Estadual) << "</td><td>" << Taxa(r.Municipal) << "</td><td>"
          << EscaparXml(r.Descricao) << "</td></tr>";
      }
      o << "</table></body></html>";
      break;
    }
  }
  std::string texto = o.str();
  // A value of ATipo outside the cases above leaves the text empty, and then no file is written.
  if (Trim(texto).empty()) return;
  // The text formats and the XML declared as ISO-8859-1 are written in the
  // 8-bit code page; the page is UTF-8.
  if (ATipo != TIBPTaxExporta::exHTML && ATipo != TIBPTaxExporta::exTXT) {
    // The fixed-width text was converted field by field while being padded; a second pass would
    // take its 8-bit bytes for UTF-8.
    texto = UTF8ToCP1252(texto);
  }
  WriteToTXT(AArquivo, texto, false, false);
}

}  // namespace balcao
