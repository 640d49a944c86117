// The component's operations on the authority, with the answers given
// through the transport hook: the batch limits of sending and events, what
// is printed after a send, how events are completed from the loaded
// documents, the cancellation of the loaded documents, voiding with the
// configured model and the print entry points without a printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/component/support/AssinadorContador.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilArquivos.h"
#include "support/AutoridadeTeste.h"

namespace balcao {
namespace {

using teste::EnvelopeResposta;
using teste::Pedido;
using teste::ProtNFe;
using teste::RetConsSitNFe;
using teste::RetEnviNFeSincrono;

const char* const kAutorizado = "Autorizado o uso da NF-e";

// Counts the documents it is asked to print.
class ImpressoraContadora : public ImpressoraDANFE {
 public:
  TTipoImpressao TipoDANFE() const override { return TTipoImpressao::tiNFCe; }
  // The only print path that is recorded. The other overrides do nothing, so a document sent
  // through them would not be counted.
  void ImprimirDANFE(const TNFe* NFe) override { impressas.push_back(NFe); }
  void ImprimirDANFECancelado(const TNFe*) override {}
  void ImprimirDANFEResumido(const TNFe*) override {}
  void ImprimirDANFEPDF(const TNFe*) override {}
  void ImprimirDANFEResumidoPDF(const TNFe*) override {}
  // This name shows up in the "não implementado em" messages checked at the end.
  std::string NomeClasse() const override { return "ImpressoraContadora"; }
  // Plain pointers to documents owned by the component; the tests read only how many there are.
  std::vector<const TNFe*> impressas;
};

// Turns an expected error into a string that can be compared. When nothing is thrown the fixed
// text comes back, so a missing error fails the comparison visibly. Exceptions not derived from
// std::exception pass through.
std::string MensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nenhum erro)";
}

class ComponenteTest : public ::testing::Test {
 protected:
  // Adds a cancellation to the component's list and returns a reference to it, not a copy. Tests
  // use it to adjust the event before sending and to read what the component filled in. Clearing
  // the list ends its validity. An empty protocol leaves that field for the component to complete.
  TInfEvento& Cancelamento(const std::string& chave, const std::string& nProt = "") {
    TInfEvento& ev = a.c.EventoNFe().Evento.Add().InfEvento;
    ev.chNFe = chave;
    ev.dhEvento = EncodeDateTime(2024, 3, 15, 11, 0, 0, 0);
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.detEvento.nProt = nProt;
    ev.detEvento.xJust = "Cliente desistiu da compra";
    return ev;
  }

  teste::ComponenteComAutoridade a;
};

TEST_F(ComponenteTest, EnviarRecusaLoteVazioOuAcimaDeCinquentaSemAssinar) {
  EXPECT_EQ(MensagemDe([&] { a.c.Enviar("1"); }), "ERRO: Nenhuma NF-e adicionada ao Lote");
  // One more than the limit of 50; the numbers run from 100 to 150 so that the documents differ.
  for (int i = 0; i < 51; ++i) teste::PreencherVenda(a.c.NotasFiscais().Add().NFe(), 100 + i);
  EXPECT_EQ(MensagemDe([&] { a.c.Enviar("1"); }),
            "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: "
            "51");
  // Still without XML, so the count is checked before any signing work is done.
  EXPECT_TRUE(a.c.NotasFiscais().Items(0).XMLOriginal().empty());
  EXPECT_TRUE(a.pedidos.empty());

  // Fifty go out in one batch.
  a.c.NotasFiscais().Delete(50);
  EXPECT_THROW(a.c.Enviar("1"), std::exception);  // the hook gives no answer
  ASSERT_EQ(a.Pedidos("nfeAutorizacaoLote"), 1);
  const std::string& lote = a.pedidos.at(0).envelope;
  size_t notas = 0;
  // The space after the tag name keeps longer names beginning with NFe out of the count.
  for (size_t p = lote.find("<NFe "); p != std::string::npos; p = lote.find("<NFe ", p + 1)) {
    ++notas;
  }
  EXPECT_EQ(notas, 50u);
}

