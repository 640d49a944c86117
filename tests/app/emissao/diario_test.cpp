// The number journal read back as it was registered: changes appended as
// lines, the whole file written again now and then, a line cut short by a
// crash, a journal written whole by an earlier version, a damaged one, and
// the oldest finished entries dropped the same way in memory and on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "app/emissao/DiarioNumeracao.h"
#include "fiscal/model/UtilArquivos.h"

namespace balcao::app {
namespace {

class DiarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString Arquivo() const { return dir.filePath("numeracao.json"); }
  QByteArray Ler() const {
    QFile f(Arquivo());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  void Escrever(const QByteArray& texto) const {
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
  }

  QTemporaryDir dir;
};

TEntradaDiario Entrada(int numero, TEstadoNumero estado) {
  TEntradaDiario e;
  e.numero = numero;
  e.chave = "3524" + std::to_string(100000 + numero);
  e.estado = estado;
  e.arquivo = "/dados/" + std::to_string(numero) + "-nfe.xml";
  e.venda = R"({"numero": )" + std::to_string(numero) + "}";
  e.xml = "<NFe>\n  <infNFe Id=\"x\">ç</infNFe>\n</NFe>";
  e.cStat = 100;
  e.xMotivo = "Autorizado o uso da NF-e";
  e.protocolo = "1352400000" + std::to_string(numero);
  e.estoque = {{1, 90}, {3, -2}};
  return e;
}

// What the journal keeps of an entry: the sale while it may still have to
// be stored, the document while the authority may have it.
void EsperarIgual(const std::optional<TEntradaDiario>& lida, const TEntradaDiario& e) {
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->chave, e.chave);
  EXPECT_EQ(lida->estado, e.estado);
  EXPECT_EQ(lida->arquivo, e.arquivo);
  EXPECT_EQ(lida->protocolo, e.protocolo);
  EXPECT_EQ(lida->cStat, e.cStat);
  EXPECT_EQ(lida->xMotivo, e.xMotivo);
  EXPECT_EQ(lida->estoque, e.estoque);
  EXPECT_EQ(lida->estoqueBaixado, e.estoqueBaixado);
  EXPECT_EQ(lida->vendaGravada, e.vendaGravada);
  EXPECT_EQ(lida->xml, e.PodeEstarNaAutoridade() ? e.xml : "");
  EXPECT_EQ(lida->venda, e.PodeEstarNaAutoridade() || e.VendaPorConcluir() ? e.venda : "");
}

// A sale's road through the journal, over enough sales that the file is
// written whole again several times between appended lines; every state is
// read back by a fresh reader after each change.
TEST_F(DiarioTest, CadaMudancaReleIgual) {
  constexpr int kVendas = 80;  // four changes each
  TDiarioNumeracao diario(Arquivo());
  for (int numero = 1; numero <= kVendas; ++numero) {
    TEntradaDiario e = Entrada(numero, TEstadoNumero::enAssinada);
    for (const TEstadoNumero estado :
         {TEstadoNumero::enAssinada, TEstadoNumero::enEnviada, TEstadoNumero::enAutorizada}) {
      e.estado = estado;
      diario.Registrar(e);
      EsperarIgual(TDiarioNumeracao(Arquivo()).Procurar(numero), e);
    }
    e.estoqueBaixado = e.vendaGravada = true;
    diario.Registrar(e);
    EsperarIgual(TDiarioNumeracao(Arquivo()).Procurar(numero), e);
  }
  const TDiarioNumeracao lido(Arquivo());
  for (int numero = 1; numero <= kVendas; ++numero) EXPECT_TRUE(lido.Procurar(numero)) << numero;
  EXPECT_TRUE(lido.Pendentes().empty());
  // Appended lines are bounded: the file does not grow with every sale.
  EXPECT_LT(Ler().count('\n'), 2 * kVendas);
}

// Killed halfway through appending a change: the change was never made (its
// step never began); the entry reads as it stood, and the next change
// leaves a journal that reads whole.
TEST_F(DiarioTest, LinhaCortadaPorQuedaNaoConta) {
  TEntradaDiario e = Entrada(7, TEstadoNumero::enEnviada);
  TDiarioNumeracao(Arquivo()).Registrar(e);  // the first writing is whole
  {
    TDiarioNumeracao diario(Arquivo());
    e.estado = TEstadoNumero::enAutorizada;
    diario.Registrar(e);  // appended
  }
  const QByteArray antes = Ler();
  e.estoqueBaixado = e.vendaGravada = true;
  EXPECT_EXIT(
      {
        detail::AoGravarMetade = [] { _exit(9); };
        TDiarioNumeracao(Arquivo()).Registrar(e);
      },
      ::testing::ExitedWithCode(9), "");
  ASSERT_GT(Ler().size(), antes.size());  // half a line is in the file

  TDiarioNumeracao diario(Arquivo());
  const auto lida = diario.Procurar(7);
  ASSERT_TRUE(lida);
  EXPECT_TRUE(lida->VendaPorConcluir());
  ASSERT_EQ(diario.Pendentes().size(), 1U);

  TEntradaDiario outra = Entrada(8, TEstadoNumero::enEnviada);
  diario.Registrar(outra);
  const TDiarioNumeracao depois(Arquivo());
  EXPECT_TRUE(depois.Procurar(7)->VendaPorConcluir());
  EsperarIgual(depois.Procurar(8), outra);
  EXPECT_TRUE(Ler().endsWith('\n'));
}

// A journal an earlier version wrote whole (indented JSON over many lines)
// is read, and the next change keeps it readable.
TEST_F(DiarioTest, DiarioGravadoInteiroPorVersaoAnterior) {
  Escrever(R"({
 "entradas": [
  {
   "serie": 1, "numero": 5, "chave": "35240001", "estado": "enviada",
   "arquivo": "/dados/5-nfe.xml", "protocolo": "", "cStat": 0, "xMotivo": "",
   "estoque": {}, "estoqueBaixado": false, "vendaGravada": false,
   "venda": "{}", "xml": "<NFe/>"
  }
 ],
 "versao": 1
})");
  TDiarioNumeracao diario(Arquivo());
  ASSERT_TRUE(diario.Procurar(5));
  EXPECT_EQ(diario.Procurar(5)->xml, "<NFe/>");
  TEntradaDiario e = Entrada(6, TEstadoNumero::enEnviada);
  diario.Registrar(e);
  const TDiarioNumeracao lido(Arquivo());
  EXPECT_EQ(lido.Procurar(5)->chave, "35240001");
  EsperarIgual(lido.Procurar(6), e);
}

