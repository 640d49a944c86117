// The printer's settings and entry points: the template rules of FastFile
// and their messages, the stored-value rules, unsupported operations, the
// link with the component, what prints without a document, and that a
// receipt never comes out of a document that is not a receipt.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ReciboTeste.h"

namespace balcao::teste {
namespace {

// Runs f and returns the text of the std::exception it throws, or "(nada)" when f returns
// normally, so a single comparison catches both a wrong message and a missing throw. An exception
// of another type is not caught here and fails the test.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

TEST(DanfeImpressora, RegrasDoModelo) {
  VendaAssinada venda;
  TNFeDANFEFR d;
  ConfigurarImpressora(d, venda.Pasta.Caminho());
  const std::string modelo = LerArquivo(kModeloDANFE);

  // A FastFile of blanks counts as not assigned, just like an empty one would in the message
  // expected here.
  d.FastFile = "  ";
  EXPECT_EQ(Mensagem([&] { d.ImprimirDANFEPDF(&venda.NFe()); }),
            "Caminho do arquivo de impressão do DANFE não assinalado.");

  // ".FR3" or ".xml" in any case is a file name; a missing one is refused.
  for (const std::string nome : {"DANFeNFCe.FR3", "modelo.Xml"}) {
    // The file does not exist on the first call, so that call must throw; once the template is
    // written to the same path, the same call must succeed. Nothing else changes between the two.
    d.FastFile = venda.Pasta.Caminho() + nome;
    EXPECT_EQ(Mensagem([&] { d.ImprimirDANFEPDF(&venda.NFe()); }),
              "Caminho do arquivo de impressão do DANFE \"" + d.FastFile + "\" inválido.");
    GravarArquivo(d.FastFile, modelo);
    d.ImprimirDANFEPDF(&venda.NFe());
    EXPECT_TRUE(std::filesystem::exists(d.ArquivoPDF()));
  }

  // Any other text is the template itself, even when a file of that name exists.
  const std::string nomeSemExtensao = venda.Pasta.Caminho() + "modelo";
  GravarArquivo(nomeSemExtensao, modelo);
  d.FastFile = nomeSemExtensao;
  // The path is not a valid template, so reading it as one fails with "(modelo em memória)" in the
  // message. Had the printer opened the file, the receipt would print, Mensagem would give
  // "(nada)" and the search would return npos.
  EXPECT_NE(Mensagem([&] { d.ImprimirDANFEPDF(&venda.NFe()); }).find("(modelo em memória)"),
            std::string::npos);
  d.FastFile = modelo;
  // A PDF of this same sale left by the loop above would satisfy the exists check below even if
  // nothing were printed now.
  std::filesystem::remove(d.ArquivoPDF());
  d.ImprimirDANFEPDF(&venda.NFe());
  EXPECT_TRUE(std::filesystem::exists(d.ArquivoPDF()));

  // A broken template names the file and says what is wrong.
  struct Quebrado {
    std::string texto, motivo;
  };
  // Each text has one fault, paired with the fragment the message must contain. The first never
  // closes <relatorio> and is a single line, hence "linha 1"; the others are well-formed XML that
  // uses an unknown element, field, table or format.
  for (const Quebrado& q : std::vector<Quebrado>{
           {"<relatorio><banda><texto>[Emitente.XNome]</texto></banda>", "linha 1"},
           {"<relatorio><banda><tabela/></banda></relatorio>", "elemento desconhecido <tabela>"},
           {"<relatorio><banda><texto>[Emitente.Nada]</texto></banda></relatorio>",
            "campo desconhecido: Emitente.Nada"},
           {"<relatorio><banda tabela=\"Produtos\"/></relatorio>", "tabela desconhecida: Produtos"},
           {"<relatorio><banda><texto>[CalculoImposto.VNF:moeda]</texto></banda></relatorio>",
            "formato desconhecido: moeda"},
       }) {
    d.FastFile = venda.Pasta.Caminho() + "quebrado.xml";
    GravarArquivo(d.FastFile, q.texto);
    const std::string m = Mensagem([&] { d.ImprimirDANFEPDF(&venda.NFe()); });
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // Plain equality would not do, because the reason follows this sentence.
    EXPECT_EQ(
        m.rfind("Caminho do arquivo de impressão do DANFE \"" + d.FastFile + "\" inválido.", 0), 0u)
        << m;
    EXPECT_NE(m.find(q.motivo), std::string::npos) << m;
  }

  // A template file changed between two receipts prints as it now reads.
  for (const std::string marca : {"PRIMEIRO MODELO", "SEGUNDO MODELO"}) {
    // Both passes use the same path and the same printer, so a template remembered by its path
    // would print the first text again and fail the second pass.
    d.FastFile = venda.Pasta.Caminho() + "mutavel.xml";
    GravarArquivo(d.FastFile, "<relatorio><banda><texto>" + marca + "</texto></banda></relatorio>");
    d.ImprimirDANFEPDF(&venda.NFe());
    EXPECT_NE(TextoDoPDF(d.ArquivoPDF()).find(marca), std::string::npos) << marca;
  }
}

TEST(DanfeImpressora, ValoresGuardados) {
  TNFeDANFEFR d;
  // The custom percentage holds only under ptPersonalizado: 12.5 set before choosing that mode
  // reads 0, set after it reads 12.5, and changing to ptValorNF brings it back to 0.
  d.SetTributosPercentualPersonalizado(12.5);
  EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
  d.SetTributosPercentual(TPercentualTributos::ptPersonalizado);
  d.SetTributosPercentualPersonalizado(12.5);
  EXPECT_EQ(d.TributosPercentualPersonalizado(), 12.5);
  d.SetTributosPercentual(TPercentualTributos::ptValorNF);
  EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);