TEST_F(ComponenteTest, EnviarImprimeSoODocumentoAutorizadoEQuandoPedido) {
  struct Caso {
    int cStat;
    bool imprimir;
    size_t impressas;
  };
  // Authorized and asked to print gives one; authorized without the request gives none; rejected
  // gives none even when printing was asked for.
  for (const Caso& caso : {Caso{100, true, 1}, Caso{100, false, 0}, Caso{225, true, 0}}) {
    SCOPED_TRACE(std::to_string(caso.cStat) + (caso.imprimir ? " imprimir" : ""));
    // A new component for each case, so that requests and documents of the previous one cannot
    // influence the counts.
    teste::ComponenteComAutoridade b;
    ImpressoraContadora impressora;
    b.c.SetDANFE(&impressora);
    NotaFiscal& nota = b.c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe());
    // The document is still unsigned here. The responder captures it by reference and reads key
    // and digest when called, after Enviar has signed it.
    b.responder = [&](const Pedido&, int&, int&) {
      return EnvelopeResposta("NFeAutorizacao4",
                              RetEnviNFeSincrono(ProtNFe(nota.NumID(), caso.cStat, "x",
                                                         nota.NFe().signature.DigestValue)));
    };
    if (caso.cStat == 100) {
      EXPECT_TRUE(b.c.Enviar("7", caso.imprimir, true));
      EXPECT_EQ(b.c.WebServices().Retorno().cStat, 100);
    } else {
      // A rejection leaves Enviar as an exception, so printing is never reached.
      EXPECT_THROW(b.c.Enviar("7", caso.imprimir, true), EDFeException);
    }
    EXPECT_EQ(impressora.impressas.size(), caso.impressas);
    // The batch went out signed and synchronous.
    EXPECT_NE(b.pedidos.at(0).envelope.find("<indSinc>1</indSinc>"), std::string::npos);
  }
}

// Sending a document signed and checked before, and unchanged since, signs
// and checks nothing again (counted at the facade's signing backend): the
// signed text goes out as it was. A document changed after its signing is
// signed and checked again, and goes out with the change.
TEST_F(ComponenteTest, EnviarNaoAssinaDeNovoODocumentoInalterado) {
  // The values also serve as indexes into the counters below.
  enum Caso { Inalterado, Alterado, ArquivoApagado };
  int gravacoes[3] = {};
  for (const Caso caso : {Inalterado, Alterado, ArquivoApagado}) {
    SCOPED_TRACE(caso == Alterado         ? "alterado depois de assinado"
                 : caso == ArquivoApagado ? "arquivo apagado depois de assinado"
                                          : "inalterado");
    const bool alterar = caso == Alterado;
    teste::ComponenteComAutoridade b;
    // Installed before the first signing, so that one is counted too: the baseline for an
    // unchanged document is 1, not 0.
    teste::AssinadorContador& contador = teste::AssinadorContador::Instalar(b.c.SSL());
    NotaFiscal& nota = b.c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe());
    nota.Assinar();
    nota.Validar();
    // A copy of the signed text, to compare with what goes out even if the document is signed
    // again.
    const std::string assinado = nota.XMLAssinado();
    // Changes only the model; the signed text made above still holds the old value.
    if (alterar) nota.NFe().Ide.natOp = "VENDA DE MERCADORIA";
    if (caso == ArquivoApagado) {
      // The stored name is preferred; without one the path is calculated.
      const std::string arquivo =
          nota.NomeArq.empty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq;
      // remove returns true only for a file that existed, which also proves that signing had
      // stored it.
      ASSERT_TRUE(std::filesystem::remove(arquivo));
    }
    b.responder = [&](const Pedido&, int&, int&) {
      return EnvelopeResposta("NFeAutorizacao4",
                              RetEnviNFeSincrono(ProtNFe(nota.NumID(), 100, kAutorizado,
                                                         nota.NFe().signature.DigestValue)));
    };
    // Set just before the send, so writes made while signing are not counted.
    detail::AoGravarMetade = [&gravacoes, caso] { ++gravacoes[caso]; };
    const bool enviado = b.c.Enviar("7", false, true);
    // The hook is global and refers to a local array, so it is taken out as soon as the send is
    // over.
    detail::AoGravarMetade = nullptr;
    EXPECT_TRUE(enviado);
    EXPECT_TRUE(nota.Confirmada());
    // Only the changed document is signed twice. A deleted file is written again from the existing
    // signed text, without a new signature.
    EXPECT_EQ(contador.assinaturas, alterar ? 2 : 1);
    EXPECT_EQ(contador.validacoes, alterar ? 2 : 1);
    const std::string& lote = b.pedidos.at(0).envelope;
    // Skips whatever precedes the NFe element, since the batch embeds the element alone.
    const std::string nfe = assinado.substr(assinado.find("<NFe"));
    EXPECT_EQ(lote.find(nfe) != std::string::npos, !alterar);
    EXPECT_EQ(lote.find("<natOp>VENDA DE MERCADORIA</natOp>") != std::string::npos, alterar);
  }
  // The stored signed file is written again only when the document changed
  // or the file is gone; an unchanged one costs no second durable write.
  EXPECT_EQ(gravacoes[Alterado], gravacoes[Inalterado] + 1);
  EXPECT_EQ(gravacoes[ArquivoApagado], gravacoes[Inalterado] + 1);
}

