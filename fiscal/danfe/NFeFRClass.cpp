/*
 * Copies a document, its events or a number voiding into named in-memory tables for a report
 * template to read. CarregaDadosNFe empties the tables, writes one Parametros row from the printer
 * settings and, when NFe is set, runs the loaders of the document's parts. CarregaDadosEventos and
 * CarregaDadosInutilizacao add to that result and so must come after it. Many values are stored as
 * finished text in Brazilian format, others as numbers or dates. Visivel and TextoQRCode answer
 * questions about the document currently set, Visivel also from the Parametros row.
 */
#include "fiscal/danfe/NFeFRClass.h"

#include <stdexcept>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/danfe/NFeDANFEClass.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/ConversaoImpostos.h"
#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/ConversaoVeiculos.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/webservices/NFeEnvEvento.h"
#include "fiscal/webservices/NFeInutilizacao.h"
#include "validators/CaracteresCNPJ.h"
#include "validators/Formatacao.h"

namespace balcao {
namespace {

using C = CampoRelatorio;
// Short names for the field types keep the lists below readable. The number that follows them is
// zero for each field that is not text.
constexpr TTipoCampoRelatorio S = TTipoCampoRelatorio::Texto;
constexpr TTipoCampoRelatorio R = TTipoCampoRelatorio::Real;
constexpr TTipoCampoRelatorio I = TTipoCampoRelatorio::Inteiro;
constexpr TTipoCampoRelatorio D = TTipoCampoRelatorio::DataHora;
constexpr TTipoCampoRelatorio B = TTipoCampoRelatorio::Blob;

// The names here are a contract: T and Tabela compare table names exactly, and the loaders write
// to the fields by name. A renamed table or field has to be changed in its loader and in the
// templates that mention it.
std::vector<std::unique_ptr<TabelaRelatorio>> CriarTabelas() {
  std::vector<std::unique_ptr<TabelaRelatorio>> t;
  auto nova = [&](const char* nome, std::vector<CampoRelatorio> campos) {
    t.push_back(std::make_unique<TabelaRelatorio>(nome, std::move(campos)));
  };
  // Address columns shared by the pickup and delivery tables, which are created further down.
  const std::vector<C> endereco = {{"XLgr", S, 60},    {"Nro", S, 60}, {"XCpl", S, 60},
                                   {"XBairro", S, 60}, {"CMun", S, 7}, {"XMun", S, 60},
                                   {"UF", S, 2}};
  nova("Identificacao", {{"Id", S, 44},        {"Chave", S, 60},
                         {"cUF", S, 2},        {"cNF", S, 9},
                         {"NatOp", S, 60},     {"IndPag", S, 1},
                         {"Mod_", S, 2},       {"Serie", S, 3},
                         {"NNF", S, 11},       {"DEmi", S, 19},
                         {"DSaiEnt", S, 10},   {"TpNF", S, 1},
                         {"CMunFG", S, 7},     {"TpImp", S, 1},
                         {"TpEmis", S, 1},     {"CDV", S, 1},
                         {"TpAmb", S, 1},      {"FinNFe", S, 1},
                         {"ProcEmi", S, 1},    {"VerProc", S, 6},
                         {"HoraSaida", S, 10}, {"MensagemFiscal", S, 200},
                         {"URL", S, 1000}});
  nova("Emitente",
       {{"CNPJ", S, 18},  {"XNome", S, 60}, {"XFant", S, 60},     {"XLgr", S, 60},
        {"Nro", S, 60},   {"XCpl", S, 60},  {"XBairro", S, 60},   {"CMun", S, 7},
        {"XMun", S, 60},  {"UF", S, 2},     {"CEP", S, 9},        {"CPais", S, 4},
        {"XPais", S, 60}, {"Fone", S, 15},  {"IE", S, 15},        {"IM", S, 15},
        {"IEST", S, 15},  {"CRT", S, 1},    {"DESCR_CST", S, 30}, {"DADOS_ENDERECO", S, 1000}});
  nova("Destinatario", {{"CNPJCPF", S, 18},
                        {"XNome", S, 60},
                        {"XLgr", S, 60},
                        {"Nro", S, 60},
                        {"XCpl", S, 60},
                        {"XBairro", S, 60},
                        {"CMun", S, 7},
                        {"XMun", S, 60},
                        {"UF", S, 2},
                        {"CEP", S, 9},
                        {"CPais", S, 4},
                        {"XPais", S, 60},
                        {"Fone", S, 15},
                        {"IE", S, 18},
                        {"Consumidor", S, 150}});
  nova("DadosProdutos", {{"ChaveNFe", S, 50},
                         {"CProd", S, 60},
                         {"cEAN", S, 60},
                         {"XProd", S, 120},
                         {"infAdProd", S, 1000},
                         {"DescricaoProduto", S, 2000},
                         {"NCM", S, 9},
                         {"EXTIPI", S, 8},
                         {"genero", S, 8},
                         {"CFOP", S, 4},
                         {"UCom", S, 6},
                         {"QCom", R, 0},
                         {"VUnCom", R, 0},
                         {"VProd", S, 18},
                         {"cEANTrib", S, 60},
                         {"UTrib", S, 6},
                         {"QTrib", R, 0},
                         {"vUnTrib", R, 0},
                         {"vFrete", S, 18},
                         {"vSeg", S, 18},
                         {"vOutro", S, 18},
                         {"vDesc", S, 18},
                         {"ORIGEM", S, 1},
                         {"CST", S, 3},
                         {"vBC", S, 18},
                         {"pICMS", S, 18},
                         {"vICMS", S, 18},
                         {"vBcST", S, 18},
                         {"vICMSST", S, 18},
                         {"vIPI", S, 18},
                         {"pIPI", S, 18},
                         {"VTotTrib", S, 18},
                         {"vISSQN", S, 18},
                         {"vBcISSQN", S, 18},
                         {"nLote", S, 20},
                         {"qLote", R, 0},
                         {"dFab", D, 0},
                         {"dVal", D, 0},
                         {"Unidade", S, 14},
                         {"Quantidade", S, 18},
                         {"ValorUnitario", S, 18},
                         {"Valorliquido", S, 18},
                         {"ValorAcrescimos", S, 18}});
  nova("CalculoImposto",
       {{"VBC", R, 0},       {"VICMS", R, 0},        {"VBCST", R, 0},    {"VST", R, 0},
        {"VProd", R, 0},     {"VFrete", R, 0},       {"VSeg", R, 0},     {"VDesc", R, 0},
        {"VII", R, 0},       {"VIPI", R, 0},         {"VPIS", R, 0},     {"VCOFINS", R, 0},
        {"VOutro", R, 0},    {"VNF", R, 0},          {"VTotTrib", R, 0}, {"ValorApagar", R, 0},
        {"VTribPerc", R, 0}, {"VTribFonte", S, 100}, {"vTroco", R, 0},   {"vTotPago", R, 0}});
  nova("Transportador", {{"ModFrete", S, 20},
                         {"CNPJCPF", S, 18},
                         {"XNome", S, 60},
                         {"IE", S, 15},
                         {"XEnder", S, 60},
                         {"XMun", S, 60},
                         {"UF", S, 2}});
  nova("Veiculo", {{"PLACA", S, 8}, {"UF", S, 2}, {"RNTC", S, 20}});
  nova("Volumes", {{"QVol", R, 0},
                   {"Esp", S, 60},
                   {"Marca", S, 60},
                   {"NVol", S, 60},
                   {"PesoL", R, 0},
                   {"PesoB", R, 0}});
  nova("Eventos", {{"DescricaoTipoEvento", S, 150},
                   {"Modelo", S, 2},
                   {"Serie", S, 3},
                   {"Numero", S, 9},
                   {"MesAno", S, 5},
                   {"Barras", S, 44},
                   {"ChaveAcesso", S, 60},
                   {"cOrgao", S, 2},
                   {"tpAmb", S, 100},
                   {"dhEvento", D, 0},
                   {"TipoEvento", S, 6},
                   {"DescEvento", S, 100},
                   {"nSeqEvento", S, 2},
                   {"versaoEvento", S, 4},
                   {"cStat", S, 3},
                   {"xMotivo", S, 100},
                   {"nProt", S, 20},
                   {"dhRegEvento", D, 0},
                   {"xJust", S, 1000},
                   {"xCondUso", S, 2000},
                   {"xCorrecao", S, 1000}});
  nova("ISSQN",
       {{"vSERV", R, 0}, {"vBC", R, 0}, {"vISS", R, 0}, {"vDescIncond", R, 0}, {"vISSRet", R, 0}});
  nova("Fatura", {{"iForma", I, 0},
                  {"Pagamento", S, 20},
                  {"nFat", S, 60},
                  {"vOrig", R, 0},
                  {"vDesc", R, 0},
                  {"vLiq", R, 0}});
  // Both tables get the CNPJ followed by the seven address columns. They must stay alike, because
  // one routine, CarregaLocal, fills either of them.
  std::vector<C> local = {{"CNPJ", S, 18}};
  local.insert(local.end(), endereco.begin(), endereco.end());
  nova("LocalRetirada", local);
  nova("LocalEntrega", local);
  nova("InformacoesAdicionais", {{"OBS", S, 6900}, {"LinhasOBS", I, 0}});
  nova("Pagamento", {{"tPag", S, 50},
                     {"vPag", R, 0},
                     {"vTroco", R, 0},
                     {"CNPJ", S, 50},
                     {"tBand", S, 50},
                     {"cAut", S, 20}});
  nova("Parametros", {{"poscanhoto", S, 1},
                      {"ResumoCanhoto", S, 200},
                      {"Mensagem0", S, 60},
                      {"Imagem", S, 256},
                      {"Sistema", S, 150},
                      {"Usuario", S, 60},
                      {"Fax", S, 60},
                      {"Site", S, 60},
                      {"Email", S, 60},
                      {"Desconto", S, 60},
                      {"TotalLiquido", S, 60},
                      {"ChaveAcesso_Descricao", S, 90},
                      {"Contingencia_ID", S, 36},
                      {"Contingencia_Descricao", S, 60},
                      {"Contingencia_Valor", S, 60},
                      {"LinhasPorPagina", I, 0},
                      {"LogoExpandido", S, 1},
                      {"DESCR_CST", S, 30},
                      {"ConsultaAutenticidade", S, 300},
                      {"sDisplayFormat", S, 25},
                      {"iFormato", I, 0},
                      {"Casas_qCom", I, 0},
                      {"Casas_vUnCom", I, 0},
                      {"Mask_qCom", S, 30},
                      {"Mask_vUnCom", S, 30},
                      {"LogoCarregado", B, 0},
                      {"QrCodeCarregado", B, 0},
                      {"DescricaoViaEstabelec", S, 30},
                      {"QtdeItens", I, 0},
                      {"ExpandirDadosAdicionaisAuto", S, 1},
                      {"ImprimeDescAcrescItem", I, 0},
                      {"nProt", S, 30},
                      {"dhRecbto", D, 0}});
  nova("Duplicatas", {{"NDup", S, 60}, {"DVenc", S, 10}, {"VDup", R, 0}, {"ChaveNFe", S, 50}});
  nova("Inutilizacao", {{"ID", S, 44},
                        {"CNPJ", S, 18},
                        {"nProt", S, 20},
                        {"Modelo", S, 2},
                        {"Serie", S, 3},
                        {"Ano", S, 4},
                        {"nNFIni", S, 9},
                        {"nNFFin", S, 9},
                        {"xJust", S, 255},
                        {"versao", S, 6},
                        {"TpAmb", S, 32},
                        {"verAplic", S, 20},
                        {"cStat", S, 3},
                        {"xMotivo", S, 255},
                        {"cUF", S, 2},
                        {"dhRecbto", D, 0}});
  return t;
}

// Sums and differences are made in Currency and converted afterwards, as in Dbl(p.vProd -
// p.vDesc), so that binary rounding does not enter the amounts before they are formatted.
double Dbl(Currency c) {
  return c.ToDouble();
}

std::string Int(long long v) {
  return std::to_string(v);
}

// Holds the same codes as the check that lets a cancelled document print; keep the two lists
// equal, so that what prints as cancelled is also marked as such.
bool EhCancelado(int cStat) {
  return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}
bool EhDenegado(int cStat) {
  return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

// All types but the normal one count, including teSCAN, teDPEC and teOffLine, so callers that need
// another text for one of these must test it first.
bool EhContingencia(TTipoEmissao t) {
  return t != TTipoEmissao::teNormal;
}

// Reception date-times: short date and long time.
std::string DataHora(TDateTime dt) {
  // In this mask "nn" stands for minutes, as "mm" is taken by the month.
  return FormatDateTimeBr(dt, "dd/mm/yyyy hh:nn:ss");
}

// Builds a number mask from a count of digits: 3 gives ",0.000", with thousands separators, while
// 0 or less gives "0", with neither decimals nor separators.
std::string Mascara(int casas) {
  if (casas <= 0) return "0";
  return ",0." + std::string(static_cast<std::size_t>(casas), '0');
}

// Joins the parts of a text split at ";", each trimmed, with line breaks.
std::string QuebrarEmLinhas(const std::string& texto) {
  std::string r;
  for (const std::string& parte : Split(';', texto)) {
    const std::string p = Trim(parte);
    // Blank parts are dropped, so doubled or trailing separators leave no empty lines: "A; ;B;"
    // becomes two lines, A and B.
    if (p.empty()) continue;
    if (!r.empty()) r += kCRLF;
    r += p;
  }
  return r;
}

}  // namespace

// The mask is written with a point for decimals and a comma for thousands, and the last two
// arguments give the characters printed for them: 1234.5 becomes "1.234,50".
std::string FormatarDinheiro(double valor) {
  return FormatarComMascara(valor, "###,###,##0.00", ',', '.');
}

// Decodes UTF-8 by hand and returns one plain ASCII byte for each character, in upper case and
// without accents. "São" is read as S, then the bytes C3 A3, which join into code point E3 and
// give A, then o: the result is "SAO". Characters above 127 with no letter listed below become a
// blank.
std::string DobrarMaiusculas(const std::string& texto) {
  std::string r;
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  for (std::size_t i = 0; i < n;) {
    std::uint32_t cp = p[i];
    std::size_t len = 1;
    // The tests on `n` keep the reads inside the text. A lead byte cut off at the end, or a stray
    // byte, is taken alone as its own code point, so the loop moves on by at least one byte each
    // time.
    if (cp >= 0xC0 && (cp & 0xE0) == 0xC0 && i + 1 < n) {
      cp = ((cp & 0x1F) << 6) | (p[i + 1] & 0x3F);
      len = 2;
    } else if ((cp & 0xF0) == 0xE0 && i + 2 < n) {
      cp = ((cp & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      len = 3;
    } else if ((cp & 0xF8) == 0xF0 && i + 3 < n) {
      cp = 0x10000;  // outside Latin-1: a blank below
      len = 4;
    }
    i += len;
    // ASCII is settled here: subtracting 32 turns a to z into capitals, and digits, spaces and
    // punctuation pass unchanged.
    if (cp < 128) {
      r += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
      continue;
    }
    char c = ' ';
    if ((cp >= 0xC0 && cp <= 0xC5) || (cp >= 0xE0 && cp <= 0xE5))
      c = 'A';
    else if (cp == 0xC7 || cp == 0xE7)
      c = 'C';
    else if ((cp >= 0xC8 && cp <= 0xCB) || (cp >= 0xE8 && cp <= 0xEB))
      c = 'E';
    else if ((cp >= 0xCC && cp <= 0xCF) || (cp >= 0xEC && cp <= 0xEF))
      c = 'I';
    else if (cp == 0xD1 || cp == 0xF1)
      c = 'N';
    else if ((cp >= 0xD2 && cp <= 0xD6) || (cp >= 0xF2 && cp <= 0xF6))
      c = 'O';
    else if ((cp >= 0xD9 && cp <= 0xDC) || (cp >= 0xF9 && cp <= 0xFC))
      c = 'U';
    else if (cp == 0xDD || cp == 0xFD || cp == 0xFF)
      c = 'Y';
    r += c;
  }
  return r;
}

TNFeFRClass::TNFeFRClass(const TNFeDANFEClass& DANFEClassOwner)
    : FOwner(DANFEClassOwner), FTabelas(CriarTabelas()) {}

// Returns null for an unknown name, for callers that may ask for any table; the loaders use T
// instead, where an unknown name is a programming error and throws.
const TabelaRelatorio* TNFeFRClass::Tabela(const std::string& nome) const {
  for (const auto& t : FTabelas)
    if (t->Nome() == nome) return t.get();
  return nullptr;
}

TabelaRelatorio& TNFeFRClass::T(const std::string& nome) {
  for (const auto& t : FTabelas)
    if (t->Nome() == nome) return *t;
  throw std::logic_error("tabela desconhecida: " + nome);
}

// Clears the tables before anything else, so nothing of the previous document, event or voiding
// shows in the next report. A loader that adds no row therefore leaves its table empty, not stale.
void TNFeFRClass::CarregaDadosNFe() {
  for (const auto& t : FTabelas) t->Limpar();
  CarregaParametros();
  // Without a document the Parametros row is still present, which is what event and voiding
  // reports rely on.
  if (NFe == nullptr) return;
  CarregaIdentificacao();
  CarregaEmitente();
  CarregaDestinatario();
  CarregaDadosProdutos();
  CarregaCalculoImposto();
  CarregaTransportador();
  CarregaVeiculo();
  CarregaVolumes();
  CarregaDuplicatas();
  CarregaISSQN();
  CarregaLocalRetirada();
  CarregaLocalEntrega();
  CarregaFatura();
  CarregaPagamento();
  CarregaInformacoesAdicionais();
}

// Writes the single Parametros row. The settings part works without a document; the parts that
// read NFe are each guarded, since this is also called with none.
void TNFeFRClass::CarregaParametros() {
  const TNFeDANFEClass& o = FOwner;
  TabelaRelatorio& p = T("Parametros");
  p.Append();
  p.Set("poscanhoto", Int(static_cast<int>(o.PosCanhoto)));
  // The caller's own text wins; otherwise the stub gets the issue date, the recipient's name and
  // the document total, for example "Valor Total: 1.234,50" for 1234.5.
  if (o.ExibirResumoCanhoto && NFe != nullptr) {
    if (!o.ExibirResumoCanhoto_Texto.empty())
      p.Set("ResumoCanhoto", o.ExibirResumoCanhoto_Texto);
    else
      p.Set("ResumoCanhoto",
            "Emissão: " + FormatDateTimeBr(NFe->Ide.dEmi, "dd/mm/yyyy") +
                "  Dest/Reme: " + NFe->Dest.xNome + "  Valor Total: " +
                FormatarComMascara(Dbl(NFe->Total.ICMSTot.vNF), ",0.00", ',', '.'));
  }
  if (NFe != nullptr) CarregaMensagem0(p);
  if (!o.Logo.empty()) p.Set("Imagem", o.Logo);
  p.Set("Sistema", o.Sistema.empty() ? std::string(kSistemaPadrao) : o.Sistema);
  p.Set("Usuario", o.Usuario.empty() ? "" : " - " + o.Usuario);
  p.Set("Fax", o.Fax.empty() ? "" : " - FAX " + o.Fax);
  p.Set("Site", o.Site);
  p.Set("Email", o.Email);
  p.Set("Desconto", o.ImprimirDescPorc ? "%" : "VALOR");
  p.Set("TotalLiquido", o.ImprimirTotalLiquido ? "LÍQUIDO" : "TOTAL");
  p.Set("ConsultaAutenticidade",
        std::string("Consulta de autenticidade no portal nacional da NF-e") + "\r" +
            kPortalNacionalNFe + " ou no site da Sefaz autorizadora");
  // CarregaProtocolo must run after ConsultaAutenticidade has been set above, as it blanks that
  // field for two of the contingency types.
  if (NFe != nullptr) CarregaProtocolo(p);
  p.Set("LinhasPorPagina", o.ProdutosPorPagina);
  p.Set("LogoExpandido", o.ExpandirLogoMarca ? "1" : "0");
  p.Set("sDisplayFormat", "###,###,###,##0.%.*d");
  p.Set("iFormato", static_cast<int>(o.CasasDecimais.Formato));
  p.Set("Casas_qCom", o.CasasDecimais._qCom());
  p.Set("Casas_vUnCom", o.CasasDecimais._vUnCom());
  p.Set("Mask_qCom", o.CasasDecimais._Mask_qCom);
  p.Set("Mask_vUnCom", o.CasasDecimais._Mask_vUnCom);
  if (!o.Logo.empty()) {
    // Logo may be a file name or the image itself. The setting is taken as the image bytes unless
    // a file of that name opens, in which case the file's content replaces them.
    std::string bytes = o.Logo;
    if (FILE* f = std::fopen(o.Logo.c_str(), "rb")) {
      bytes.clear();
      char buf[8192];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
      std::fclose(f);
    }
    p.Set("LogoCarregado", bytes);
  }
  p.Set("DescricaoViaEstabelec", DescricaoViaEstabelec);
  // Counts the document's items even on a summarised receipt, where DadosProdutos has no rows.
  p.Set("QtdeItens", NFe != nullptr ? NFe->Det.Count() : 0);
  p.Set("ExpandirDadosAdicionaisAuto", ExpandirDadosAdicionaisAuto ? "S" : "N");
  p.Set("ImprimeDescAcrescItem", o.ImprimeDescAcrescItem ? 1 : 0);
}

// Chooses the status notice printed across the receipt and adds MarcaDaguaMSG to it. The tests run
// from the strongest state to the weakest, and the first match decides.
void TNFeFRClass::CarregaMensagem0(TabelaRelatorio& p) {
  const TIde& ide = NFe->Ide;
  const int cStat = NFe->procNFe.cStat;
  const bool cancelado = FOwner.NFeCancelada || EhCancelado(cStat);
  std::string msg;
  const TTipoEmissao t = ide.tpEmis;
  // Homologation comes first, so such a document shows its lack of fiscal value whatever its
  // protocol says. Off-line emission is treated like the normal one here, while the other types
  // get a contingency text.
  if (ide.tpAmb == TTipoAmbiente::taHomologacao) {
    if (t == TTipoEmissao::teNormal || t == TTipoEmissao::teOffLine) {
      msg = "NFe sem Valor Fiscal - HOMOLOGAÇÃO";
      // A cancelled homologation receipt carries the cancelled mark too.
      if (cancelado) msg += "\n\rNFe Cancelada";
    } else if (EhCancelado(cStat)) {
      msg = "NFe sem Valor Fiscal - HOMOLOGAÇÃO \n\rNFe em Contingência - CANCELADA";
    } else {
      msg = "NFe sem Valor Fiscal - HOMOLOGAÇÃO\n\rNFe em Contingência";
    }
  } else if (t == TTipoEmissao::teNormal || t == TTipoEmissao::teSCAN ||
             t == TTipoEmissao::teDPEC || t == TTipoEmissao::teOffLine) {
    // NFeCancelada is enough alone, but a cancelled status counts only together with a protocol
    // number. Cancellation is tested before denial, and denial before the missing authorization,
    // so that the notice names the most specific cause.
    if (FOwner.NFeCancelada || (!NFe->procNFe.nProt.empty() && EhCancelado(cStat)))
      msg = "NFe Cancelada";
    else if (EhDenegado(cStat))
      msg = "NFe denegada pelo Fisco";
    else if (FOwner.ProtocoloNFe.empty() && NFe->procNFe.nProt.empty())
      msg = "NFe sem Autorização de Uso da SEFAZ";
    else if (ide.tpImp == TTipoImpressao::tiSimplificado)
      msg = "EMISSÃO NORMAL";
  }
  // The break goes in only after a notice; a production document in another contingency type, with
  // no notice, carries just MarcaDaguaMSG.
  if (!msg.empty()) msg += "\n\r";
  msg += MarcaDaguaMSG;
  p.Set("Mensagem0", msg);
}

// Fills the protocol fields according to the emission type. The types differ in what stands in for
// an authorization: a contingency key, a registration number, a protocol that may come later, or
// the normal protocol.
void TNFeFRClass::CarregaProtocolo(TabelaRelatorio& p) {
  const TNFe& nfe = *NFe;
  const TProcNFe& proc = nfe.procNFe;
  const TTipoEmissao t = nfe.Ide.tpEmis;
  // A reception date of 0 means none was received, and the date part is then left empty instead of
  // being printed as the zero date.
  const std::string numeroData =
      proc.nProt + " " + (proc.dhRecbto == 0 ? std::string() : DataHora(proc.dhRecbto));
  auto protocoloDoDocumento = [&] {
    p.Set("nProt", proc.nProt);
    p.Set("dhRecbto", proc.dhRecbto);
  };
  p.Set("ChaveAcesso_Descricao", "CHAVE DE ACESSO");
  if (t == TTipoEmissao::teContingencia || t == TTipoEmissao::teFSDA) {
    const TComponenteNFe* c = FOwner.ComponenteNFe();
    // The contingency key is produced by the linked component; a printer without one gets an empty
    // key, and the receipt is still filled.
    const std::string chave = c != nullptr ? c->GerarChaveContingencia(nfe) : std::string();
    p.Set("Contingencia_ID", chave);
    p.Set("Contingencia_Descricao", "DADOS DA NF-E");
    p.Set("Contingencia_Valor", FormatarChaveAcesso(chave));
    // Replaces the consultation text that CarregaParametros has already written.
    p.Set("ConsultaAutenticidade", "");
  } else if (t == TTipoEmissao::teDPEC) {
    // With a protocol the document's number is shown; until then the heading asks for the
    // registration number, which can come only from the caller's ProtocoloNFe.
    if (!proc.nProt.empty()) {
      p.Set("Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
      p.Set("Contingencia_Valor", numeroData);
    } else {
      p.Set("Contingencia_Descricao", "NÚMERO DE REGISTRO DPEC");
      if (!FOwner.ProtocoloNFe.empty()) p.Set("Contingencia_Valor", FOwner.ProtocoloNFe);
    }
  } else if (t == TTipoEmissao::teOffLine) {
    // An off-line receipt has no protocol until it is authorized.
    if (!proc.nProt.empty()) p.Set("Contingencia_Valor", numeroData);
    protocoloDoDocumento();
  } else {
    p.Set("Contingencia_ID", "");
    const int cStat = proc.cStat;
    if (FOwner.NFeCancelada || cStat == 101 || cStat == 151 || cStat == 155)
      p.Set("Contingencia_Descricao", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");
    else if (EhDenegado(cStat))
      p.Set("Contingencia_Descricao", "PROTOCOLO DE DENEGAÇÃO DE USO");
    else
      p.Set("Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
    // A protocol given by the caller takes precedence over the document's own. With neither, the
    // missing authorization is stated and nProt and dhRecbto stay unset.
    if (FOwner.ProtocoloNFe.empty()) {
      if (proc.nProt.empty()) {
        p.Set("Contingencia_Valor", "NFe sem Autorização de Uso da SEFAZ");
      } else {
        p.Set("Contingencia_Valor", numeroData);
        protocoloDoDocumento();
      }
    } else {
      const std::string& prot = FOwner.ProtocoloNFe;
      p.Set("Contingencia_Valor", prot);
      // The caller's text may hold a number and a date joined by a hyphen. The first hyphen splits
      // it: the part before becomes nProt and the rest is read as day, month, year and time, with
      // 0 as the result when it cannot be read. Without a hyphen the whole text is the number.
      const auto traco = prot.find('-');
      if (traco != std::string::npos) {
        p.Set("nProt", Trim(prot.substr(0, traco)));
        p.Set("dhRecbto",
              StringToDateTimeDef(Trim(prot.substr(traco + 1)), 0, "dd/mm/yyyy hh:nn:ss"));
      } else {
        p.Set("nProt", Trim(prot));
        p.Set("dhRecbto", 0.0);
      }
    }
  }
}

void TNFeFRClass::CarregaIdentificacao() {
  const TNFe& nfe = *NFe;
  const TIde& ide = nfe.Ide;
  TabelaRelatorio& t = T("Identificacao");
  t.Append();
  // The bare key is used for Id and, in its grouped form, for Chave; other tables keep infNFe.ID
  // as it stands in their ChaveNFe column.
  const std::string id = CaracteresDaChave(nfe.infNFe.ID);
  t.Set("Id", id);
  t.Set("Chave", FormatarChaveAcesso(id));
  t.Set("cUF", Int(ide.cUF));
  t.Set("cNF", Int(ide.cNF));
  t.Set("NatOp", ide.natOp);
  t.Set("IndPag", IndpagToStr(ide.indPag));
  t.Set("Mod_", Int(ide.modelo));
  t.Set("Serie", Int(ide.serie));
  // The number is padded to nine digits and then cut into groups of three: 1234 becomes
  // "000001234" and prints as "000.001.234". The padding is also what keeps the three substr calls
  // within the text.
  const std::string n = Poem_Zeros(ide.nNF, 9);
  t.Set("NNF", n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3));
  // Model 65 shows the time of issue as well; the other models show the date alone.
  t.Set("DEmi", ide.modelo == 65 ? DataHora(ide.dEmi) : FormatDateTimeBr(ide.dEmi, "dd/mm/yyyy"));
  t.Set("DSaiEnt", ide.dSaiEnt == 0 ? "" : FormatDateTimeBr(ide.dSaiEnt, "dd/mm/yyyy"));
  t.Set("TpNF", tpNFToStr(ide.tpNF));
  t.Set("CMunFG", Int(ide.cMunFG));
  t.Set("TpImp", TpImpToStr(ide.tpImp));
  t.Set("TpEmis", TpEmisToStr(ide.tpEmis));
  t.Set("CDV", Int(ide.cDV));
  t.Set("TpAmb", TpAmbToStr(ide.tpAmb));
  t.Set("FinNFe", FinNFeToStr(ide.finNFe));
  t.Set("ProcEmi", procEmiToStr(ide.procEmi));
  t.Set("VerProc", ide.verProc);
  // Layout 2.00 has a separate field for the exit time. In other layouts the time is part of
  // dSaiEnt, and a time of zero, that is midnight, is taken as not informed.
  if (nfe.infNFe.Versao() == 2.00) {
    if (ide.hSaiEnt != 0) t.Set("HoraSaida", FormatDateTimeBr(ide.hSaiEnt, "hh:nn:ss"));
  } else if (TimeOf(ide.dSaiEnt) != 0) {
    t.Set("HoraSaida", FormatDateTimeBr(ide.dSaiEnt, "hh:nn:ss"));
  }
  if (ide.modelo == 65) {
    // Homologation is tested before contingency, so a contingency receipt issued in homologation
    // shows the homologation text and not the one about pending authorization.
    if (ide.tpAmb == TTipoAmbiente::taHomologacao)
      t.Set("MensagemFiscal", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    else if (EhContingencia(ide.tpEmis))
      t.Set("MensagemFiscal", "EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização");
    else
      t.Set("MensagemFiscal", "ÁREA DE MENSAGEM FISCAL");
    // The address stored in the document has priority, since it belongs to that very receipt.
    // Otherwise the component works it out from state, environment and layout version, and without
    // a component it stays empty.
    std::string url = nfe.infNFeSupl.urlChave;
    if (url.empty()) {
      if (TComponenteNFe* c = FOwner.ComponenteNFe())
        url = c->GetURLConsultaNFCe(ide.cUF, ide.tpAmb, nfe.infNFe.Versao());
    }
    t.Set("URL", url);
  }
}

void TNFeFRClass::CarregaEmitente() {
  const TEmit& e = NFe->Emit;
  const TenderEmit& en = e.EnderEmit;
  TabelaRelatorio& t = T("Emitente");
  t.Append();
  t.Set("CNPJ", FormatarCNPJ(Poem_Zeros(SoCaracteresCNPJ(e.CNPJCPF), 14)));
  // The trade name replaces the legal name only when the setting asks for it and the document has
  // one, so XNome does not turn blank because of the option.
  t.Set("XNome", FOwner.ImprimeNomeFantasia && !e.xFant.empty() ? e.xFant : e.xNome);
  t.Set("XFant", e.xFant);
  t.Set("XLgr", en.xLgr);
  t.Set("Nro", en.nro);
  t.Set("XCpl", en.xCpl);
  t.Set("XBairro", en.xBairro);
  t.Set("CMun", Int(en.cMun));
  t.Set("XMun", DobrarMaiusculas(en.xMun));
  t.Set("UF", en.UF);
  t.Set("CEP", FormatarCEP(static_cast<std::int64_t>(en.CEP)));
  t.Set("CPais", Int(en.cPais));
  t.Set("XPais", en.xPais);
  t.Set("Fone", FormatarFone(en.fone));
  t.Set("IE", e.IE);
  t.Set("IM", e.IM);
  t.Set("IEST", e.IEST);
  t.Set("CRT", CRTToStr(e.CRT));
  // Heading of the tax code column; it has to agree with CarregaDadosProdutos, which prints the
  // CSOSN code for the simplified regime and the CST code for the others.
  t.Set("DESCR_CST", CRTToStr(e.CRT) == "1" ? "CSOSN" : "CST");
  // Builds the address block from parts already formatted in this row: XMun, CEP and Fone are read
  // back from row 0, so they must be set before this point. The row index is right because the
  // table was cleared and gets a single row. The complement, fax, site and e-mail bring their own
  // separators and leave no gap when absent.
  std::string end = Trim(en.xLgr) + ", " + Trim(en.nro);
  if (!Trim(en.xCpl).empty()) end += ", " + Trim(en.xCpl);
  end += " - " + Trim(en.xBairro) + " - " + Trim(t.Texto(0, "XMun")) + " - " + Trim(en.UF) +
         " - CEP: " + Trim(t.Texto(0, "CEP")) + "\r" + " Fone: " + Trim(t.Texto(0, "Fone"));
  if (!FOwner.Fax.empty()) end += " - FAX: " + FormatarFone(FOwner.Fax);
  if (!FOwner.Site.empty()) end += "\r" + FOwner.Site;
  if (!FOwner.Email.empty()) end += "\r" + FOwner.Email;
  t.Set("DADOS_ENDERECO", end);
}

void TNFeFRClass::CarregaDestinatario() {
  const TDest& d = NFe->Dest;
  const TenderDest& en = d.EnderDest;
  TabelaRelatorio& t = T("Destinatario");
  t.Append();
  std::string doc;
  // A foreign identification wins over CNPJ or CPF and is printed as it stands, without a mask.
  // With neither, the field stays empty, which is what selects the unidentified text below.
  if (!d.idEstrangeiro.empty())
    doc = d.idEstrangeiro;
  else if (!d.CNPJCPF.empty())
    doc = FormatarCNPJouCPF(d.CNPJCPF);
  t.Set("CNPJCPF", doc);
  t.Set("XNome", d.xNome);
  t.Set("XLgr", en.xLgr);
  t.Set("Nro", en.nro);
  t.Set("XCpl", en.xCpl);
  t.Set("XBairro", en.xBairro);
  t.Set("CMun", Int(en.cMun));
  t.Set("XMun", DobrarMaiusculas(en.xMun));
  t.Set("UF", en.UF);
  t.Set("CEP", FormatarCEP(static_cast<std::int64_t>(en.CEP)));
  t.Set("CPais", Int(en.cPais));
  t.Set("XPais", en.xPais);
  t.Set("Fone", FormatarFone(en.fone));
  t.Set("IE", d.IE);
  // The combined Consumidor text exists for model 65 only; the separate columns above are filled
  // for any model.
  if (NFe->Ide.modelo != 65) return;
  std::string c;
  if (!d.idEstrangeiro.empty())
    c = "ESTRANGEIRO: " + Trim(doc) + " " + Trim(d.xNome);
  else if (!doc.empty())
    c = std::string(d.CNPJCPF.size() == 11 ? "CPF: " : "CNPJ: ") + Trim(doc) + " " + Trim(d.xNome);
  else
    c = "CONSUMIDOR NÃO IDENTIFICADO";
  // Each address line depends on its own leading field, so a recipient without an address gets one
  // line and not a tail of commas and dashes.
  if (!en.xLgr.empty()) c += "\r" + Trim(en.xLgr) + ", " + Trim(en.nro);
  if (!en.xCpl.empty()) c += "\r" + Trim(en.xCpl);
  if (!en.xMun.empty())
    c += "\r" + Trim(en.xBairro) + " - " + Trim(t.Texto(0, "XMun")) + "/" + Trim(en.UF);
  t.Set("Consumidor", Trim(c));
}

// Collects everything printed under an item's name: the free text, the approximate taxes and the
// details of special products. The pieces are joined with ";" as a mark, and QuebrarEmLinhas turns
// the marks into line breaks at the end, so a ";" inside the document's own text breaks the line
// too.
std::string TNFeFRClass::InfAdProd(int item) const {
  const TDetCollectionItem& det = NFe->Det.Items(item);
  const TProd& prod = det.Prod;
  std::string r = det.infAdProd;
  const Currency vTotTrib = det.Imposto.vTotTrib;
  if (vTotTrib != Currency() && ExibirTotalTributosItem) {
    // The percentage is taken over the product value or, with ptValorNF, over the value with
    // freight, other costs, insurance, IPI and ICMS-ST. Taxes of 15 on a product of 100 with
    // freight of 20 give "15,00%" in the first case and 15 * 100 / 120 = "12,50%" in the second. A
    // base of zero yields 0, not a division by zero.
    double base = Dbl(prod.vProd);
    if (TributosPercentual == TPercentualTributos::ptValorNF)
      base = Dbl(prod.vProd + prod.vFrete + prod.vOutro + prod.vSeg + det.Imposto.IPI.vIPI +
                 det.Imposto.ICMS.vICMSST);
    const double perc = base > 0 ? Dbl(vTotTrib) * 100 / base : 0;
    r += "Val Aprox Tributos: R$ " + FormatarComMascara(Dbl(vTotTrib), ",0.00", ',', '.') + " (" +
         FormatarComMascara(perc, "0.00", ',', '.') + "%)";
  }
  if (FOwner.ImprimirDetalhamentoEspecifico) {
    // This one choice sets the layout: ";" ends as a line for each detail, while " - " is not a
    // mark and keeps the details running on one line.
    const std::string sep = QuebraLinhaEmDetalhamentoEspecifico ? ";" : " - ";
    auto campo = [&](const std::string& rotulo, const std::string& valor) {
      r += rotulo + valor + sep;
    };
    auto data = [](TDateTime d) { return FormatDateTimeBr(d, "dd/mm/yyyy"); };
    const TveicProd& v = prod.veicProd;
    // The chassis number tells whether the item is a vehicle; when it is filled, all the vehicle
    // fields are listed, including blank ones.
    if (!v.chassi.empty()) {
      r += sep;
      campo("TIPO DE OPERAÇÃO: ", VeiculosTipoOperStr(v.tpOP));
      campo("CHASSI: ", v.chassi);
      campo("CÓDIGO DA COR: ", v.cCor);
      campo("NOME DA COR: ", v.xCor);
      campo("POTÊNCIA DO MOTOR: ", v.pot);
      campo("CILINDRADAS: ", v.Cilin);
      campo("PESO LÍQUIDO: ", v.pesoL);
      campo("PESO BRUTO: ", v.pesoB);
      campo("NÚMERO DE SÉRIE: ", v.nSerie);
      campo("COMBUSTÍVEL: ", VeiculosCombustivelStr(v.tpComb));
      campo("NÚMERO DO MOTOR: ", v.nMotor);
      campo("CAP. MÁX. TRAÇÃO: ", v.CMT);
      campo("DISTÂNCIA ENTRE EIXOS: ", v.dist);
      campo("ANO DO MODELO: ", Int(v.anoMod));
      campo("ANO DE FABRICAÇÃO: ", Int(v.anoFab));
      campo("TIPO DE PINTURA: ", v.tpPint);
      campo("TIPO DE VEÍCULO: ", VeiculosTipoStr(v.tpVeic));
      campo("ESPÉCIE DO VEÍCULO: ", VeiculosEspecieStr(v.espVeic));
      campo("VIN (CHASSI): ", VeiculosVinStr(v.VIN));
      campo("CONDIÇÃO DO VEÍCULO: ", VeiculosCondicaoStr(v.condVeic));
      campo("CÓDIGO MARCA MODELO: ", v.cMod);
      campo("CÓDIGO COR DENATRAN: ", VeiculosCorDENATRANStr(v.cCorDENATRAN));
      campo("CAP.MÁXIMA DE LOTAÇÃO: ", Int(v.lota));
      campo("RESTRIÇÃO: ", VeiculosRestricaoStr(v.tpRest));
    }
    for (int i = 0; i < prod.med.Count(); ++i) {
      const TmedCollectionItem& m = prod.med.Items(i);
      r += sep;
      // From layout 4.00 on, the medicine entry shows its registration code, and batch, quantity
      // and dates come from the `rastro` group in the next loop. Older layouts carry them in the
      // medicine entry itself.
      if (NFe->infNFe.Versao() >= 4.00) {
        campo("C.P. ANVISA ", m.cProdANVISA);
      } else {
        campo("LOTE: ", m.nLote);
        campo("QTD: ", FormatarDinheiro(Dbl(m.qLote)));
        campo("FAB: ", data(m.dFab));
        campo("VAL: ", data(m.dVal));
      }
      // The maximum consumer price applies to both layouts and is left out when it is zero.
      if (m.vPMC > Currency()) campo("PMC: ", FormatarDinheiro(Dbl(m.vPMC)));
    }
    for (int i = 0; i < prod.rastro.Count(); ++i) {
      const TrastroCollectionItem& ra = prod.rastro.Items(i);
      r += sep;
      campo("LOTE: ", ra.nLote);
      campo("QTD: ", FormatarDinheiro(Dbl(ra.qLote)));
      campo("FAB: ", data(ra.dFab));
      campo("VAL: ", data(ra.dVal));
      campo("C.AGREGAÇÃO: ", ra.cAgreg);
    }
    // Weapon data has a switch of its own, which works only while ImprimirDetalhamentoEspecifico
    // is on as well.
    if (ImprimirDadosArma) {
      for (int i = 0; i < prod.arma.Count(); ++i) {
        const TarmaCollectionItem& a = prod.arma.Items(i);
        r += sep;
        campo("TIPO DE ARMA: ", ArmaTipoStr(a.tpArma));
        campo("No. SÉRIE ARMA: ", a.nSerie);
        campo("No. SÉRIE CANO: ", a.nCano);
        campo("DESCRIÇÃO ARMA: ", a.descr);
      }
    }
    const TComb& comb = prod.comb;
    // A product code above zero marks the item as fuel. Within the group, CODIF, the temperature
    // quantity and the CIDE lines each appear only when informed, as not all fuel sales have them.
    if (comb.cProdANP > 0) {
      r += sep;
      campo("CÓD. PRODUTO ANP: ", Int(comb.cProdANP));
      if (!comb.CODIF.empty()) campo("AUTORIZAÇÃO/CODIF: ", comb.CODIF);
      if (comb.qTemp > Currency())
        campo("QTD. FATURADA TEMP. AMBIENTE: ",
              FormatarComMascara(Dbl(comb.qTemp), "###,##0.0000", ',', '.'));
      campo("UF DE CONSUMO: ", comb.UFcons);
      if (comb.CIDE.qBCProd > Currency()) {
        campo("BASE DE CÁLCULO CIDE: ", FormatarDinheiro(Dbl(comb.CIDE.qBCProd)));
        campo("ALÍQUOTA CIDE: ",
              FormatarComMascara(Dbl(comb.CIDE.vAliqProd), "###,##0.0000", ',', '.'));
        campo("VALOR CIDE: ", FormatarComMascara(Dbl(comb.CIDE.vCIDE), "###,##0.00", ',', '.'));
      }
      const Tencerrante& enc = comb.encerrante;
      if (enc.nBico > 0) {
        r += "ENCERRANTE" + sep;
        campo("BICO: ", Int(enc.nBico));
        if (enc.nBomba > 0) campo("BOMBA: ", Int(enc.nBomba));
        campo("TANQUE: ", Int(enc.nTanque));
        campo("NO INÍCIO: ", FormatarComMascara(Dbl(enc.vEncIni), "###,##0.000", ',', '.'));
        campo("NO FINAL: ", FormatarComMascara(Dbl(enc.vEncFin), "###,##0.000", ',', '.'));
      }
    }
  }
  if (Trim(r).empty()) return {};
  return Trim("\r" + QuebrarEmLinhas(r));
}

void TNFeFRClass::CarregaDadosProdutos() {
  const TNFe& nfe = *NFe;
  // A summarised model 65 receipt lists no items, so the table stays empty. Detalhado has no
  // influence on the other models.
  if (nfe.Ide.modelo == 65 && !Detalhado) return;
  TabelaRelatorio& t = T("DadosProdutos");
  const TCasasDecimais& casas = FOwner.CasasDecimais;
  // Quantities and unit values follow either the caller's masks or the digit counts, never a
  // mixture: with tdetMascara the counts are ignored, otherwise a count of 2 becomes the mask
  // ",0.00".
  const bool mascaras = casas.Formato == TDetFormato::tdetMascara;
  const std::string mq = mascaras ? casas._Mask_qCom : Mascara(casas._qCom());
  const std::string mv = mascaras ? casas._Mask_vUnCom : Mascara(casas._vUnCom());
  auto q = [&](double v) { return FormatarComMascara(v, mq, ',', '.'); };
  auto vu = [&](double v) { return FormatarComMascara(v, mv, ',', '.'); };
  // Decides which of the two ICMS codes goes into the CST column further down.
  const bool simples = nfe.Emit.CRT == TCRT::crtSimplesNacional;
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const TDetCollectionItem& det = nfe.Det.Items(i);
    const TProd& p = det.Prod;
    const TImposto& imp = det.Imposto;
    t.Append();
    t.Set("ChaveNFe", nfe.infNFe.ID);
    // The bar code replaces the product code only when it is a real one: blank, or "SEM GTIN" in
    // any mixture of case, falls back to cProd, so the column does not lose the item's code.
    const std::string ean = UpperCase(Trim(p.cEAN));
    t.Set("CProd", FOwner.UsaCodigoEanImpressao && !ean.empty() && ean != "SEM GTIN"
                       ? Trim(p.cEAN)
                       : Trim(p.cProd));
    t.Set("cEAN", p.cEAN);
    // A ";" in the product name serves as a line break on the receipt.
    const std::string xProd = ReplaceAll(p.xProd, ";", "\r");
    t.Set("XProd", xProd);
    const std::string inf = InfAdProd(i);
    t.Set("infAdProd", inf);
    // Name and details in one field, joined by a break only when there are details, so that plain
    // items take no extra line.
    t.Set("DescricaoProduto", inf.empty() ? Trim(xProd) : Trim(xProd) + "\r" + Trim(inf));
    t.Set("NCM", p.NCM);
    t.Set("EXTIPI", p.EXTIPI);
    t.Set("CFOP", p.CFOP);
    t.Set("UCom", p.uCom);
    t.Set("QCom", Dbl(p.qCom));
    t.Set("VUnCom", p.vUnCom);
    // With ImprimirTotalLiquido the item total has its discount taken off: 50 with a discount of 5
    // prints "45,00" instead of "50,00". Valorliquido, further down, does this whatever the
    // setting.
    t.Set("VProd",
          FormatarDinheiro(Dbl(FOwner.ImprimirTotalLiquido ? p.vProd - p.vDesc : p.vProd)));
    t.Set("cEANTrib", p.cEANTrib);
    t.Set("UTrib", p.uTrib);
    t.Set("QTrib", Dbl(p.qTrib));
    t.Set("vUnTrib", p.vUnTrib);
    t.Set("vFrete", FormatarDinheiro(Dbl(p.vFrete)));
    t.Set("vSeg", FormatarDinheiro(Dbl(p.vSeg)));
    t.Set("vOutro", FormatarDinheiro(Dbl(p.vOutro)));
    double desc = Dbl(p.vDesc);
    if (FOwner.ImprimirDescPorc) {
      // The discount as a percentage of price times quantity: 5 off 5 units at 10 each is 5 * 100
      // / 50 = 10. The division is reached only when discount, price and quantity are all above
      // zero; otherwise 0 is printed.
      const double bruto = p.vUnCom * Dbl(p.qCom);
      desc = desc > 0 && p.vUnCom > 0 && Dbl(p.qCom) > 0 ? desc * 100 / bruto : 0;
    }
    t.Set("vDesc", FormatarDinheiro(desc));
    t.Set("ORIGEM", OrigToStr(imp.ICMS.orig));
    t.Set("CST", simples ? CSOSNIcmsToStr(imp.ICMS.CSOSN) : CSTICMSToStr(imp.ICMS.CST));
    t.Set("vBC", FormatarDinheiro(Dbl(imp.ICMS.vBC)));
    t.Set("pICMS", FormatarDinheiro(Dbl(imp.ICMS.pICMS)));
    t.Set("vICMS", FormatarDinheiro(Dbl(imp.ICMS.vICMS)));
    t.Set("vBcST", FormatarDinheiro(Dbl(imp.ICMS.vBCST)));
    t.Set("vICMSST", FormatarDinheiro(Dbl(imp.ICMS.vICMSST)));
    t.Set("vIPI", FormatarDinheiro(Dbl(imp.IPI.vIPI)));
    t.Set("pIPI", FormatarDinheiro(Dbl(imp.IPI.pIPI)));
    // Prints zero, not blank, when the item taxes are switched off.
    t.Set("VTotTrib", FormatarDinheiro(ExibirTotalTributosItem ? Dbl(imp.vTotTrib) : 0));
    t.Set("vISSQN", FormatarDinheiro(Dbl(imp.ISSQN.vISSQN)));
    t.Set("vBcISSQN", FormatarDinheiro(Dbl(imp.ISSQN.vBC)));
    // Two lines make sense only if the units differ; an item sold and taxed in the same unit falls
    // through to the single commercial line.
    const bool ambos = ImprimirUnQtVlComercial == TImprimirUnidQtdeValor::iuComercialETributavel &&
                       p.uCom != p.uTrib;
    if (ImprimirUnQtVlComercial == TImprimirUnidQtdeValor::iuTributavel) {
      t.Set("Unidade", p.uTrib);
      t.Set("Quantidade", q(Dbl(p.qTrib)));
      t.Set("ValorUnitario", vu(p.vUnTrib));
    } else if (ambos) {
      // Both units: quantities always with their decimals.
      const std::string mqf = mascaras ? casas._Mask_qCom : Mascara(casas._qCom());
      std::string un = p.uCom, qt = FormatarComMascara(Dbl(p.qCom), mqf, ',', '.'),
                  val = vu(p.vUnCom);
      // The tax line is added to unit, quantity and price together, so the three columns keep the
      // same number of lines and stay level. For a unit CX taxed as UN, Unidade becomes CX with UN
      // beneath it. With no tax quantity and no tax price, the commercial line stands alone.
      if (p.qTrib > Currency() || p.vUnTrib > 0) {
        un += kCRLF + p.uTrib;
        qt += kCRLF + FormatarComMascara(Dbl(p.qTrib), mqf, ',', '.');
        val += kCRLF + vu(p.vUnTrib);
      }
      t.Set("Unidade", un);
      t.Set("Quantidade", qt);
      t.Set("ValorUnitario", val);
    } else {
      t.Set("Unidade", p.uCom);
      t.Set("Quantidade", q(Dbl(p.qCom)));
      t.Set("ValorUnitario", vu(p.vUnCom));
    }
    t.Set("Valorliquido", FormatarDinheiro(Dbl(p.vProd - p.vDesc)));
    // Holds the product value with vOutro added, not the surcharge alone: 50 with 3 of other costs
    // gives "53,00".
    t.Set("ValorAcrescimos", FormatarDinheiro(Dbl(p.vProd + p.vOutro)));
  }
}

// Writes one row of document totals as numbers, leaving the formatting to the template, unlike the
// item table, which mostly stores finished text.
void TNFeFRClass::CarregaCalculoImposto() {
  const TICMSTot& tot = NFe->Total.ICMSTot;
  TabelaRelatorio& t = T("CalculoImposto");
  t.Append();
  t.Set("VBC", Dbl(tot.vBC));
  t.Set("VICMS", Dbl(tot.vICMS));
  t.Set("VBCST", Dbl(tot.vBCST));
  t.Set("VST", Dbl(tot.vST));
  t.Set("VProd", Dbl(tot.vProd));
  t.Set("VFrete", Dbl(tot.vFrete));
  t.Set("VSeg", Dbl(tot.vSeg));
  t.Set("VDesc", Dbl(tot.vDesc));
  t.Set("VII", Dbl(tot.vII));
  t.Set("VIPI", Dbl(tot.vIPI));
  t.Set("VPIS", Dbl(tot.vPIS));
  t.Set("VCOFINS", Dbl(tot.vCOFINS));
  t.Set("VOutro", Dbl(tot.vOutro));
  t.Set("VNF", Dbl(tot.vNF));
  t.Set("VTotTrib", Dbl(tot.vTotTrib));
  // Products less discount plus other costs: 100 - 10 + 5 gives 95. It is computed from those
  // three totals and may differ from vNF, which is stored separately.
  t.Set("ValorApagar", Dbl(tot.vProd - tot.vDesc + tot.vOutro));
  double perc = 0;
  // The base of the tax percentage follows the setting, and a base of zero gives 0 instead of a
  // division by zero. Taxes of 30 over products of 200 make 15; with ptPersonalizado the caller's
  // percentage is used without any calculation.
  switch (TributosPercentual) {
    case TPercentualTributos::ptValorProdutos:
      perc = tot.vProd > Currency() ? Dbl(tot.vTotTrib) * 100 / Dbl(tot.vProd) : 0;
      break;
    case TPercentualTributos::ptValorNF:
      perc = tot.vNF > Currency() ? Dbl(tot.vTotTrib) * 100 / Dbl(tot.vNF) : 0;
      break;
    case TPercentualTributos::ptPersonalizado:
      perc = TributosPercentualPersonalizado;
      break;
  }
  t.Set("VTribPerc", perc);
  if (!TributosFonte.empty()) t.Set("VTribFonte", "(Fonte: " + TributosFonte + ")");
  // Change recorded in the document has priority; the printer's vTroco serves documents that carry
  // none.
  const double troco = NFe->pag.vTroco > Currency() ? Dbl(NFe->pag.vTroco) : Dbl(vTroco);
  t.Set("vTroco", troco);
  t.Set("vTotPago", Dbl(tot.vProd) + troco);
}

void TNFeFRClass::CarregaTransportador() {
  const TTransp& tr = NFe->Transp;
  TabelaRelatorio& t = T("Transportador");
  t.Append();
  // The wording of layout 4.00 is used for the freight mode whatever layout the document has.
  t.Set("ModFrete", modFreteToDesStr(tr.modFrete, TVersaoDF::ve400));
  const std::string doc = tr.Transporta.CNPJCPF;
  // The formatting is skipped for an empty document number, so the column stays blank.
  t.Set("CNPJCPF", doc.empty() ? "" : FormatarCNPJouCPF(doc));
  t.Set("XNome", tr.Transporta.xNome);
  t.Set("IE", tr.Transporta.IE);
  t.Set("XEnder", tr.Transporta.xEnder);
  t.Set("XMun", DobrarMaiusculas(tr.Transporta.xMun));
  t.Set("UF", tr.Transporta.UF);
}

// Adds its row even when no vehicle is informed; the fields are then blank and a template still
// finds row 0.
void TNFeFRClass::CarregaVeiculo() {
  const TveicTransp& v = NFe->Transp.veicTransp;
  TabelaRelatorio& t = T("Veiculo");
  t.Append();
  t.Set("PLACA", v.placa);
  t.Set("UF", v.UF);
  t.Set("RNTC", v.RNTC);
}

// One row for each volume, so a document without volumes leaves the table empty and a band bound
// to it has nothing to repeat.
void TNFeFRClass::CarregaVolumes() {
  TabelaRelatorio& t = T("Volumes");
  for (int i = 0; i < NFe->Transp.Vol.Count(); ++i) {
    const TVolCollectionItem& v = NFe->Transp.Vol.Items(i);
    t.Append();
    t.Set("QVol", static_cast<double>(v.qVol));
    t.Set("Esp", v.esp);
    t.Set("Marca", v.marca);
    t.Set("NVol", v.nVol);
    t.Set("PesoL", Dbl(v.pesoL));
    t.Set("PesoB", Dbl(v.pesoB));
  }
}

void TNFeFRClass::CarregaDuplicatas() {
  const double versao = NFe->infNFe.Versao();
  // Up to layout 3.10 a cash sale lists no instalments while the invoice block is shown, since
  // that block already states the payment form. In later layouts indPag is not consulted and the
  // instalments present are listed.
  if (ExibeCampoFatura && NFe->Ide.indPag == TIndicadorPagamento::ipVista && versao <= 3.10) return;
  TabelaRelatorio& t = T("Duplicatas");
  for (int i = 0; i < NFe->Cobr.Dup.Count(); ++i) {
    const TDupCollectionItem& d = NFe->Cobr.Dup.Items(i);
    t.Append();
    t.Set("NDup", d.nDup);
    t.Set("DVenc", FormatDateTimeBr(d.dVenc, "dd/mm/yyyy"));
    t.Set("VDup", Dbl(d.vDup));
    t.Set("ChaveNFe", NFe->infNFe.ID);
  }
}

void TNFeFRClass::CarregaISSQN() {
  const TISSQNtot& i = NFe->Total.ISSQNtot;
  TabelaRelatorio& t = T("ISSQN");
  t.Append();
  t.Set("vSERV", Dbl(i.vServ));
  t.Set("vBC", Dbl(i.vBC));
  t.Set("vISS", Dbl(i.vISS));
  t.Set("vDescIncond", Dbl(i.vDescIncond));
  t.Set("vISSRet", Dbl(i.vISSRet));
}

namespace {

// Shared by pickup and delivery, whose types need only have the same member names. The tax
// document decides whether the place exists: without it no row is added, even if other address
// fields are filled.
template <class Local>
void CarregaLocal(TabelaRelatorio& t, const Local& l) {
  if (l.CNPJCPF.empty()) return;
  t.Append();
  t.Set("CNPJ", FormatarCNPJouCPF(l.CNPJCPF));
  t.Set("XLgr", l.xLgr);
  t.Set("Nro", l.nro);
  t.Set("XCpl", l.xCpl);
  t.Set("XBairro", l.xBairro);
  t.Set("CMun", std::to_string(l.cMun));
  t.Set("XMun", DobrarMaiusculas(l.xMun));
  t.Set("UF", l.UF);
}

}  // namespace

void TNFeFRClass::CarregaLocalRetirada() {
  CarregaLocal(T("LocalRetirada"), NFe->Retirada);
}
void TNFeFRClass::CarregaLocalEntrega() {
  CarregaLocal(T("LocalEntrega"), NFe->Entrega);
}

void TNFeFRClass::CarregaFatura() {
  if (!ExibeCampoFatura) return;
  const TFat& f = NFe->Cobr.Fat;
  const bool v400 = NFe->infNFe.Versao() >= 4.00;
  // Without an invoice number there is a row only in layouts before 4.00 whose payment is cash or
  // credit, as there the payment form alone is worth printing. A 3.10 cash sale with no number
  // gets "PAGAMENTO À VISTA", and the same sale in 4.00 gets no row.
  if (f.nFat.empty() && (v400 || NFe->Ide.indPag == TIndicadorPagamento::ipOutras)) return;
  TabelaRelatorio& t = T("Fatura");
  t.Append();
  t.Set("iForma", static_cast<int>(NFe->Ide.indPag));
  std::string pagamento = "DADOS DA FATURA";
  if (!v400) {
    pagamento = NFe->Ide.indPag == TIndicadorPagamento::ipVista   ? "PAGAMENTO À VISTA"
                : NFe->Ide.indPag == TIndicadorPagamento::ipPrazo ? "PAGAMENTO A PRAZO"
                                                                  : "OUTROS";
  }
  t.Set("Pagamento", pagamento);
  t.Set("nFat", f.nFat);
  t.Set("vOrig", Dbl(f.vOrig));
  t.Set("vDesc", Dbl(f.vDesc));
  t.Set("vLiq", Dbl(f.vLiq));
}

// One row for each payment in the document's order, with the change as an extra last row.
void TNFeFRClass::CarregaPagamento() {
  TabelaRelatorio& t = T("Pagamento");
  for (int i = 0; i < NFe->pag.Count(); ++i) {
    const TpagCollectionItem& p = NFe->pag.Items(i);
    t.Append();
    t.Set("tPag", FormaPagamentoToDescricao(p.tPag));
    t.Set("vPag", Dbl(p.vPag));
    t.Set("CNPJ", FormatarCNPJ(Poem_Zeros(SoCaracteresCNPJ(p.CNPJ), 14)));
    t.Set("tBand", BandeiraCartaoToDescStr(p.tBand));
    t.Set("cAut", p.cAut);
  }
  // This row looks at the printer's vTroco, not at the change recorded in the document, which
  // reaches the report through CalculoImposto.
  if (vTroco > Currency()) {
    t.Append();
    t.Set("tPag", "Troco R$");
    t.Set("vPag", Dbl(vTroco));
  }
}

// Gathers the additional text in a fixed order: referenced documents, notes to the tax authority,
// notes to the customer and the contingency notice. As in InfAdProd, ";" marks the line ends until
// QuebrarEmLinhas resolves them.
void TNFeFRClass::CarregaInformacoesAdicionais() {
  const TNFe& nfe = *NFe;
  std::string obs;
  if (ImprimirDadosDocReferenciados && nfe.Ide.NFref.Count() > 0) {
    std::string refs;
    // Writes a label the first time it occurs and afterwards just a comma, so two referenced NF-e
    // share one "NFe Ref.:" with two keys in brackets. The label is found by searching the text
    // built so far, so no label may be contained in another.
    auto acrescentar = [&](const std::string& rotulo, const std::string& valor) {
      if (refs.find(rotulo) == std::string::npos) {
        if (!refs.empty()) refs += " ";
        refs += rotulo;
      } else {
        refs += ", ";
      }
      refs += " (" + valor + ")";
    };
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i) {
      const TNFrefCollectionItem& r = nfe.Ide.NFref.Items(i);
      if (!r.refNFe.empty()) {
        // The model is at characters 21 and 22 of the access key, hence offset 20. A key shorter
        // than 22 characters has no readable model and gets the general label.
        const std::string modelo = r.refNFe.size() >= 22 ? r.refNFe.substr(20, 2) : "";
        acrescentar(modelo == "65"   ? "NFCe Ref.:"
                    : modelo == "59" ? "CFe-SAT Ref.:"
                                     : "NFe Ref.:",
                    FormatarChaveAcesso(r.refNFe));
      }
      if (!r.refCTe.empty()) acrescentar("CTe Ref.:", FormatarChaveAcesso(r.refCTe));
      if (!r.RefECF.nCOO.empty())
        acrescentar("ECF Ref.:", "modelo: " + ECFModRefToStr(r.RefECF.modelo) +
                                     " ECF: " + r.RefECF.nECF + " COO: " + r.RefECF.nCOO);
      if (!r.RefNF.CNPJ.empty())
        acrescentar("NF Ref.:", "série: " + Int(r.RefNF.serie) + " número: " + Int(r.RefNF.nNF) +
                                    " emit: " + FormatarCNPJouCPF(r.RefNF.CNPJ) +
                                    " modelo: " + Int(r.RefNF.modelo));
      if (!r.RefNFP.CNPJCPF.empty())
        acrescentar("NFP Ref.:", "série: " + Int(r.RefNFP.serie) + " número: " + Int(r.RefNFP.nNF) +
                                     " modelo: " + r.RefNFP.modelo +
                                     " emit: " + FormatarCNPJouCPF(r.RefNFP.CNPJCPF) +
                                     " IE: " + r.RefNFP.IE + " UF: " + Int(r.RefNFP.cUF));
    }
    obs += refs + ";";
  }
  const TInfAdic& ad = nfe.InfAdic;
  for (int i = 0; i < ad.obsFisco.Count(); ++i)
    obs += ad.obsFisco.Items(i).xCampo + ": " + ad.obsFisco.Items(i).xTexto + ";";
  obs += ad.infAdFisco;
  for (int i = 0; i < ad.obsCont.Count(); ++i)
    obs += ad.obsCont.Items(i).xCampo + ": " + ad.obsCont.Items(i).xTexto + ";";
  obs += ad.infCpl;
  const TTipoEmissao t = nfe.Ide.tpEmis;
  // DPEC has a notice of its own with start time and reason, so it must be tested before the
  // general contingency case, which would also match it.
  if (t == TTipoEmissao::teDPEC) {
    obs +=
        ";DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
        "BRASIL;DATA/HORA INÍCIO: " +
        (nfe.Ide.dhCont == 0 ? std::string(" ") : DataHora(nfe.Ide.dhCont)) +
        ";MOTIVO CONTINGÊNCIA: " + (nfe.Ide.xJust.empty() ? " " : nfe.Ide.xJust) + ";";
  } else if (EhContingencia(t)) {
    obs += ";DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;";
  }
  TabelaRelatorio& tab = T("InformacoesAdicionais");
  tab.Append();
  // LinhasOBS is a yes or no mark, 1 when there is any text and 0 when there is none; it does not
  // count the lines. The row is added in both cases.
  if (!Trim(obs).empty()) {
    tab.Set("OBS", QuebrarEmLinhas(obs));
    tab.Set("LinhasOBS", 1);
  } else {
    tab.Set("LinhasOBS", 0);
  }
}

// Decides by name whether a template object shows, and returns `padrao` for each name it does not
// know. It reads row 0 of Parametros, so with a document set CarregaDadosNFe must already have
// run.
bool TNFeFRClass::Visivel(const std::string& objeto, bool padrao) const {
  if (NFe == nullptr) return padrao;
  const TabelaRelatorio& p = *Tabela("Parametros");
  if (NFe->Ide.modelo == 65) {
    // The logo objects depend on the logo setting, so a receipt without a logo does not keep an
    // empty band for it. The names belong to the template: an object renamed there falls back to
    // its default.
    if (objeto == "ReportTitle1" || objeto == "ImgLogo") return !p.Texto(0, "Imagem").empty();
    if (objeto == "Memo25") return !p.Texto(0, "Contingencia_Valor").empty();
    if (objeto == "ValorTributos") return NFe->Total.ICMSTot.vTotTrib > Currency();
    if (objeto == "ChildContingenciaCabecalho" || objeto == "ChildContingenciaIdentificacao")
      return EhContingencia(NFe->Ide.tpEmis);
  } else if (NFe->Ide.tpImp == TTipoImpressao::tiSimplificado) {
    if (objeto == "PageHeader1" || objeto == "ImgLogo") return !p.Texto(0, "Imagem").empty();
  }
  return padrao;
}

// Empty both when no document is set, as in event and voiding reports, and when the document has
// no code, so callers need a single test.
std::string TNFeFRClass::TextoQRCode() const {
  if (NFe == nullptr) return {};
  return Trim(NFe->infNFeSupl.qrCode);
}

namespace {

// Anything that is not production is labelled as without fiscal value, so an unexpected setting
// cannot make a test look like a real document.
std::string TextoAmbiente(TTipoAmbiente tpAmb) {
  return tpAmb == TTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL";
}

// A piece of an access key, or empty when the key is shorter.
std::string ParteDaChave(const std::string& chave, std::size_t inicio, std::size_t tamanho) {
  // The length is tested first because substr throws when the start lies beyond the end and
  // silently shortens a piece that is cut off. A key of 30 characters asked for nine from 25 gives
  // nothing, not five digits.
  return chave.size() >= inicio + tamanho ? chave.substr(inicio, tamanho) : std::string();
}

}  // namespace

// Adds one row for each event, joining what was sent (InfEvento) with the authority's answer
// (RetInfEvento). Only this table is cleared, so the emitter and parameter rows loaded before
// remain for the same report.
void TNFeFRClass::CarregaDadosEventos(const TEventoNFe& eventos) {
  TabelaRelatorio& t = T("Eventos");
  t.Limpar();
  for (int i = 0; i < eventos.Evento.Count(); ++i) {
    const TInfEvento& ev = eventos.Evento.Items(i).InfEvento;
    const TRetInfEvento& ret = eventos.Evento.Items(i).RetInfEvento;
    const std::string chave = CaracteresDaChave(ev.chNFe);
    // Year and month stand at offset 2 of the key, the model at 20, the series at 22 and the
    // number at 25. MesAno swaps the first pair: "2411" becomes "11/24". An empty piece is tested
    // before the swap, because substr(2, 2) would throw on it.
    const std::string aamm = ParteDaChave(chave, 2, 4);
    t.Append();
    t.Set("DescricaoTipoEvento", TInfEvento::DescricaoTipoEvento(ev.tpEvento));
    t.Set("Modelo", ParteDaChave(chave, 20, 2));
    t.Set("Serie", ParteDaChave(chave, 22, 3));
    t.Set("Numero", ParteDaChave(chave, 25, 9));
    t.Set("MesAno", aamm.empty() ? std::string() : aamm.substr(2, 2) + "/" + aamm.substr(0, 2));
    t.Set("Barras", chave);
    t.Set("ChaveAcesso", FormatarChaveAcesso(chave));
    t.Set("cOrgao", Int(ev.cOrgao()));
    t.Set("tpAmb", TextoAmbiente(ev.tpAmb));
    t.Set("dhEvento", ev.dhEvento);
    t.Set("TipoEvento", ev.TipoEvento());
    t.Set("DescEvento", ev.DescEvento());
    t.Set("nSeqEvento", Int(ev.nSeqEvento));
    t.Set("versaoEvento", ev.versaoEvento);
    // A status of 0 means no answer yet and is shown as blank instead of "0".
    t.Set("cStat", ret.cStat ? Int(ret.cStat) : std::string());
    t.Set("xMotivo", ret.xMotivo);
    t.Set("nProt", ret.nProt);
    t.Set("dhRegEvento", ret.dhRegEvento);
    t.Set("xJust", ev.detEvento.xJust);
    t.Set("xCondUso", ev.detEvento.xCondUso());
    t.Set("xCorrecao", ev.detEvento.xCorrecao);
  }
}

// Writes the single voiding row from the request and the authority's answer. Without an answer,
// protocol, status and reason stay blank, while number range, series and justification are still
// shown.
void TNFeFRClass::CarregaDadosInutilizacao(const TinutNFe& inut) {
  const TRetInutNFe& ret = inut.RetInutNFe;
  TabelaRelatorio& t = T("Inutilizacao");
  t.Limpar();
  t.Append();
  t.Set("ID", CaracteresDaChave(inut.ID));
  t.Set("CNPJ", FormatarCNPJ(SoCaracteresCNPJ(inut.CNPJ)));
  t.Set("nProt", ret.nProt);
  t.Set("Modelo", Int(inut.modelo));
  t.Set("Serie", Int(inut.serie));
  t.Set("Ano", Int(inut.ano));
  t.Set("nNFIni", Int(inut.nNFIni));
  t.Set("nNFFin", Int(inut.nNFFin));
  t.Set("xJust", inut.xJust);
  // The version comes from the answer when it has one, and from the request otherwise.
  t.Set("versao", ret.versao.empty() ? inut.Versao : ret.versao);
  t.Set("TpAmb", TextoAmbiente(inut.tpAmb));
  t.Set("verAplic", ret.verAplic);
  t.Set("cStat", ret.cStat ? Int(ret.cStat) : std::string());
  t.Set("xMotivo", ret.xMotivo);
  t.Set("cUF", Int(inut.cUF));
  t.Set("dhRecbto", ret.dhRecbto);
}

}  // namespace balcao