  d.CasasDecimais.Set_qCom(5);
  EXPECT_EQ(d.CasasDecimais._qCom(), 2);
  d.CasasDecimais.Set_qCom(3);
  EXPECT_EQ(d.CasasDecimais._qCom(), 3);
  d.CasasDecimais.Set_vUnCom(10);
  EXPECT_EQ(d.CasasDecimais._vUnCom(), 10);
  // The value before this call is 10, so reading 2 shows that an out-of-range number gives the
  // default of 2 and does not keep the last accepted one.
  d.CasasDecimais.Set_vUnCom(-1);
  EXPECT_EQ(d.CasasDecimais._vUnCom(), 2);

  EXPECT_EQ(d.DescricaoViaEstabelec, "Via do Consumidor");
  // The printer has neither a document nor a component here, yet the message is about the
  // unsupported operation, so that refusal must come before any complaint about the missing
  // component.
  EXPECT_EQ(Mensagem([&] { d.ImprimirDANFECancelado(); }),
            "ImprimirCancelado não implementado em: TNFeDANFEFR");
  EXPECT_EQ(Mensagem([&] { d.ImprimirDANFEResumidoPDF(); }),
            "ImprimirDANFEResumidoPDF não implementado em: TNFeDANFEFR");
}

TEST(DanfeImpressora, LigacaoComOComponenteESemDocumento) {
  PastaTemporariaDanfe pasta;
  TNFeDANFEFR d;
  ConfigurarImpressora(d, pasta.Caminho());
  EXPECT_EQ(Mensagem([&] { d.ImprimirDANFEPDF(); }), "Propriedade ComponenteNFe não assinalada.");
  {
    // The inner scope destroys the component while the printer is still alive, which the last
    // check of the test depends on.
    TComponenteNFe c;
    d.SetComponenteNFe(&c);
    EXPECT_EQ(c.DANFE(), &d);
    EXPECT_EQ(d.ComponenteNFe(), &c);
    // An empty set prepares nothing and writes nothing.
    d.ImprimirDANFEPDF();
    EXPECT_EQ(d.ArquivoPDF(), "");
    EXPECT_FALSE(std::filesystem::exists(pasta.Caminho() + "pdf"));
    TNFeDANFEFR outra;
    // A component holds one printer at a time: linking another must also clear the first printer's
    // side, or it would keep pointing to a component that no longer knows it.
    outra.SetComponenteNFe(&c);
    EXPECT_EQ(d.ComponenteNFe(), nullptr);
    EXPECT_EQ(c.DANFE(), &outra);
    outra.SetComponenteNFe(nullptr);
    EXPECT_EQ(c.DANFE(), nullptr);
    // Linked again so that the component's destruction has a live link to clear.
    d.SetComponenteNFe(&c);
  }
  EXPECT_EQ(d.ComponenteNFe(), nullptr);  // the component went away
}

TEST(DanfeImpressora, ConjuntoDoComponenteSaiNumPDFDeUmaPaginaPorDocumento) {
  VendaAssinada venda;
  NotaFiscal& segunda = venda.Componente.NotasFiscais().Add();
  MontarVenda(segunda.NFe(), {});
  // The number changes before Assinar, so the signed document and its key differ from the first
  // sale's, and the file name checked below can tell the two apart.
  segunda.NFe().Ide.nNF = 102;
  segunda.Assinar();
  // Without a protocol this normally issued sale would be refused as not being a receipt, so it
  // borrows the first sale's.
  segunda.NFe().procNFe = venda.NFe().procNFe;
  TNFeDANFEFR d;
  ConfigurarImpressora(d, venda.Pasta.Caminho());
  d.SetComponenteNFe(&venda.Componente);
  d.Detalhado = true;
  d.ImprimirDANFEPDF();
  // Named after the last document prepared.
  EXPECT_NE(d.ArquivoPDF().find(OnlyNumber(segunda.NFe().infNFe.ID) + "-nfe.pdf"),
            std::string::npos);
  std::string info;
  Executar("pdfinfo " + Sh(d.ArquivoPDF()), info);
  // The leading line break lets campo find a field on the first line too, since it searches for a
  // line break followed by the name.
  info = "\n" + info;
  // Returns the trimmed value of one pdfinfo field, or an empty string if it is absent. For
  // "\nPages: 2\n", i is 0 and the value starts at 0 + 5 + 2 = 7, past the line break, the name
  // and the colon; it ends at the next line break.
  auto campo = [&info](const std::string& nome) {
    const auto i = info.find("\n" + nome + ":");
    if (i == std::string::npos) return std::string();
    const auto fim = info.find('\n', i + 1);
    return Trim(info.substr(i + nome.size() + 2, fim - i - nome.size() - 2));
  };
  EXPECT_EQ(campo("Pages"), "2") << info;
  EXPECT_EQ(campo("Title"), "Nota Fiscal Eletrônica") << info;
  EXPECT_EQ(campo("Creator"), "Balcão teste") << info;
  const std::string texto = TextoDoPDF(d.ArquivoPDF());
  EXPECT_NE(texto.find("000.000.101"), std::string::npos);
  EXPECT_NE(texto.find("000.000.102"), std::string::npos);
}

TEST(DanfeImpressora, DocumentoQueNaoEReciboNaoImprime) {
  struct Caso {
    const char* nome;
    bool autorizada;
    int cStat;
  };
  // The flag only decides whether VendaAssinada fills in a protocol. The first case has none, so
  // its cStat is not used; the other two carry a protocol whose status is not an authorization.
  for (const Caso& caso : {Caso{"nunca enviada", false, 0}, Caso{"rejeitada", true, 539},
                           Caso{"denegada", true, 302}}) {
    OpcoesVenda o;
    o.Autorizada = caso.autorizada;
    o.cStat = caso.cStat;
    VendaAssinada venda(o);
    TNFeDANFEFR d;
    ConfigurarImpressora(d, venda.Pasta.Caminho());
    const std::string m = Mensagem([&] { d.ImprimirDANFEPDF(&venda.NFe()); });
    EXPECT_NE(m.find("DANFE não impresso"), std::string::npos) << caso.nome << ": " << m;
    // The output folder must not even be created, so the refusal has to come before anything is
    // written.
    EXPECT_FALSE(std::filesystem::exists(venda.Pasta.Caminho() + "pdf")) << caso.nome;
  }
}

TEST(DanfeImpressora, DocumentoSemQRCodeMostraAvisoEmVezDeQuadradoVazio) {
  VendaAssinada venda;
  // Cleared after signing, while the protocol stays in place, so the document still counts as a
  // receipt and only the code is missing.
  venda.NFe().infNFeSupl.qrCode.clear();
  TNFeDANFEFR d;
  ConfigurarImpressora(d, venda.Pasta.Caminho());
  d.ImprimirDANFEPDF(&venda.NFe());
  const std::string texto = SemEspacos(TextoDoPDF(d.ArquivoPDF()));
  EXPECT_NE(texto.find(SemEspacos("QR CODE AUSENTE NO DOCUMENTO")), std::string::npos) << texto;
  EXPECT_EQ(QRCodeDoPDF(d.ArquivoPDF(), venda.Pasta.Caminho()), "");
}

TEST(DanfeImpressora, VisualizacaoPeloProgramaEImpressaoNegadaSemEla) {
  VendaAssinada venda;
  TNFeDANFEFR d;
  ConfigurarImpressora(d, venda.Pasta.Caminho());
  d.MostrarPreview = true;
  EXPECT_EQ(Mensagem([&] { d.ImprimirDANFE(&venda.NFe()); }),
            "Visualização de impressão não disponível neste programa.");
  int chamadas = 0;
  // The callback counts its calls and never runs the painting function it receives, so the test
  // needs no screen or real printer.
  d.Visualizar = [&](QPrinter&, const std::function<void(QPrinter&)>&) { ++chamadas; };
  d.ImprimirDANFE(&venda.NFe());
  EXPECT_EQ(chamadas, 1);
  // The entry point overwrites Detalhado and the value stays on the printer afterwards: the full
  // receipt leaves it true, the summary leaves it false.
  EXPECT_TRUE(d.Detalhado);
  d.ImprimirDANFEResumido(&venda.NFe());
  EXPECT_FALSE(d.Detalhado);
}

}  // namespace
}  // namespace balcao::teste