TEST_F(ComponenteTest, EnviarEventoLimitesEOQueVemDoDocumentoCarregado) {
  EXPECT_EQ(MensagemDe([&] { a.c.EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
  // 21 is one above the limit of 20; the events may be identical, as only their number matters
  // here.
  for (int i = 0; i < 21; ++i) Cancelamento("3524030615725000011665001000000101120304050");
  EXPECT_EQ(MensagemDe([&] { a.c.EnviarEvento(1); }),
            "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");
  EXPECT_TRUE(a.pedidos.empty());
  a.c.EventoNFe().Evento.Clear();

  // A loaded document: an event of another key is refused before sending.
  NotaFiscal& nota = a.VendaAssinada();
  const std::string chave = nota.NumID();
  std::string outra = chave;
  // Swaps one digit for another that is sure to differ: 9 becomes 8, and the rest become 9.
  outra[30] = outra[30] == '9' ? '8' : '9';
  Cancelamento(outra, "135240000000001");
  EXPECT_EQ(MensagemDe([&] { a.c.EnviarEvento(1); }),
            "Não existe NFe com a chave [" + outra + "] carregada");
  EXPECT_TRUE(a.pedidos.empty());

  // An event of the loaded document: sequence 0 goes as 1, the CNPJ and the
  // protocol come from the document without consulting it.
  a.c.EventoNFe().Evento.Clear();
  // The protocol is placed in the loaded document while the event below is created without one, so
  // the value found in the event can only come from there.
  nota.NFe().procNFe.nProt = "135240000000077";
  TInfEvento& ev = Cancelamento(chave);
  a.responder = [&](const Pedido&, int&, int&) { return teste::RetEnvEvento(chave, 135, 9); };
  ASSERT_TRUE(a.c.EnviarEvento(9));
  EXPECT_EQ(a.Pedidos("Consulta"), 0);
  // Read through the reference obtained before sending: the component completes the caller's event
  // in place, and the request then shows the same values.
  EXPECT_EQ(ev.nSeqEvento, 1);
  EXPECT_EQ(ev.CNPJ, "06157250000116");
  EXPECT_EQ(ev.detEvento.nProt, "135240000000077");
  EXPECT_EQ(ev.tpAmb, TTipoAmbiente::taHomologacao);
  const std::string& pedido = a.pedidos.back().envelope;
  EXPECT_NE(pedido.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos);
  EXPECT_NE(pedido.find("<idLote>9</idLote>"), std::string::npos);

  // Without documents the event goes as given.
  a.c.NotasFiscais().Clear();
  a.c.EventoNFe().Evento.Clear();
  // The key refused above is accepted now that no documents are loaded to compare with. CNPJ and
  // protocol must be given by hand, as there is no document to take them from.
  TInfEvento& solto = Cancelamento(outra, "135240000000001");
  solto.CNPJ = "06157250000116";
  ASSERT_TRUE(a.c.EnviarEvento(10));
  EXPECT_EQ(solto.chNFe, outra);
  EXPECT_EQ(solto.detEvento.nProt, "135240000000001");
}

TEST_F(ComponenteTest, CancelamentoConsultaOProtocoloEEnviaOEventoDaChave) {
  EXPECT_EQ(MensagemDe([&] { a.c.Cancelamento("Cliente desistiu da compra"); }),
            "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
  NotaFiscal& nota = a.VendaAssinada();
  const std::string chave = nota.NumID();
  // One responder serves both steps, told apart by the action: first the consultation that yields
  // the protocol, then the event. The protocol ends in 55 to distinguish it from a default value.
  a.responder = [&](const Pedido& p, int&, int&) {
    if (p.soapAction.find("Consulta") != std::string::npos) {
      return EnvelopeResposta(
          "NFeConsultaProtocolo4",
          RetConsSitNFe(100, kAutorizado, chave,
                        ProtNFe(chave, 100, kAutorizado, nota.NFe().signature.DigestValue,
                                "135240000000055")));
    }
    return teste::RetEnvEvento(chave, 135, 9);
  };
  ASSERT_TRUE(a.c.Cancelamento("Cliente desistiu da compra", 12));
  ASSERT_EQ(a.c.EventoNFe().Evento.Count(), 1);
  const TInfEvento& ev = a.c.EventoNFe().Evento.Items(0).InfEvento;
  // The issuer is taken from the key itself: 14 digits starting at position 6.
  EXPECT_EQ(ev.CNPJ, chave.substr(6, 14));
  EXPECT_EQ(ev.cOrgao(), 35);
  EXPECT_EQ(ev.chNFe, chave);
  // The number given by the consultation, which proves that its result was carried into the event
  // before sending.
  EXPECT_EQ(ev.detEvento.nProt, "135240000000055");
  // The answer is attached to the event that was sent, so the caller finds request and result in
  // the same item.
  EXPECT_EQ(a.c.EventoNFe().Evento.Items(0).RetInfEvento.cStat, 135);
  EXPECT_EQ(a.Pedidos("Consulta"), 1);
}

TEST_F(ComponenteTest, ConsultarComChaveEsvaziaOConjunto) {
  EXPECT_EQ(MensagemDe([&] { a.c.Consultar(); }),
            "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
  NotaFiscal& nota = a.VendaAssinada();
  // A copy, because the document is gone once the consultation by key has emptied the list.
  const std::string chave = nota.NumID();
  a.responder = [&](const Pedido&, int&, int&) {
    return EnvelopeResposta("NFeConsultaProtocolo4",
                            RetConsSitNFe(217, "NF-e não consta na base de dados", chave, ""));
  };
  // True although the authority answered 217: the return value says that the consultation worked,
  // not that the document exists.
  EXPECT_TRUE(a.c.Consultar());
  EXPECT_EQ(a.c.NotasFiscais().Count(), 1);
  EXPECT_TRUE(a.c.Consultar(chave));
  EXPECT_EQ(a.c.NotasFiscais().Count(), 0);
  EXPECT_EQ(a.c.WebServices().Consulta().cStat, 217);
  EXPECT_EQ(a.Pedidos("Consulta"), 2);
}

TEST_F(ComponenteTest, InutilizarUsaOModeloConfigurado) {
  a.responder = [&](const Pedido&, int&, int&) { return teste::RetInutNFeHomologada(); };
  // The call passes no model, so the 65 in the request comes from the configuration.
  ASSERT_TRUE(a.c.Inutilizar("06157250000116", "Numeracao pulada por falha", 2024, 1, 10, 12));
  EXPECT_NE(a.pedidos.at(0).envelope.find("<mod>65</mod>"), std::string::npos);
  EXPECT_EQ(a.c.WebServices().Inutilizacao().Protocolo, "135240000000003");
}

TEST_F(ComponenteTest, ImpressoesDeEventoEInutilizacaoEServicosDesativados) {
  // Pairs each entry point with the name its error message uses, which is spelled differently from
  // the method.
  const std::vector<std::pair<void (TComponenteNFeCompleto::*)(), std::string>> entradas = {
      {&TComponenteNFeCompleto::ImprimirEvento, "ImprimirEVENTO"},
      {&TComponenteNFeCompleto::ImprimirEventoPDF, "ImprimirEVENTOPDF"},
      {&TComponenteNFeCompleto::ImprimirInutilizacao, "ImprimirINUTILIZACAO"},
      {&TComponenteNFeCompleto::ImprimirInutilizacaoPDF, "ImprimirINUTILIZACAOPDF"}};
  ImpressoraContadora impressora;
  for (const auto& [entrada, nome] : entradas) {
    SCOPED_TRACE(nome);
    // The previous round left the printer attached, so it has to be removed before the case
    // without one.
    a.c.SetDANFE(nullptr);
    EXPECT_EQ(MensagemDe([&] { (a.c.*entrada)(); }), "Componente DANFE não associado.");
    a.c.SetDANFE(&impressora);
    // The printer overrides nothing for events or voiding, so the call ends in an error that names
    // its class.
    EXPECT_EQ(MensagemDe([&] { (a.c.*entrada)(); }),
              nome + " não implementado em: ImpressoraContadora");
  }
  // The two sentences of the message are separated by a carriage return alone, and the comparison
  // is exact.
  EXPECT_EQ(MensagemDe([&] { a.c.ConsultaNFeDest(); }),
            "Após 02/05/2017 o Web Service ConsultaNFeDest foi desativado pela SEFAZ.\r"
            "Favor utilizar o método DistribuicaoDFe.");
  EXPECT_EQ(MensagemDe([&] { a.c.Download(); }),
            "Após 02/05/2017 o Web Service DownloadNFe foi desativado pela SEFAZ.\r"
            "Favor utilizar o método DistribuicaoDFe.");
  // Neither the print entries nor the disabled services may send a request before raising their
  // error.
  EXPECT_TRUE(a.pedidos.empty());
}

}  // namespace
}  // namespace balcao
