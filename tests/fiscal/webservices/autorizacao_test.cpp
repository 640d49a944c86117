// Authorization of signed NFC-e documents with the answers of the authority
// given through the transport hook: synchronous and asynchronous paths, the
// polling limits, the protocol attached only to its own document, the
// stored nfeProc, the batch size limit and the recovery by consultation
// when the answer is lost or says duplicate.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fiscal/model/DFeException.h"
#include "support/AutoridadeTeste.h"

namespace balcao {
namespace {

using teste::EnvelopeResposta;
using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;
using teste::Pedido;
using teste::ProtNFe;
using teste::RetConsSitNFe;
using teste::RetEnviNFeSincrono;

const char* const kAutorizado = "Autorizado o uso da NF-e";

// Starts each test with one signed sale in a component of its own, whose requests end in the
// responder instead of the network. The responders build their answers from the key and digest
// kept here, which lets a test choose whether a protocol matches the document.
class AutorizacaoTest : public ::testing::Test {
 protected:
  // Runs after the component exists and signs the sale first, because the digest is only there
  // once the document is signed. The digest is a copy: signing again in a test does not update it.
  void SetUp() override {
    nota = &a.VendaAssinada();
    chave = nota->NumID();
    digest = nota->NFe().signature.DigestValue;
  }

  // Where the authorized document is stored: under its key, in the month of
  // its emission.
  std::string ArquivoProcessado() const {
    // The folder path is joined directly, so Caminho() has to end with a separator.
    return a.pasta.Caminho() + "Transmitidas/202403/" + chave + "-nfe.xml";
  }

  // The signed document is stored at signing; only an authorized one
  // carries the protocol.
  bool GuardadoComoAutorizado() const {
    return LerArquivo(ArquivoProcessado()).find("<protNFe") != std::string::npos;
  }

