// Helpers of the receipt suites: a signed NFC-e of the shop (made by the
// fiscal component with the test certificate), its protocol as the
// authority would give it, a printer set up with the shipped template, and
// the outside judges (pdftotext, pdftoppm + zbarimg).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "fiscal/component/NotaFiscal.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/AmbienteTeste.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao::teste {

inline const std::string kModeloDANFE = std::string(BALCAO_SOURCE_DIR) + "/data/DANFeNFCe.xml";

struct OpcoesVenda {
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  TTipoEmissao Emissao = TTipoEmissao::teNormal;
  int Itens = 3;
  bool ComCPF = true;
  bool Autorizada = true;  // a protocol of the authority (cStat 100)
  int cStat = 100;
  TVersaoQrCode VersaoQRCode = TVersaoQrCode::veqr200;
};

// Fills a sale of `Itens` items (the first one with an accented name), a
// discount, two payments with change, approximate taxes and a CPF consumer.
inline void MontarVenda(TNFe& nfe, const OpcoesVenda& o) {
  PreencherVenda(nfe);
  nfe.Ide.tpAmb = o.Ambiente;
  nfe.Ide.tpEmis = o.Emissao;
  if (o.Emissao != TTipoEmissao::teNormal) {
    nfe.Ide.dhCont = nfe.Ide.dEmi;
    nfe.Ide.xJust = "SEM COMUNICACAO COM A SEFAZ AUTORIZADORA";
  }
  nfe.Det.Clear();
  Currency total;
  for (int i = 0; i < o.Itens; ++i) {
    TDetCollectionItem& det = nfe.Det.Add();
    TProd& p = det.Prod;
    p.nItem = i + 1;
    p.cProd = std::string("P").append(std::to_string(1000 + i));
    p.cEAN = "SEM GTIN";
    p.xProd = i == 0 ? std::string("PÃO FRANCÊS")
                     : std::string("PRODUTO NUMERO ").append(std::to_string(i + 1));
    if (i == 0 && o.Ambiente == TTipoAmbiente::taHomologacao)
      p.xProd = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    p.NCM = "19052090";
    p.CFOP = "5102";
    p.uCom = "UN";
    p.qCom = Currency(2);
    p.vUnCom = 6.25;
    p.vProd = Currency::FromString("12.50");
    p.cEANTrib = "SEM GTIN";
    p.uTrib = "UN";
    p.qTrib = Currency(2);
    p.vUnTrib = 6.25;
    det.Imposto.vTotTrib = Currency::FromString("1.25");
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCstPis::pis99;
    det.Imposto.COFINS.CST = TCstCofins::cof99;
    total += p.vProd;
  }
  const Currency desconto = Currency::FromString("0.50");
  nfe.Det.Items(0).Prod.vDesc = desconto;
  TICMSTot& t = nfe.Total.ICMSTot;
  t.vProd = total;
  t.vDesc = desconto;
  t.vNF = total - desconto;
  t.vTotTrib = Currency::FromString("1.25").Multiply(Currency(o.Itens));
  if (o.ComCPF) {
    nfe.Dest.CNPJCPF = "52998224725";
    nfe.Dest.xNome = o.Ambiente == TTipoAmbiente::taHomologacao
                         ? "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
                         : "MARIA DAS DORES";
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
  }
  nfe.pag.Clear();
  TpagCollectionItem& cartao = nfe.pag.Add();
  cartao.tPag = TFormaPagamento::fpCartaoDebito;
  cartao.vPag = Currency(10);
  cartao.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
  TpagCollectionItem& dinheiro = nfe.pag.Add();
  dinheiro.tPag = TFormaPagamento::fpDinheiro;
  dinheiro.vPag = t.vNF - Currency(10) + Currency(5);
  nfe.pag.vTroco = Currency(5);
  nfe.Emit.EnderEmit.fone = "1133334444";
  nfe.InfAdic.infCpl = "OBRIGADO PELA PREFERENCIA";
}

// A component as the shop runs it with one signed sale in its set.
class VendaAssinada {
 public:
  explicit VendaAssinada(const OpcoesVenda& o = {}) {
    ConfigurarComoLoja(Componente, Pasta.Caminho());
    Componente.Configuracoes().WebServices().Ambiente = o.Ambiente;
    Componente.Configuracoes().Geral().VersaoQRCode = o.VersaoQRCode;
    NotaFiscal& nota = Componente.NotasFiscais().Add();
    MontarVenda(nota.NFe(), o);
    nota.Assinar();
    if (o.Autorizada) {
      TProcNFe& proc = nota.NFe().procNFe;
      proc.tpAmb = o.Ambiente;
      proc.chNFe = OnlyNumber(nota.NFe().infNFe.ID);
      proc.nProt = "135240000098765";
      proc.dhRecbto = EncodeDateTime(2024, 3, 15, 10, 30, 5, 0);
      proc.cStat = o.cStat;
      proc.xMotivo = "Autorizado o uso da NF-e";
    }
  }

  TNFe& NFe() { return Componente.NotasFiscais().Items(0).NFe(); }

  PastaPrograma Pasta;
  TComponenteNFe Componente;
};

// A printer with the shipped template, writing PDFs under `pasta`.
inline void ConfigurarImpressora(TNFeDANFEFR& d, const std::string& pasta) {
  d.FastFile = kModeloDANFE;
  d.SetPathPDF(pasta + "pdf");
  d.MostrarPreview = false;
  d.Sistema = "Balcão teste";
}

inline std::string Sh(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The text of a PDF as pdftotext reads it, in its physical layout.
inline std::string TextoDoPDF(const std::string& pdf) {
  std::string saida;
  Executar("pdftotext -layout -enc UTF-8 " + Sh(pdf) + " -", saida);
  return saida;
}

// The text without blanks and line breaks: receipts wrap long lines at
// different places on 80 and 58 mm paper.
inline std::string SemEspacos(const std::string& texto) {
  std::string r;
  for (char c : texto)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\f') r += c;
  return r;
}

// What zbarimg decodes from the PDF's first page rendered at 300 dpi.
inline std::string QRCodeDoPDF(const std::string& pdf, const std::string& pasta) {
  std::string saida;
  const std::string png = pasta + "pagina";
  Executar("pdftoppm -r 300 -gray -png -singlefile " + Sh(pdf) + " " + Sh(png), saida);
  Executar("zbarimg --nodbus --raw -q -Sdisable -Sqrcode.enable " + Sh(png + ".png") + " >" +
               Sh(pasta + "qrcode.txt"),
           saida);
  saida = LerArquivo(pasta + "qrcode.txt");
  while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
  return saida;
}

// A temporary folder removed at destruction (with a trailing delimiter).
class PastaTemporariaDanfe {
 public:
  PastaTemporariaDanfe() {
    std::string modelo = (std::filesystem::temp_directory_path() / "balcao-danfe-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp falhou");
    FCaminho = modelo + "/";
  }
  ~PastaTemporariaDanfe() {
    std::error_code ec;
    std::filesystem::remove_all(FCaminho, ec);
  }
  PastaTemporariaDanfe(const PastaTemporariaDanfe&) = delete;
  PastaTemporariaDanfe& operator=(const PastaTemporariaDanfe&) = delete;
  const std::string& Caminho() const { return FCaminho; }

 private:
  std::string FCaminho;
};

}  // namespace balcao::teste
