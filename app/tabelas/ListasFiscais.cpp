/*
 * Builds four fixed lists of "code - label" texts, for ICMS, PIS/COFINS, IPI and the origin of
 * goods, and hands them out as shared constants. Each function keeps its list in a local static,
 * so no set-up is needed and the functions can be called in any order. The code stands before the
 * first " - " of an entry; labels may hold " - " too, so a reader has to cut at the first one.
 */
#include "app/tabelas/ListasFiscais.h"

namespace balcao::app {

// Two code families share this list: 000 to 090 first, then the Simples Nacional ones from 101 to
// 900. They are three characters wide, so 040 and 400 are different entries, and a code turned
// into a number and back (40) no longer matches its text.
const QStringList& ListaCstIcms() {
  // The first call fills the list; other threads that call at that moment wait until it is done.
  static const QStringList l = {
      QString::fromUtf8("000 - TRIBUTADO INTEGRALMENTE"),
      QString::fromUtf8("010 - TRIBUTADO E COM COBRANCA DE ICMS POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("020 - COM REDUCAO DE BASE DE CALCULO"),
      QString::fromUtf8(
          "030 - ISENTA OU NAO TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("040 - ISENTA"),
      QString::fromUtf8("041 - NAO TRIBUTADA"),
      QString::fromUtf8("050 - SUSPENSAO"),
      QString::fromUtf8("051 - DIFERIMENTO"),
      QString::fromUtf8("060 - ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("070 - COM REDUCAO DE BASE DE CALCULO E COM COBRANCA DE ICMS POR "
                        "SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("090 - OUTROS"),
      QString::fromUtf8("101 - TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSAO DE CREDITO"),
      QString::fromUtf8("102 - TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSAO DE CREDITO"),
      QString::fromUtf8("103 - ISENCAO DO ICMS NO SIMPLES NACIONAL PARA FAIXA DE RECEITA BRUTA"),
      QString::fromUtf8("201 - TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSAO DE CREDITO E COM "
                        "COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("202 - TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSAO DE CREDITO E COM "
                        "COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("203 - ISENCAO DO ICMS PELO SIMPLES NACIONAL PARA A FAIXA DE RECEITA BRUTA "
                        "E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("300 - IMUNE"),
      QString::fromUtf8("400 - NAO TRIBUTADA"),
      QString::fromUtf8("500 - ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA "
                        "(SUBSTITUIDO) OU POR ANTECIPACAO"),
      QString::fromUtf8("900 - OUTROS")};
  // A reference to the one shared list, not a copy; it outlives the call because the list is
  // static. A label does not identify an entry: 041 and 400 are both NAO TRIBUTADA, 090 and 900
  // both OUTROS, so look entries up by code.
  return l;
}

// The codes have gaps, so position and code differ: 49 follows 09 and stands at index 9, 50 at
// index 10, 99 at index 32. A stored code has to be found by its text; used as an index, 49 would
// be past the end of the 33 entries.
const QStringList& ListaCstPisCofins() {
  // Kept in rising code order. An entry added in its place moves the index of those after it,
  // which matters to code that keeps an index.
  static const QStringList l = {
      QString::fromUtf8("01 - OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA"),
      QString::fromUtf8("02 - OPERACAO TRIBUTAVEL COM ALIQUOTA DIFERENCIADA"),
      QString::fromUtf8("03 - OPERACAO TRIBUTAVEL COM ALIQUOTA POR UNIDADE DE MEDIDA DE PRODUTO"),
      QString::fromUtf8("04 - OPERACAO TRIBUTAVEL MONOFASICA - REVENDA A ALIQUOTA ZERO"),
      QString::fromUtf8("05 - OPERACAO TRIBUTAVEL POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("06 - OPERACAO TRIBUTAVEL A ALIQUOTA ZERO"),
      QString::fromUtf8("07 - OPERACAO ISENTA DA CONTRIBUICAO"),
      QString::fromUtf8("08 - OPERACAO SEM INCIDENCIA DA CONTRIBUICAO"),
      QString::fromUtf8("09 - OPERACAO COM SUSPENSAO DA CONTRIBUICAO"),
      QString::fromUtf8("49 - OUTRAS OPERACOES DE SAIDA"),
      QString::fromUtf8("50 - OPERACAO COM DIREITO A CREDITO - VINCULADA EXCLUSIVAMENTE A RECEITA "
                        "TRIBUTADA NO MERCADO INTERNO"),
      QString::fromUtf8("51 - OPERACAO COM DIREITO A CREDITO – VINCULADA EXCLUSIVAMENTE A RECEITA "
                        "NAO TRIBUTADA NO MERCADO INTERNO"),
      QString::fromUtf8(
          "52 - OPERACAO COM DIREITO A CREDITO - VINCULADA EXCLUSIVAMENTE A RECEITA DE EXPORTACAO"),
      QString::fromUtf8("53 - OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS E "
                        "NAO-TRIBUTADAS NO MERCADO INTERNO"),
      QString::fromUtf8("54 - OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS NO "
                        "MERCADO INTERNO E DE EXPORTACAO"),
      QString::fromUtf8("55 - OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS NAO-TRIBUTADAS "
                        "NO MERCADO INTERNO E DE EXPORTACAO"),
      QString::fromUtf8("56 - OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS E "
                        "NAO-TRIBUTADAS NO MERCADO INTERNO, E DE EXPORTACAO"),
      QString::fromUtf8("60 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA EXCLUSIVAMENTE A "
                        "RECEITA TRIBUTADA NO MERCADO INTERNO"),
      QString::fromUtf8("61 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA EXCLUSIVAMENTE A "
                        "RECEITA NAO-TRIBUTADA NO MERCADO INTERNO"),
      QString::fromUtf8("62 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA EXCLUSIVAMENTE A "
                        "RECEITA DE EXPORTACAO"),
      QString::fromUtf8("63 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA A RECEITAS "
                        "TRIBUTADAS E NAO-TRIBUTADAS NO MERCADO INTERNO"),
      QString::fromUtf8("64 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA A RECEITAS "
                        "TRIBUTADAS NO MERCADO INTERNO E DE EXPORTACAO"),
      QString::fromUtf8("65 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA A RECEITAS "
                        "NAO-TRIBUTADAS NO MERCADO INTERNO E DE EXPORTACAO"),
      QString::fromUtf8("66 - CREDITO PRESUMIDO - OPERACAO DE AQUISICAO VINCULADA A RECEITAS "
                        "TRIBUTADAS E NAO-TRIBUTADAS NO MERCADO INTERNO, E DE EXPORTACAO"),
      QString::fromUtf8("67 - CREDITO PRESUMIDO - OUTRAS OPERACOES"),
      QString::fromUtf8("70 - OPERACAO DE AQUISICAO SEM DIREITO A CREDITO"),
      QString::fromUtf8("71 - OPERACAO DE AQUISICAO COM ISENCAO"),
      QString::fromUtf8("72 - OPERACAO DE AQUISICAO COM SUSPENSAO"),
      QString::fromUtf8("73 - OPERACAO DE AQUISICAO A ALIQUOTA ZERO"),
      QString::fromUtf8("74 - OPERACAO DE AQUISICAO SEM INCIDENCIA DA CONTRIBUICAO"),
      QString::fromUtf8("75 - OPERACAO DE AQUISICAO POR SUBSTITUICAO TRIBUTARIA"),
      QString::fromUtf8("98 - OUTRAS OPERACOES DE ENTRADA"),
      QString::fromUtf8("99 - OUTRAS OPERACOES")};
  return l;
}

// The codes here differ in width: 0 to 5 have one digit, the others two. Take the text up to the
// separator; a fixed cut of two characters would give "0 " for the first entry.
const QStringList& ListaCstIpi() {
  // Incoming operations come first (0 to 5 and 49), outgoing ones after (50 to 55 and 99). Index
  // and code agree up to 5 and part at 49, which stands at index 6.
  static const QStringList l = {QString::fromUtf8("0 - ENTRADA COM RECUPERAÇAO DE CREDITO"),
                                QString::fromUtf8("1 - ENTRADA TRIBUTAVEL COM ALIQUOTA ZERO"),
                                QString::fromUtf8("2 - ENTRADA ISENTA"),
                                QString::fromUtf8("3 - ENTRADA NAO-TRIBUTADA"),
                                QString::fromUtf8("4 - ENTRADA IMUNE"),
                                QString::fromUtf8("5 - ENTRADA COM SUSPENSAO"),
                                QString::fromUtf8("49 - OUTRAS ENTRADAS"),
                                QString::fromUtf8("50 - SAIDA TRIBUTADA"),
                                QString::fromUtf8("51 - SAIDA TRIBUTAVEL"),
                                QString::fromUtf8("52 - SAIDA ISENTA"),
                                QString::fromUtf8("53 - SAIDA NAO TRIBUTADA"),
                                QString::fromUtf8("54 - SAIDA IMUNE"),
                                QString::fromUtf8("55 - SAIDA COM SUSPENSAO"),
                                QString::fromUtf8("99 - OUTRAS SAIDAS")};
  return l;
}

// Of the four lists this is the one where index and code agree from end to end, 0 to 8 without a
// gap. Another order or an entry put in the middle would break that.
const QStringList& ListaOrigem() {
  // National goods are 0, 3, 4, 5 and 8, foreign ones 1, 2, 6 and 7, so a test for foreign goods
  // cannot be a single range of codes. Imported content of exactly 40% belongs to 5, not to 3.
  static const QStringList l = {
      QString::fromUtf8("0 - NACIONAL"),
      QString::fromUtf8("1 - ESTRANGEIRA - IMPORTACAO DIRETA"),
      QString::fromUtf8("2 - ESTRANGEIRA - ADQUIRIDA NO MERCADO INTERNO"),
      QString::fromUtf8("3 - NACIONAL COM CONTEUDO DE IMPORTACAO SUPERIOR A 40%"),
      QString::fromUtf8("4 - NACIONAL PRODUZIDA CONFORME PROCESSOS PRODUTIVOS BASICOS"),
      QString::fromUtf8("5 - NACIONAL COM CONTEUDO DE IMPORTACAO INFERIOR OU IGUAL A 40%"),
      QString::fromUtf8("6 - ESTRANGEIRA - IMPORTACAO DIRETA SEM SIMILAR NACIONAL"),
      QString::fromUtf8("7 - ESTRANGEIRA - ADQUIRIDA NO MERCADO INTERNO SEM SIMILAR NACIONAL"),
      QString::fromUtf8("8 - NACIONAL COM CONTEUDO DE IMPORTACAO SUPERIOR A 70%")};
  return l;
}

}  // namespace balcao::app
