// balcao-cli ibpt: imports an IBPT table file into dados/ncm.xml and looks
// a code up in the imported table.
#include <cstdio>
#include <iostream>

#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/TabelasLocais.h"
#include "cli/Commands.h"

namespace balcao::cli {
namespace {

const char* const kUso = "uso: ibpt importar ARQUIVO.csv [--uf UF] | ibpt consultar NCM [--ex EX]";

// Exit 0 imported, 1 the file was refused (the old table stays), 2 usage.
int Importar(const std::vector<std::string>& argv) {
  const Args a = Parse(argv, {"--uf"});
  if (a.positional.size() != 1) throw UsageError(kUso);
  const std::string& arquivo = a.positional[0];
  // An explicit --uf wins; otherwise the state is derived from the file name. It may still be
  // empty, in which case the closing message leaves the UF out.
  QString uf = QString::fromStdString(a.Get("--uf"));
  if (uf.isEmpty()) uf = app::UFDoArquivoIBPT(QString::fromStdString(arquivo));

  TIBPTax ibpt;
  int rejeitadas = 0;
  // Set before AbrirTabela so that rejected lines are counted while the file is read. Every
  // rejection counts but only the first five are printed: with 12 bad lines the user sees five
  // messages and then the total of 12.
  ibpt.OnErroImportacao = [&rejeitadas](const std::string&, const std::string& erro) {
    if (++rejeitadas <= 5) std::cerr << erro << "\n";
  };
  try {
    ibpt.AbrirTabela(arquivo);
  } catch (const EIBPTax& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // The import is all or nothing: one rejected line is enough to return before GravarTabelaIBPT,
  // which is the only step here that writes ncm.xml.
  if (rejeitadas > 0) {
    std::cerr << rejeitadas << " linha(s) inválida(s): a tabela não foi importada.\n";
    return 1;
  }
  // A file that opens without errors can still hold no items; stopping here keeps an empty table
  // from replacing the stored one.
  if (ibpt.Itens.Count() == 0) {
    std::cerr << "O arquivo não tem nenhuma linha de tabela IBPT.\n";
    return 1;
  }
  const int n = app::GravarTabelaIBPT(ibpt, uf, app::ArquivoDados("ncm.xml"));
  std::cout << n << " linhas importadas; versão " << ibpt.VersaoArquivo() << ", chave "
            << ibpt.ChaveArquivo() << (uf.isEmpty() ? "" : ", UF " + uf.toStdString()) << "\n";
  return 0;
}

// Exit 0 found, 1 not in the table, 2 usage.
int Consultar(const std::vector<std::string>& argv) {
  const Args a = Parse(argv, {"--ex"});
  if (a.positional.size() != 1) throw UsageError(kUso);
  // Reads the same ncm.xml that Importar writes, so a lookup reflects the last successful import.
  app::TTabelaIBPTLocal tabela;
  tabela.Carregar(app::ArquivoDados("ncm.xml"));
  const TIBPTaxRegistro* r = tabela.Procurar(a.positional[0], a.Get("--ex"));
  if (!r) {
    std::cerr << "NCM " << a.positional[0] << " não encontrado na tabela IBPT.\n";
    return 1;
  }
  // snprintf is bounded by the buffer: a longer text would be cut at 159 characters plus the
  // terminator. Rates get two decimals, so 13.4 prints as 13.40%.
  char linha[160];
  std::snprintf(linha, sizeof linha,
                "federal nacional %.2f%%, federal importado %.2f%%, estadual %.2f%%, "
                "municipal %.2f%%",
                r->FederalNacional, r->FederalImportado, r->Estadual, r->Municipal);
  std::cout << r->NCM << (r->Excecao.empty() ? "" : " ex " + r->Excecao) << ": " << r->Descricao
            << "\n"
            << linha << "\n"
            << "versão " << tabela.Versao.toStdString() << ", vigência até "
            << tabela.FimVigencia.toString("dd/MM/yyyy").toStdString() << "\n";
  return 0;
}

// Removes the subcommand word before handing over, so Importar and Consultar see their file name
// or NCM as the first positional argument.
int Ibpt(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(kUso);
  const std::vector<std::string> resto(args.begin() + 1, args.end());
  if (args[0] == "importar") return Importar(resto);
  if (args[0] == "consultar") return Consultar(resto);
  throw UsageError(kUso);
}

const bool registrado =
    Register("ibpt", "ibpt importar|consultar  a tabela IBPT de tributos aproximados", Ibpt);

}  // namespace
}  // namespace balcao::cli
