// The report data of a receipt: the tables the template reads, checked
// field by field for the cases where the rules branch (summary or detailed,
// consumer texts, "SEM GTIN", change rows, homologation and authorized
// production messages, number and text formats) and the before-print rules.
#include <gtest/gtest.h>

#include <QImage>

#include "fiscal/danfe/QRCodeDANFE.h"
#include "fiscal/model/UtilDatas.h"
#include "support/ReciboTeste.h"
#include "validators/Formatacao.h"

namespace balcao::teste {
namespace {

// A printer whose data module is loaded with one document.
struct Carga {
  // The settings take the sale's temporary folder, so each Carga writes under its own path and
  // cases don't meet in one directory.
  explicit Carga(const OpcoesVenda& o = {}) : venda(o) {
    ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  }
  // Edits to the sale or to the printer's settings must come before this call, since the tables
  // are filled here. It can be called again on the same Carga to load after another change, and
  // the returned reference lives as long as danfe.
  const TNFeFRClass& Carregar() {
    danfe.SetComponenteNFe(&venda.Componente);
    // Preparation copies the settings and loads the tables.
    auto r = danfe.GetPreparedReport(&venda.NFe());
    // EXPECT rather than ASSERT: an ASSERT macro returns void and would not compile in a function
    // that returns a reference.
    EXPECT_TRUE(r.has_value());
    // The tables are re-filled for the inspection (the preparation let go
    // of the document).
    TNFeFRClass& dm = danfe.dmDanfe();
    // The document has to be set before the load, because CarregaDadosNFe takes no argument and
    // reads it from the module.
    dm.NFe = &venda.NFe();
    dm.CarregaDadosNFe();
    return dm;
  }
  // Rows count from zero and the text comes back as the template would show it, with comma
  // decimals. Meaningful only after Carregar has filled the tables.
  std::string Campo(const char* tabela, const char* campo, int linha = 0) {
    return danfe.dmDanfe().Tabela(tabela)->Texto(linha, campo);
  }
  // The numeric reading of a field, for amounts and dates that are compared as values instead of
  // as formatted text.
  double Real(const char* tabela, const char* campo, int linha = 0) {
    return danfe.dmDanfe().Tabela(tabela)->Real(linha, campo);
  }
  // Declared before danfe so that it is built first and destroyed last: danfe is handed a pointer
  // to this sale's Componente.
  VendaAssinada venda;
  TNFeDANFEFR danfe;
};

TEST(DanfeDados, ResumidoNaoTemItensEDetalhadoTemUmaLinhaPorItem) {
  Carga c;
  // The same Carga is loaded twice, so the second count also shows that a reload follows the
  // current Detalhado value.
  c.danfe.Detalhado = false;
  EXPECT_EQ(c.Carregar().Tabela("DadosProdutos")->Count(), 0);
  c.danfe.Detalhado = true;
  EXPECT_EQ(c.Carregar().Tabela("DadosProdutos")->Count(), 3);
  // 2 × 6,25 gives 12,50, and taking off 0,50 leaves 12,00; the unit price below stays the one
  // before the discount.
  EXPECT_EQ(c.Campo("DadosProdutos", "VProd", 0), "12,00");  // net of the 0,50 discount
  EXPECT_EQ(c.Campo("DadosProdutos", "Quantidade", 0), "2,00");
  EXPECT_EQ(c.Campo("DadosProdutos", "ValorUnitario", 0), "6,25");
}

TEST(DanfeDados, TextoDoConsumidor) {
  struct Caso {
    std::string cnpjcpf, estrangeiro, nome, esperado;
  };
  // At most one identification is filled per row. The text starts with the label of whichever is
  // present, and with none of them the fixed "not identified" text is expected.
  for (const Caso& caso : std::vector<Caso>{
           {"", "", "", "CONSUMIDOR NÃO IDENTIFICADO"},
           {"52998224725", "", "MARIA", "CPF: 529.982.247-25 MARIA"},
           {"06157250000116", "", "EMPRESA X", "CNPJ: 06.157.250/0001-16 EMPRESA X"},
           {"", "AB123456", "JOHN DOE", "ESTRANGEIRO: AB123456 JOHN DOE"},
       }) {
    // A new Carga per case, so no recipient data is left over from the previous row.
    Carga c;
    c.venda.NFe().Dest.CNPJCPF = caso.cnpjcpf;
    c.venda.NFe().Dest.idEstrangeiro = caso.estrangeiro;
    c.venda.NFe().Dest.xNome = caso.nome;
    c.Carregar();
    EXPECT_EQ(c.Campo("Destinatario", "Consumidor"), caso.esperado);
  }
  Carga endereco;
  TenderDest& e = endereco.venda.NFe().Dest.EnderDest;
  e.xLgr = "RUA A";
  e.nro = "10";
  e.xBairro = "CENTRO";
  e.xMun = "São João d'Aliança";
  e.UF = "GO";
  endereco.Carregar();
  // The recipient is the sale's default one. Address lines are joined by a bare \r, and the city
  // is folded to unaccented capitals while its apostrophe stays.
  EXPECT_EQ(endereco.Campo("Destinatario", "Consumidor"),
            "CPF: 529.982.247-25 MARIA DAS DORES\rRUA A, 10\rCENTRO - SAO JOAO D'ALIANCA/GO");
}

TEST(DanfeDados, CodigoEANSoQuandoNaoESemGTIN) {
  Carga c;
  c.danfe.Detalhado = true;
  c.danfe.UsaCodigoEanImpressao = true;
  // Items counts from zero, so this is the second item and shows up in row 1; row 0 keeps "SEM
  // GTIN" and falls back to the product code.
  c.venda.NFe().Det.Items(1).Prod.cEAN = "7891000315507";
  c.Carregar();
  EXPECT_EQ(c.Campo("DadosProdutos", "CProd", 0), "P1000");  // "SEM GTIN"
  EXPECT_EQ(c.Campo("DadosProdutos", "CProd", 1), "7891000315507");
}

TEST(DanfeDados, TrocoDoDocumentoOuDaImpressora) {
  Carga doc;
  doc.Carregar();
  // The document brings its own change of 5: the total paid is 37,50 + 5 = 42,50, and the payment
  // table keeps its two rows without an extra one for change.
  EXPECT_EQ(doc.Real("CalculoImposto", "vTroco"), 5);
  EXPECT_EQ(doc.Real("CalculoImposto", "vTotPago"), 37.5 + 5);
  EXPECT_EQ(doc.danfe.dmDanfe().Tabela("Pagamento")->Count(), 2);

  Carga impressora;
  // With the document's change reset to a default Currency, the printer's value of 2 is the one
  // left to use, and it is appended as a third row after the two payments.
  impressora.venda.NFe().pag.vTroco = Currency();
  impressora.danfe.vTroco = Currency(2);
  impressora.Carregar();
  EXPECT_EQ(impressora.Real("CalculoImposto", "vTroco"), 2);
  const TabelaRelatorio& pag = *impressora.danfe.dmDanfe().Tabela("Pagamento");
  // ASSERT stops the test here if the change row is missing, before row 2 is read below.
  ASSERT_EQ(pag.Count(), 3);
  EXPECT_EQ(pag.Texto(2, "tPag"), "Troco R$");
  EXPECT_EQ(pag.Real(2, "vPag"), 2);
  EXPECT_EQ(pag.Texto(0, "tPag"), "Cartão de Débito");
}

TEST(DanfeDados, MensagensDeHomologacaoEDeProducaoAutorizada) {
  OpcoesVenda homologacao;
  homologacao.Ambiente = TTipoAmbiente::taHomologacao;
  Carga h(homologacao);
  const TNFeFRClass& dh = h.Carregar();
  EXPECT_EQ(h.Campo("Identificacao", "MensagemFiscal"),
            "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
  EXPECT_EQ(h.Campo("Parametros", "Mensagem0"), "NFe sem Valor Fiscal - HOMOLOGAÇÃO\n\r");
  // In each Visivel check of this test the second argument is the opposite of the expected result,
  // so a call that merely handed it back would fail.
  EXPECT_FALSE(dh.Visivel("ChildContingenciaCabecalho", true));

  Carga p;
  const TNFeFRClass& dp = p.Carregar();
  EXPECT_EQ(p.Campo("Identificacao", "MensagemFiscal"), "ÁREA DE MENSAGEM FISCAL");
  EXPECT_EQ(p.Campo("Parametros", "Contingencia_Descricao"), "PROTOCOLO DE AUTORIZAÇÃO DE USO");
  // Protocol number and receipt time joined by one space; nProt below holds the number alone.
  EXPECT_EQ(p.Campo("Parametros", "Contingencia_Valor"), "135240000098765 15/03/2024 10:30:05");
  EXPECT_EQ(p.Campo("Parametros", "Mensagem0"), "");
  EXPECT_EQ(p.Campo("Parametros", "nProt"), "135240000098765");
  EXPECT_TRUE(dp.Visivel("Memo25", false));
  EXPECT_TRUE(dp.Visivel("ValorTributos", false));
  EXPECT_FALSE(dp.Visivel("ImgLogo", true));  // no logo set
  // Number 101 is padded to nine digits and split in threes.
  EXPECT_EQ(p.Campo("Identificacao", "NNF"), "000.000.101");
  // The 44 digits of the key in groups of four make 11 groups with 10 separators between them: 44
  // + 10 = 54.
  EXPECT_EQ(p.Campo("Identificacao", "Chave").size(), 54u);
  EXPECT_EQ(p.Campo("Identificacao", "URL"), p.venda.NFe().infNFeSupl.urlChave);

  OpcoesVenda contingencia;
  // An offline sale without authorization: the contingency header appears, Memo25 is hidden, and
  // the notice is also searched for inside the longer OBS text.
  contingencia.Emissao = TTipoEmissao::teOffLine;
  contingencia.Autorizada = false;
  Carga o(contingencia);
  const TNFeFRClass& d = o.Carregar();
  EXPECT_EQ(o.Campo("Identificacao", "MensagemFiscal"),
            "EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização");
  EXPECT_TRUE(d.Visivel("ChildContingenciaCabecalho", false));
  EXPECT_FALSE(d.Visivel("Memo25", true));
  EXPECT_NE(o.Campo("InformacoesAdicionais", "OBS").find("DANFE EM CONTINGÊNCIA"),
            std::string::npos);

  // Cancelled after authorization: the mark and the cancellation caption.
  OpcoesVenda cancelada;
  cancelada.cStat = 101;
  Carga x(cancelada);
  x.Carregar();
  EXPECT_EQ(x.Campo("Parametros", "Mensagem0"), "NFe Cancelada\n\r");
  EXPECT_EQ(x.Campo("Parametros", "Contingencia_Descricao"),
            "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");
}

TEST(DanfeDados, ProtocoloInformadoNaImpressora) {
  Carga c;
  // The text set on the printer wins over the protocol the document carries. It is shown whole in
  // Contingencia_Valor and also split at the dash into the number and the receipt time.
  c.danfe.ProtocoloNFe = "135240000011111 - 16/03/2024 08:00:01";
  c.Carregar();
  EXPECT_EQ(c.Campo("Parametros", "Contingencia_Valor"), "135240000011111 - 16/03/2024 08:00:01");
  EXPECT_EQ(c.Campo("Parametros", "nProt"), "135240000011111");
  // In this format "nn" stands for minutes, as "mm" is the month.
  EXPECT_EQ(FormatDateTimeBr(c.Real("Parametros", "dhRecbto"), "dd/mm/yyyy hh:nn:ss"),
            "16/03/2024 08:00:01");
}

TEST(DanfeDados, FormatosDeTelefoneCEPDinheiroEMunicipio) {
  EXPECT_EQ(FormatarFone("1133334444"), "(11)3333-4444");
  EXPECT_EQ(FormatarFone("33334444"), "3333-4444");
  EXPECT_EQ(FormatarDinheiro(1234.5), "1.234,50");
  EXPECT_EQ(FormatarDinheiro(0), "0,00");
  EXPECT_EQ(FormatarDinheiro(1234567.891), "1.234.567,89");
  EXPECT_EQ(DobrarMaiusculas("São João d'Aliança-Ñandú ÿ"), "SAO JOAO D'ALIANCA-NANDU Y");
  // The sign without a plain equivalent becomes a single space although it takes two bytes in
  // UTF-8, so the result ends in two spaces: the original one and the replacement.
  EXPECT_EQ(DobrarMaiusculas("Itaú ©"), "ITAU  ");
  Carga c;
  // The postal code is held as a number, which drops the leading zero; formatting has to pad
  // 1001000 back to eight digits to give 01001-000.
  c.venda.NFe().Emit.EnderEmit.CEP = 1001000;
  c.Carregar();
  EXPECT_EQ(c.Campo("Emitente", "CEP"), "01001-000");
  EXPECT_EQ(c.Campo("Emitente", "Fone"), "(11)3333-4444");
  EXPECT_EQ(c.Campo("Emitente", "DADOS_ENDERECO"),
            "RUA DAS FLORES, 5 - CENTRO - SAO PAULO - SP - CEP: 01001-000\r Fone: (11)3333-4444");
}

TEST(DanfeDados, TextosMaisLongosQueOCampoSaoCortados) {
  Carga c;
  c.venda.NFe().Emit.xNome = std::string(58, 'A') + "ÇÃO";  // 61 characters
  c.Carregar();
  // The cut is at 60 characters, not bytes. Each accented letter takes two bytes, so the kept text
  // has 62 bytes, and a cut at 60 bytes would have lost the final "Ã".
  EXPECT_EQ(c.Campo("Emitente", "XNome"), std::string(58, 'A') + "ÇÃ");
}

TEST(DanfeDados, QRCodeNuncaRecalculado) {
  Carga c;
  const std::string original = c.venda.NFe().infNFeSupl.qrCode;
  // The component would build another text with another CSC.
  c.venda.Componente.Configuracoes().Geral().SetCSC("OUTROCSCOUTROCSCOUTROCSC");
  EXPECT_EQ(c.Carregar().TextoQRCode(), original);
  // An emptied text must stay empty after a reload, even though the component is configured and
  // could build one.
  c.venda.NFe().infNFeSupl.qrCode.clear();
  EXPECT_EQ(c.Carregar().TextoQRCode(), "");
}

TEST(DanfeDados, ImagemDoQRCodeTemUmPixelPorModuloMaisAZonaDeSilencio) {
  const std::string texto = "https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + std::string(256, '7');
  // The expected version depends on the byte count, so a change to the address must stop the test
  // here and not show up as a puzzling size below.
  ASSERT_EQ(texto.size(), 300u);
  QImage imagem;
  PintarQRCode(texto, imagem);
  const MatrizQRCode m = CodificarQRCode(texto);
  // 300 bytes need version 13 at level M (capacity 331): 17 + 4 × 13 = 69
  // modules, plus the quiet zone on each side.
  EXPECT_EQ(m.Lado, 69 + 2 * kMargemQRCode);
  // Lado already includes both margins, so equal width means exactly one pixel per module.
  EXPECT_EQ(imagem.width(), m.Lado);
  EXPECT_EQ(imagem.height(), m.Lado);
  EXPECT_EQ(imagem.pixelColor(0, 0), QColor(Qt::white));
  // The finder pattern's corner.
  EXPECT_EQ(imagem.pixelColor(kMargemQRCode, kMargemQRCode), QColor(Qt::black));
}

}  // namespace
}  // namespace balcao::teste