// A journal kept between sales sees what another process wrote to the
// file, and forgets a change of its own whose write failed.
TEST_F(DiarioTest, DiarioMantidoEntreVendasSegueOArquivo) {
  TDiarioNumeracao mantido(Arquivo());
  const TEntradaDiario primeira = Entrada(1, TEstadoNumero::enEnviada);
  mantido.Registrar(primeira);

  // Another process (the command line) issues in the same folder.
  const TEntradaDiario alheia = Entrada(2, TEstadoNumero::enIncerta);
  TDiarioNumeracao(Arquivo()).Registrar(alheia);
  mantido.Reler();
  EsperarIgual(mantido.Procurar(2), alheia);
  EsperarIgual(mantido.Procurar(1), primeira);

  // A write that fails leaves the file as it was; the change is not kept.
  const QByteArray antes = Ler();
  ASSERT_TRUE(QFile::remove(Arquivo()));
  ASSERT_TRUE(dir.isValid() && QDir(dir.path()).mkdir("numeracao.json"));
  EXPECT_THROW(mantido.Registrar(Entrada(3, TEstadoNumero::enEnviada)), EDiarioNumeracao);
  ASSERT_TRUE(QDir(dir.path()).rmdir("numeracao.json"));
  Escrever(antes);
  mantido.Reler();
  EXPECT_FALSE(mantido.Procurar(3));
  EsperarIgual(mantido.Procurar(2), alheia);

  // Damaged by another writer: an error, as for a journal read afresh.
  Escrever(antes.left(antes.size() / 2).replace('{', '['));
  EXPECT_THROW(mantido.Reler(), EDiarioNumeracao);
}

TEST_F(DiarioTest, DiarioDanificadoEErro) {
  const QByteArray danificados[] = {
      "",
      "{\"entradas\": [",
      "{\"versao\":2,\"entradas\":[]}\nnão é json\n{\"entrada\":{}}\n",
      "{\"versao\":2,\"entradas\":[{\"serie\":1,\"numero\":1,\"chave\":\"x\",\"estado\":"
      "\"perdida\"}]}\n",
      "{\"versao\":2,\"entradas\":[{\"serie\":1,\"numero\":1,\"chave\":\"x\",\"estado\":"
      "\"autorizada\",\"estoque\":{\"12abc\":3}}]}\n",
  };
  for (const QByteArray& texto : danificados) {
    SCOPED_TRACE(texto.toStdString());
    Escrever(texto);
    EXPECT_THROW(TDiarioNumeracao{Arquivo()}, EDiarioNumeracao);
  }
}

// Beyond the last hundred finished entries the oldest go; open ones stay.
// A reader replaying the appended lines drops the same ones.
TEST_F(DiarioTest, SoAsUltimasCemConcluidasFicam) {
  TDiarioNumeracao diario(Arquivo());
  TEntradaDiario aberta = Entrada(1, TEstadoNumero::enIncerta);
  diario.Registrar(aberta);
  for (int numero = 2; numero <= 130; ++numero)
    diario.Registrar(Entrada(numero, TEstadoNumero::enRecusada));
  const TDiarioNumeracao lido(Arquivo());
  for (const TDiarioNumeracao* d : {static_cast<const TDiarioNumeracao*>(&diario), &lido}) {
    EXPECT_TRUE(d->Procurar(1));
    EXPECT_FALSE(d->Procurar(30));
    EXPECT_TRUE(d->Procurar(31));
    EXPECT_TRUE(d->Procurar(130));
  }
}

}  // namespace
}  // namespace balcao::app