  // Returns an empty string when the validator accepts the file, otherwise its output. Comparing
  // with "" therefore prints the reason of a refusal in the test report.
  std::string RecusaDoXmllint(const std::string& arquivo, const std::string& esquema) {
    std::string saida;
    const int r =
        Executar("xmllint --noout --schema " + teste::kSchemas + esquema + " " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }

  // Builds the answer to a receipt query. Only 105 gets the "in processing" text; protocols are
  // placed inside the answer, after the batch data. The receipt number is the one handed out by
  // the send answers of the asynchronous tests.
  std::string RetConsReci(int cStat, const std::string& protocolos = "") {
    return "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</"
           "tpAmb><verAplic>SP</verAplic><nRec>351000000000001</nRec><cStat>" +
           std::to_string(cStat) + "</cStat><xMotivo>" +
           (cStat == 105 ? "Lote em processamento" : "Lote processado") +
           "</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:30:05-03:00</dhRecbto>" + protocolos +
           "</retConsReciNFe>";
  }

  teste::ComponenteComAutoridade a;
  // Points into the component above and is valid only while the document stays in its list.
  NotaFiscal* nota = nullptr;
  std::string chave;
  std::string digest;
};

TEST_F(AutorizacaoTest, SincronoAnexaOProtocoloEGravaONfeProc) {
  // The two int references are the HTTP status and the internal transport error, as later tests
  // name them. Leaving both untouched stands for an exchange that went well.
  a.responder = [&](const Pedido& p, int&, int&) {
    return EnvelopeResposta("NFeAutorizacao4",
                            RetEnviNFeSincrono(ProtNFe(chave, 100, kAutorizado, digest)));
    (void)p;
  };
  // The second argument asks for the synchronous path, where the protocol comes in the send answer
  // itself and no receipt is polled.
  ASSERT_TRUE(a.ws.Envia("7", true));

  // The batch: the signed NFe alone, indSinc 1, sent as it stands.
  ASSERT_EQ(a.pedidos.size(), 1u);
  const std::string& env = a.pedidos[0].envelope;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(env.rfind("<soap12:Envelope", 0), 0u) << env.substr(0, 80);
  // One unbroken string fixes the order of the elements and the absence of whitespace between
  // them, up to the start of the document.
  EXPECT_NE(env.find("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                     "versao=\"4.00\"><idLote>7</idLote><indSinc>1</indSinc><NFe xmlns"),
            std::string::npos);
  EXPECT_EQ(a.pedidos[0].soapAction,
            "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote");

  EXPECT_EQ(nota->NFe().procNFe.cStat, 100);
  EXPECT_EQ(nota->NFe().procNFe.nProt, "135240000000001");
  EXPECT_TRUE(nota->Confirmada());
  // What callers read tells the outcome on this path too.
  EXPECT_EQ(a.ws.Enviar().cStat, 100);
  EXPECT_EQ(a.ws.Retorno().cStat, 100);
  EXPECT_EQ(a.ws.Retorno().Protocolo, "135240000000001");

  const std::string arquivo = ArquivoProcessado();
  // Stops here if nothing was stored, since the checks below read the file.
  ASSERT_TRUE(std::filesystem::exists(arquivo));
  const std::string xml = LerArquivo(arquivo);
  // The stored root is nfeProc, document and protocol together, and the whole must satisfy its
  // schema.
  EXPECT_NE(xml.find("<nfeProc versao=\"4.00\""), std::string::npos);
  EXPECT_EQ(RecusaDoXmllint(arquivo, "procNFe_v4.00.xsd"), "");
}

TEST_F(AutorizacaoTest, SincronoRejeitadoDeixaOCodigoNoDocumento) {
  a.responder = [&](const Pedido&, int&, int&) {
    return EnvelopeResposta(
        "NFeAutorizacao4",
        RetEnviNFeSincrono(ProtNFe(chave, 225, "Rejeição: Falha no Schema XML", digest)));
  };
  // Caught by hand rather than with EXPECT_THROW because the message is checked too. ADD_FAILURE
  // is reached only when Envia returns normally.
  try {
    a.ws.Envia("7", true);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Rejeição: Falha no Schema XML");
  }
  // The rejection code stays on the document after the exception, so a caller can still find out
  // why it was refused.
  EXPECT_EQ(nota->NFe().procNFe.cStat, 225);
  EXPECT_FALSE(nota->Confirmada());
  EXPECT_FALSE(GuardadoComoAutorizado());
}

// An authorization whose digest is not our signature's is another content
// under our key: it is reported and not attached.
TEST_F(AutorizacaoTest, ProtocoloComOutroDigestNaoEAnexado) {
  // Code and key say authorized; only the digest "AAAA" differs from the one in the signature.
  a.responder = [&](const Pedido&, int&, int&) {
    return EnvelopeResposta("NFeAutorizacao4",
                            RetEnviNFeSincrono(ProtNFe(chave, 100, kAutorizado, "AAAA")));
  };
  try {
    a.ws.Envia("7", true);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("DigestValue do documento " + chave + " não confere."),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(nota->Confirmada());
  // No part of the foreign protocol may remain, so the number is checked in addition to the
  // status.
  EXPECT_TRUE(nota->NFe().procNFe.nProt.empty());
  EXPECT_FALSE(GuardadoComoAutorizado());
}

TEST_F(AutorizacaoTest, AssincronoConsultaORecibo) {
  // The only test here that turns saving on, and the only one that looks for files under GERADAS.
  a.c.Configuracoes().Geral().Salvar = true;
  int consultas = 0;
  a.responder = [&](const Pedido& p, int&, int&) -> std::string {
    // Tells sending from polling: "NFeRetAutorizacao4" does not contain "NFeAutorizacao4", because
    // "Ret" stands in between.
    if (p.soapAction.find("NFeAutorizacao4") != std::string::npos) {
      return EnvelopeResposta(
          "NFeAutorizacao4",
          "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</"
          "tpAmb><verAplic>SP</verAplic><cStat>103</cStat><xMotivo>Lote recebido com "
          "sucesso</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:30:05-03:00</"
          "dhRecbto><infRec><nRec>351000000000001</nRec><tMed>1</tMed></infRec></retEnviNFe>");
    }
    // Every request other than the send counts as a poll. The first is told to wait with 105, the
    // second gets 104 together with the protocol.
    ++consultas;
    if (consultas == 1) return EnvelopeResposta("NFeRetAutorizacao4", RetConsReci(105));
    return EnvelopeResposta("NFeRetAutorizacao4",
                            RetConsReci(104, ProtNFe(chave, 100, kAutorizado, digest)));
  };
  // The call without the second argument takes the asynchronous path: send, keep the receipt, then
  // poll with it.
  ASSERT_TRUE(a.ws.Envia(7));
  EXPECT_EQ(consultas, 2);
  // The result is the code of the document, 100, not the 104 that closes the batch.
  EXPECT_EQ(a.ws.Retorno().cStat, 100);
  EXPECT_EQ(a.ws.Retorno().ChaveNFe, chave);
  EXPECT_TRUE(nota->Confirmada());
  EXPECT_TRUE(GuardadoComoAutorizado());
  // The exchange files carry the batch number and the receipt.
  const std::string geradas = a.pasta.Caminho() + "GERADAS/";
  // The send and its receipt are filed under batch number 7; the receipt query and its answer are
  // filed under the receipt number.
  for (const char* nome : {"7-env-lot.xml", "7-rec.xml", "351000000000001-ped-rec.xml",
                           "351000000000001-pro-rec.xml"}) {
    EXPECT_TRUE(std::filesystem::exists(geradas + nome)) << nome;
  }
  EXPECT_EQ(RecusaDoXmllint(geradas + "351000000000001-ped-rec.xml", "consReciNFe_v4.00.xsd"), "");
}

// Always "in processing": six polls with five pauses of at least a second.
TEST_F(AutorizacaoTest, DesisteDepoisDasTentativas) {
  a.c.Configuracoes().WebServices().SetTentativas(2);
  a.c.Configuracoes().WebServices().SetIntervaloTentativas(500);
  a.responder = [&](const Pedido& p, int&, int&) -> std::string {
    if (p.soapAction.find("NFeAutorizacao4") != std::string::npos) {
      return EnvelopeResposta(
          "NFeAutorizacao4",
          "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>103</"
          "cStat><xMotivo>Lote recebido</xMotivo><infRec><nRec>351000000000001</nRec></infRec></"
          "retEnviNFe>");
    }
    return EnvelopeResposta("NFeRetAutorizacao4", RetConsReci(105));
  };
  // A steady clock is not moved by changes of the system time, which could otherwise falsify the
  // measured pause.
  const auto inicio = std::chrono::steady_clock::now();
  try {
    a.ws.Envia(7);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    // When polling gives up, the error carries the text of the last answer.
    EXPECT_EQ(std::string(e.what()), "Lote em processamento");
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - inicio)
                      .count();
  // With 2 configured, exactly three polls go out.
  EXPECT_EQ(a.Pedidos("NFeRetAutorizacao4"), 3);
  // Only a lower bound, so a slow machine cannot break the test. Three pauses of the configured
  // 500 ms would add up to just 1500 ms, so the effective pause must be longer than the setting.
  EXPECT_GE(ms, 2000);
  EXPECT_FALSE(nota->Confirmada());
}

TEST_F(AutorizacaoTest, LoteMaiorQueOLimiteEAmbienteTrocadoNaoSaem) {
  // The filler alone exceeds the limit: 500 * 1024 = 512000 bytes against 520000 characters,
  // before the rest of the document is added.
  nota->NFe().InfAdic.infCpl = std::string(520000, 'X');
  nota->Assinar();
  try {
    a.ws.Envia("7", true);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    // The actual size follows this text and changes with the document, so only the fixed part is
    // matched.
    EXPECT_NE(std::string(e.what()).find(
                  "Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: "),
              std::string::npos)
        << e.what();
  }
  // The refusal is local: no request reached the hook.
  EXPECT_TRUE(a.pedidos.empty());

  // The document is still too large, yet the error expected now is the one about the environment.
  // That fixes the order of the checks: environment first, size second.
  a.c.Configuracoes().WebServices().Ambiente = TTipoAmbiente::taProducao;
  try {
    a.ws.Envia("7", true);
    ADD_FAILURE();
  } catch (const EDFeException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
              "(Configuracoes.WebServices.Ambiente)");
  }
  EXPECT_TRUE(a.pedidos.empty());
}

// The answer is lost after the authority authorized: the consultation finds
// the protocol and the document ends authorized and stored.
TEST_F(AutorizacaoTest, RespostaPerdidaRecuperadaPelaConsulta) {
  a.responder = [&](const Pedido& p, int&, int& interno) -> std::string {
    if (p.soapAction.find("NFeAutorizacao4") != std::string::npos) {
      interno = 56;  // connection dropped while reading
      return "";
    }
    // The consultation must ask for the key of the lost document. A mismatch is reported from
    // inside the responder without interrupting the send.
    EXPECT_NE(p.envelope.find("<chNFe>" + chave + "</chNFe>"), std::string::npos);
    return EnvelopeResposta(
        "NFeConsultaProtocolo4",
        RetConsSitNFe(100, kAutorizado, chave, ProtNFe(chave, 100, kAutorizado, digest)));
  };
  // The send got no answer, but the call succeeds because the consultation supplies the protocol
  // in its place.
  ASSERT_TRUE(a.ws.Envia("7", true));
  EXPECT_EQ(a.Pedidos("NFeConsultaProtocolo4"), 1);
  EXPECT_TRUE(nota->Confirmada());
  EXPECT_EQ(nota->NFe().procNFe.nProt, "135240000000001");
  EXPECT_TRUE(GuardadoComoAutorizado());
}

TEST_F(AutorizacaoTest, FalhaSemAutorizacaoNaConsultaContinuaFalha) {
  a.responder = [&](const Pedido& p, int& http, int&) -> std::string {
    if (p.soapAction.find("NFeAutorizacao4") != std::string::npos) {
      // A server error with an HTML body, which holds no answer to read.
      http = 500;
      return "<html>Internal Server Error</html>";
    }
    return EnvelopeResposta("NFeConsultaProtocolo4",
                            RetConsSitNFe(217,
                                          "Rejeição: NF-e não consta na base de dados da "
                                          "SEFAZ",
                                          chave, ""));
  };
  // The consultation was made and found nothing, so the failure of the send stands and the
  // document stays unconfirmed.
  EXPECT_THROW(a.ws.Envia("7", true), EDFeException);
  EXPECT_EQ(a.Pedidos("NFeConsultaProtocolo4"), 1);
  EXPECT_FALSE(nota->Confirmada());
  EXPECT_FALSE(GuardadoComoAutorizado());
}

// 204: the authority already has this key; ours only when the digest is.
TEST_F(AutorizacaoTest, DuplicidadeTomaOProtocoloQuandoODigestConfere) {
  // Each case gives the digest reported by the consultation and whether the document may end
  // authorized.
  struct Caso {
    std::string digestConsultado;
    bool autorizado;
  } casos[] = {{digest, true}, {"OUTRODIGEST=", false}};
  for (const Caso& caso : casos) {
    // Both cases use the same document, and the first one leaves it authorized. Without this reset
    // the second could pass for confirmed on the old code.
    nota->NFe().procNFe.cStat = 0;
    a.responder = [&](const Pedido& p, int&, int&) -> std::string {
      if (p.soapAction.find("NFeAutorizacao4") != std::string::npos) {
        // The duplicate answer carries the right digest in both cases, so the outcome depends on
        // the consultation alone.
        return EnvelopeResposta(
            "NFeAutorizacao4",
            RetEnviNFeSincrono(ProtNFe(chave, 204, "Rejeição: Duplicidade de NF-e", digest)));
      }
      return EnvelopeResposta(
          "NFeConsultaProtocolo4",
          RetConsSitNFe(100, kAutorizado, chave,
                        ProtNFe(chave, 100, kAutorizado, caso.digestConsultado)));
    };
    if (caso.autorizado) {
      EXPECT_TRUE(a.ws.Envia("7", true));
    } else {
      EXPECT_THROW(a.ws.Envia("7", true), EDFeException);
    }
    EXPECT_EQ(nota->Confirmada(), caso.autorizado) << caso.digestConsultado;
  }
}

}  // namespace
}  // namespace balcao
