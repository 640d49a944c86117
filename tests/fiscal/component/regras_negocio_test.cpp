// The business-rule check before sending: a valid NFC-e passes; the smallest
// change that breaks one rule gives that rule's message alone (the code
// stands beside each case); per-item rules fail once per failing item; the
// error text of a document and of the set.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/RegrasNegocio.h"
#include "fiscal/component/TabelaNCM.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/UtilTexto.h"
#include "support/AmbienteTeste.h"
#include "support/DocumentoTeste.h"

namespace balcao {
namespace {

// The reference time of the check (the current time plus five minutes).
const TDateTime kAgora = EncodeDateTime(2026, 12, 15, 10, 0, 0, 0);
// TDateTime counts days, so a minute is 1/1440 of a day and whole numbers added to a date are
// days. kAgora - 31 is 31 days earlier, and kAgora - 6 * kMinuto is six minutes earlier.
constexpr double kMinuto = 1.0 / 1440.0;

// The authority's message of each rule, as the check must give it.
const std::map<std::string, std::string> kMensagens = {
    {"701", "701-Rejeição: Versão inválida"},
    {"502",
     "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
     "correspondentes"},
    {"226", "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"},
    {"897", "897-Rejeição: Código numérico em formato inválido."},
    {"503", "503-Rejeição: Série utilizada fora da faixa permitida no SCAN (900-999)"},
    {"703", "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
    {"228", "228-Rejeição: Data de Emissão muito atrasada"},
    {"253", "253-Rejeição: Digito Verificador da chave de acesso composta inválida"},
    {"270", "270-Rejeição: Código Município do Fato Gerador: dígito inválido"},
    {"271", "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente"},
    {"570", "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"},
    {"571", "571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN"},
    {"713", "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"},
    {"252",
     "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da "
     "NF-e difere do ambiente do Web Service)"},
    {"266", "266-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)"},
    {"451", "451-Rejeição: Processo de emissão informado inválido"},
    {"370", "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido"},
    {"556",
     "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão "
     "normal"},
    {"557", "557-A Justificativa de entrada em contingência deve ser informada"},
    {"558", "558-Rejeição: Data de entrada em contingência posterior a data de recebimento"},
    {"559", "559-Rejeição: Data de entrada em contingência muito atrasada"},
    {"207", "207-Rejeição: CNPJ do emitente inválido"},
    {"272", "272-Rejeição: Código Município do Emitente: dígito inválido"},
    {"273", "273-Rejeição: Código Município do Emitente: difere da UF do emitente"},
    {"229", "229-Rejeição: IE do emitente não informada"},
    {"209", "209-Rejeição: IE do emitente inválida "},
    {"208", "208-Rejeição: CNPJ do destinatário inválido"},
    {"237", "237-Rejeição: CPF do destinatário inválido"},
    {"513",
     "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = "
     "\"EX\""},
    {"276", "276-Rejeição: Código Município do Local de Retirada: dígito inválido"},
    {"277",
     "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada"},
    {"515",
     "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = "
     "\"EX\""},
    {"278", "278-Rejeição: Código Município do Local de Entrega: dígito inválido"},
    {"279", "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega"},
    {"542", "542-Rejeição: CNPJ do Transportador inválido"},
    {"543", "543-Rejeição: CPF do Transportador inválido"},
    {"559-UF", "559-Rejeição: UF do Transportador não informada"},
    {"544", "544-Rejeição: IE do Transportador inválida"},
    {"704", "704-Rejeição: NFC-e com Data-Hora de emissão atrasada"},
    {"705", "705-Rejeição: NFC-e com data de entrada/saída"},
    {"706", "706-Rejeição: NFC-e para operação de entrada"},
    {"707", "707-NFC-e para operação interestadual ou com o exterior"},
    {"709", "709-Rejeição: NFC-e com formato de DANFE inválido"},
    {"712", "712-Rejeição: NF-e com contingência off-line"},
    {"782", "782-Rejeição: NFC-e não é autorizada pelo SCAN"},
    {"783", "783-Rejeição: NFC-e não é autorizada pela SVC"},
    {"715", "715-Rejeição: Rejeição: NFC-e com finalidade inválida"},
    {"716", "716-Rejeição: NFC-e em operação não destinada a consumidor final"},
    {"717", "717-Rejeição: NFC-e em operação não presencial"},
    {"708", "708-Rejeição: NFC-e não pode referenciar documento fiscal"},
    {"718", "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário"},
    {"787", "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário"},
    {"789", "789-Rejeição: NFC-e para destinatário contribuinte de ICMS"},
    {"729", "729-Rejeição: NFC-e com informação da IE do destinatário"},
    {"730", "730-Rejeição: NFC-e com Inscrição Suframa"},
    {"753", "753-Rejeição: NFC-e com Frete"},
    {"754", "754-Rejeição: NFC-e com dados do Transportador"},
    {"786", "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"},
    {"755", "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"},
    {"756", "756-Rejeição: NFC-e com dados do veículo de Transporte"},
    {"757", "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte"},
    {"758", "758-Rejeição: NFC-e com dados do Vagão de Transporte"},
    {"759", "759-Rejeição: NFC-e com dados da Balsa de Transporte"},
    {"760", "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"},
    {"769", "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"},
    {"762", "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)"},
    {"763", "763-Rejeição: NFC-e com dados de aquisição de Cana"},
    {"504", "504-Rejeição: Data de Entrada/Saída posterior ao permitido"},
    {"505", "505-Rejeição: Data de Entrada/Saída anterior ao permitido"},
    {"506", "506-Rejeição: Data de Saída menor que a Data de Emissão"},
    {"710", "710-Rejeição: NF-e com formato de DANFE inválido"},
    {"711", "711-Rejeição: NF-e com contingência off-line"},
    {"254", "254-Rejeição: NF-e complementar não possui NF referenciada"},
    {"255", "255-Rejeição: NF-e complementar possui mais de uma NF referenciada"},
    {"269", "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"},
    {"678", "678-Rejeição: NF referenciada com UF diferente da NF-e complementar"},
    {"321", "321-Rejeição: NF-e devolução não possui NF referenciada"},
    {"794", "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio"},
    {"721", "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF"},
    {"723",
     "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final"},
    {"724", "724-Rejeição: NF-e sem o nome do destinatário"},
    {"726", "726-Rejeição: NF-e sem a informação de endereço do destinatário"},
    {"509",
     "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o "
     "exterior"},
    {"727", "727-Rejeição: Operação com Exterior e UF diferente de EX"},
    {"771", "771-Rejeição: Operação Interestadual e UF de destino com EX"},
    {"772", "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente"},
    {"773",
     "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial"},
    {"790", "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS"},
    {"769-NFe", "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento"},
    {"768", "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento"},
    {"325", "325-Rejeição: CPF autorizado para download inválido"},
    {"323", "323-Rejeição: CNPJ autorizado para download inválido"},
    {"777", "777-Rejeição: Obrigatória a informação do NCM completo"},
    {"778", "778-Rejeição: Informado NCM inexistente"},
    {"725", "725-Rejeição: NFC-e com CFOP inválido"},
    {"774", "774-Rejeição: NFC-e com indicador de item não participante do total"},
    {"736", "736-Rejeição: NFC-e com grupo de Veículos novos"},
    {"737", "737-Rejeição: NFC-e com grupo de Medicamentos"},
    {"738", "738-Rejeição: NFC-e com grupo de Armamentos"},
    {"348", "348-Rejeição: NFC-e com grupo RECOPI"},
    {"766", "766-Rejeição: NFC-e com CST 50-Suspensão"},
    {"740", "740-Rejeição: NFC-e com CST 51-Diferimento"},
    {"741", "741-Rejeição: NFC-e com Partilha de ICMS entre UF"},
    {"742", "742-Rejeição: NFC-e com grupo do IPI"},
    {"743", "743-Rejeição: NFC-e com grupo do II"},
    {"746", "746-Rejeição: NFC-e com grupo do PIS-ST"},
    {"749", "749-Rejeição: NFC-e com grupo da COFINS-ST"},
    {"528", "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota"},
    {"625", "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM"},
    {"530", "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal"},
    {"287", "287-Rejeição: Código Município do FG - ISSQN: dígito inválido"},
    {"531", "531-Rejeição: Total da BC ICMS difere do somatório dos itens"},
    {"532", "532-Rejeição: Total do ICMS difere do somatório dos itens"},
    {"795", "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens"},
    {"533", "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
    {"534", "534-Rejeição: Total do ICMS-ST difere do somatório dos itens"},
    {"564", "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
    {"535", "535-Rejeição: Total do Frete difere do somatório dos itens"},
    {"536", "536-Rejeição: Total do Seguro difere do somatório dos itens"},
    {"537", "537-Rejeição: Total do Desconto difere do somatório dos itens"},
    {"601", "601-Rejeição: Total do II difere do somatório dos itens"},
    {"538", "538-Rejeição: Total do IPI difere do somatório dos itens"},
    {"602", "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
    {"603", "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"},
    {"604", "604-Rejeição: Total do vOutro difere do somatório dos itens"},
    {"610",
     "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
    {"685", "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
    {"767", "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
};

// The key of the document's current fields.
void AtualizarChave(TNFe& nfe) {
  // The key is built from the fields as they are now, so it goes stale as soon as one of them
  // changes: cUF, the emitter's number, serie, modelo, cNF, tpEmis, nNF or dEmi. Call this after
  // the last such change, or rule 502 fails beside the rule under test.
  const TIde& ide = nfe.Ide;
  // The Id is the literal prefix NFe followed by the key. TpEmisToStr gives the emission type as
  // text, and std::stoi turns it into the number that GerarChaveAcesso takes.
  nfe.infNFe.ID =
      "NFe" + GerarChaveAcesso(ide.cUF, nfe.Emit.CNPJCPF, ide.serie, ide.modelo, ide.cNF,
                               std::stoi(TpEmisToStr(ide.tpEmis)), ide.nNF, ide.dEmi);
}

// The shop's NFC-e, issued a minute ago, with its key.
void NFCeValida(TNFe& nfe) {
  // PreencherVenda comes first because the next lines override its emission date and replace its
  // key.
  teste::PreencherVenda(nfe);
  // The reference time runs five minutes ahead of the current time, so six minutes before it is
  // one minute ago. That stays inside the limits on both sides: 704 fails at kAgora - 11 minutes
  // and 703 at kAgora + 1 minute.
  nfe.Ide.dEmi = kAgora - 6 * kMinuto;
  AtualizarChave(nfe);
}

// The same sale as an NF-e to an identified consumer.
void NFeValida(TNFe& nfe) {
  // Starts from the valid NFC-e, so both bases share one item, one payment and the same totals.
  // Only what differs for model 55 is changed afterwards.
  NFCeValida(nfe);
  nfe.Ide.modelo = 55;
  // The NFC-e print format would fail 710 on an NF-e, just as the portrait format fails 709 on an
  // NFC-e.
  nfe.Ide.tpImp = TTipoImpressao::tiRetrato;
  // An NF-e needs an identified recipient. The name answers 724 and the street 726, and the CPF
  // has valid check digits, so 237 stays quiet.
  nfe.Dest.CNPJCPF = "11144477735";
  nfe.Dest.xNome = "CONSUMIDOR";
  nfe.Dest.EnderDest.xLgr = "RUA A";
  nfe.Dest.EnderDest.nro = "1";
  nfe.Dest.EnderDest.xBairro = "CENTRO";
  // Municipality and state agree and lie in the emitter's state, as an internal operation needs. A
  // wrong digit here would give 509.
  nfe.Dest.EnderDest.cMun = 3550308;
  nfe.Dest.EnderDest.xMun = "SAO PAULO";
  nfe.Dest.EnderDest.UF = "SP";
  // modelo is part of the key, so the key made by NFCeValida no longer fits and is built again.
  AtualizarChave(nfe);
}

// The service side of a check: state 35, homologation, normal emission. A case changes a copy of
// it to break the rules that compare the document with the service, such as 226, 252, 571 and 713.
TParametrosRegrasNegocio ParametrosDaLoja() {
  TParametrosRegrasNegocio p;
  p.UFCodigo = 35;
  p.Ambiente = TTipoAmbiente::taHomologacao;
  p.FormaEmissao = TTipoEmissao::teNormal;
  return p;
}

// Splits the error text at each CR LF. With "A\r\nB\r\n" the first find gives 1, "A" is stored and
// inicio becomes 3; the second gives 4, "B" is stored and inicio becomes 6, the length, which ends
// the loop. An empty text gives an empty vector.
std::vector<std::string> Mensagens(const std::string& lista) {
  std::vector<std::string> r;
  size_t inicio = 0;
  while (inicio < lista.size()) {
    const size_t fim = lista.find("\r\n", inicio);
    EXPECT_NE(fim, std::string::npos) << "mensagem sem CR LF no fim";
    // EXPECT_NE records the failure but does not leave the function. Without this break, npos + 2
    // would wrap round to 1 and the loop could search the same text forever. The unfinished tail
    // is dropped from the result.
    if (fim == std::string::npos) break;
    r.push_back(lista.substr(inicio, fim - inicio));
    // Skips both characters of the CR LF.
    inicio = fim + 2;
  }
  return r;
}

// Runs the check at the fixed time kAgora, so the date rules give the same result on whatever day
// the tests run. Without parameters of its own, a caller gets those of ParametrosDaLoja.
std::vector<std::string> Checar(const TNFe& nfe,
                                const TParametrosRegrasNegocio& p = ParametrosDaLoja()) {
  return Mensagens(ListaErrosRegrasdeNegocios(nfe, p, kAgora));
}

using Mudanca = std::function<void(TNFe&, TParametrosRegrasNegocio&)>;
// Selects the valid document a row starts from, NFCeValida or NFeValida. It matters because some
// rules apply to one model only.
enum class Base { NFCe, NFe };

// One row of kCasos. Rows are written as plain brace lists, so the order of the fields is part of
// the table's format: a new field belongs at the end, with a default, or each row must change.
struct Caso {
  std::vector<std::string> codigos;  // the rules that must fail, in order
  Base base;
  // Only a label, printed when the row fails so that it can be told from other rows with the same
  // code.
  const char* mudanca;
  // Receives the document and the parameters, both fresh for the row, and may change either.
  Mudanca mudar;
  bool manterChave = false;  // the case is about the key itself
};

// Sets the type, the justification and the starting time together, because a contingency type such
// as teContingencia without either of the last two fails 557. An hour before kAgora is neither in
// the future (558) nor too old (559). The service's FormaEmissao is left alone, so a row that
// needs it changes it itself.
void Contingencia(TNFe& nfe, TTipoEmissao tpEmis) {
  nfe.Ide.tpEmis = tpEmis;
  nfe.Ide.xJust = "SEM CONEXAO COM A SEFAZ DESDE AS NOVE";
  nfe.Ide.dhCont = kAgora - 60 * kMinuto;
}

// A complementary note needs exactly one reference: none gives 254 and two give 255. The
// referenced key carries state 35 and the emitter's own CNPJ, so 269 and 678 stay quiet until a
// row changes RefNF.
void Complementar(TNFe& nfe) {
  nfe.Ide.finNFe = TFinalidadeNFe::fnComplementar;
  nfe.Ide.NFref.Add().refNFe = "35240306157250000116550010000000991203040500";
}

// Gives the carrier but deliberately no recipient address. The row that uses it therefore fails
// 787 alone, since 786 is answered by the carrier and 754 is not expected on a home delivery.
void EntregaEmDomicilio(TNFe& nfe) {
  nfe.Ide.indPres = TPresencaComprador::pcEntregaDomicilio;
  nfe.Transp.Transporta.CNPJCPF = "11222333000181";
  nfe.Transp.Transporta.xNome = "ENTREGAS LTDA";
}

// Changes the emitter's regime and the CST of the first item only. An item added later needs its
// own CST, or must be copied from the first one after this call.
void RegimeNormal(TNFe& nfe, TCSTIcms CST) {
  nfe.Emit.CRT = TCRT::crtRegimeNormal;
  nfe.Det.Items(0).Imposto.ICMS.CST = CST;
}

// Returns a reference into the first item, so writing through it changes the document. The
// document must already have an item, which both bases do.
TProd& Prod(TNFe& nfe) {
  return nfe.Det.Items(0).Prod;
}
TImposto& Imposto(TNFe& nfe) {
  return nfe.Det.Items(0).Imposto;
}
// Totals are stored values that nothing here recalculates. A row that changes an item's amounts
// must also change the totals, or the sum rules fail as well.
TICMSTot& Tot(TNFe& nfe) {
  return nfe.Total.ICMSTot;
}

// Enough to break a sum rule: the items of the base sale add up to zero in the fields where it is
// used as a total.
const Currency kUm = Currency(1);

// One row per rule (a few rules have more): the smallest change to a valid
// document that breaks it. Where a change cannot help breaking a second
// rule, both codes are listed and the comment says why.
const std::vector<Caso> kCasos = {
    // Every document.
    {{"701"}, Base::NFCe, "layout 3.10", [](TNFe& n, auto&) { n.infNFe.SetVersao(3.10); }},
    {{"502"}, Base::NFCe, "key of another number",
     [](TNFe& n, auto&) {
       // The key is made while nNF is one higher, then the number is put back. The key is thus
       // well formed, with a check digit that fits it, but belongs to another number: 502 fails
       // and 253 does not.
       ++n.Ide.nNF;
       AtualizarChave(n);
       --n.Ide.nNF;
     },
     true},
    {{"226"}, Base::NFCe, "sent to PR's service", [](TNFe&, auto& p) { p.UFCodigo = 41; }},
    {{"897"}, Base::NFCe, "cNF 12345678", [](TNFe& n, auto&) { n.Ide.cNF = 12345678; }},
    {{"897"}, Base::NFCe, "cNF 01234567", [](TNFe& n, auto&) { n.Ide.cNF = 1234567; }},
    {{"897"}, Base::NFCe, "cNF 77777777", [](TNFe& n, auto&) { n.Ide.cNF = 77777777; }},
    {{"897"}, Base::NFCe, "cNF equal to nNF", [](TNFe& n, auto&) { n.Ide.cNF = n.Ide.nNF; }},
    {{"503"}, Base::NFCe, "series 920 with a CNPJ", [](TNFe& n, auto&) { n.Ide.serie = 920; }},
    {{"703"}, Base::NFCe, "issued 6 minutes ahead",
     [](TNFe& n, auto&) { n.Ide.dEmi = kAgora + kMinuto; }},
    {{"228"}, Base::NFe, "issued 31 days ago", [](TNFe& n, auto&) { n.Ide.dEmi = kAgora - 31; }},
    {{"253"}, Base::NFCe, "wrong check digit",
     [](TNFe& n, auto&) {
       // The check digit is the last character of the Id, and back() needs the Id to be filled,
       // which the base has done.
       char& dv = n.infNFe.ID.back();
       // Moves to the next digit and wraps 9 round to 0, so the result is still a digit but never
       // the right one: 4 becomes 5 and 9 becomes 0. The other 43 digits keep matching the fields,
       // so 502 stays quiet.
       dv = dv == '9' ? '0' : static_cast<char>(dv + 1);
     },
     true},
    {{"270"}, Base::NFCe, "cMunFG 3550309", [](TNFe& n, auto&) { n.Ide.cMunFG = 3550309; }},
    {{"271"}, Base::NFCe, "cMunFG of Rio", [](TNFe& n, auto&) { n.Ide.cMunFG = 3304557; }},
    {{"570"}, Base::NFe, "SVC-AN at the state's service",
     [](TNFe& n, auto&) { n.Ide.tpEmis = TTipoEmissao::teSVCAN; }},
    {{"570"}, Base::NFe, "SVC-AN while in off-line contingency",
     [](TNFe& n, auto& p) {
       // Together with the row above this shows that the type needs a service in SCAN or SVC
       // contingency. Being in some other contingency is not enough.
       n.Ide.tpEmis = TTipoEmissao::teSVCAN;
       p.FormaEmissao = TTipoEmissao::teOffLine;
     }},
    {{"571"}, Base::NFCe, "normal while in SCAN",
     [](TNFe&, auto& p) { p.FormaEmissao = TTipoEmissao::teSCAN; }},
    {{"713"}, Base::NFCe, "normal while in SVC",
     [](TNFe&, auto& p) { p.FormaEmissao = TTipoEmissao::teSVCAN; }},
    {{"252"}, Base::NFCe, "production service",
     [](TNFe&, auto& p) { p.Ambiente = TTipoAmbiente::taProducao; }},
    {{"266"}, Base::NFCe, "series 890", [](TNFe& n, auto&) { n.Ide.serie = 890; }},
    {{"451"}, Base::NFCe, "avulsa in series 1",
     [](TNFe& n, auto&) { n.Ide.procEmi = TProcessoEmissao::peAvulsaFisco; }},
    {{"451"}, Base::NFCe, "avulsa in series 889",
     [](TNFe& n, auto&) {
       // 889 is the last series below the range kept for an avulsa, so it still fails 451. 890 is
       // used in the next row without that message, and 905 passes in LimitesQuePassam.
       n.Ide.procEmi = TProcessoEmissao::peAvulsaContribuinte;
       n.Ide.serie = 889;
     }},
    {{"370"}, Base::NFCe, "avulsa in contingency",
     [](TNFe& n, auto&) {
       // Series 890 keeps 451 quiet and Contingencia supplies the justification that 557 asks for,
       // which leaves the emission type as the only thing wrong.
       n.Ide.procEmi = TProcessoEmissao::peAvulsaFisco;
       n.Ide.serie = 890;
       Contingencia(n, TTipoEmissao::teContingencia);
     }},
    {{"556"}, Base::NFCe, "justification on a normal issue",
     [](TNFe& n, auto&) { n.Ide.xJust = "SEM MOTIVO PARA CONTINGENCIA"; }},
    {{"557"}, Base::NFCe, "security form without justification",
     [](TNFe& n, auto&) { n.Ide.tpEmis = TTipoEmissao::teContingencia; }},
    {{"557"}, Base::NFCe, "security form without the time it began",
     [](TNFe& n, auto&) {
       Contingencia(n, TTipoEmissao::teContingencia);
       // Zero counts as no date given. The helper has just filled the field, so this must come
       // after it.
       n.Ide.dhCont = 0;
     }},
    {{"557"}, Base::NFCe, "EPEC without justification",
     [](TNFe& n, auto&) { n.Ide.tpEmis = TTipoEmissao::teDPEC; }},
    {{"558"}, Base::NFCe, "contingency entered in the future",
     [](TNFe& n, auto&) {
       Contingencia(n, TTipoEmissao::teContingencia);
       // One minute past the reference time is the nearest whole minute that fails. It overrides
       // the time set by the helper and so must follow it.
       n.Ide.dhCont = kAgora + kMinuto;
     }},
    {{"559"}, Base::NFCe, "contingency entered 31 days ago",
     [](TNFe& n, auto&) {
       Contingencia(n, TTipoEmissao::teContingencia);
       // The limit is 30 days, and one day more is enough to fail. The text given is the one
       // stored under 559, while 559-UF holds the carrier rule that shares the number.
       n.Ide.dhCont = kAgora - 31;
     }},
    // The key holds the emitter's CNPJ, so the key's own check fails too.
    {{"253", "207"}, Base::NFCe, "emitter CNPJ with a wrong digit",
     [](TNFe& n, auto&) { n.Emit.CNPJCPF = "06157250000117"; }},
    {{"272"}, Base::NFCe, "emitter cMun 3550309",
     [](TNFe& n, auto&) { n.Emit.EnderEmit.cMun = 3550309; }},
    {{"273"}, Base::NFCe, "emitter in a Rio municipality, sent to Rio",
     [](TNFe& n, auto& p) {
       // The municipality moves to state 33 while the emitter's state stays SP, and that mismatch
       // is rule 273. The service moves to 33 as well, because a service in 35 would add 226.
       // Ide.cUF is untouched and 226 is still not expected, so here that rule follows the
       // municipality.
       n.Emit.EnderEmit.cMun = 3304557;
       p.UFCodigo = 33;
     }},
    // An empty IE is also not a valid one.
    {{"229", "209"}, Base::NFCe, "no emitter IE", [](TNFe& n, auto&) { n.Emit.IE.clear(); }},
    {{"209"}, Base::NFCe, "emitter IE with a wrong digit",
     [](TNFe& n, auto&) { n.Emit.IE = "110042490115"; }},
    {{"208"}, Base::NFCe, "recipient CNPJ with a wrong digit",
     [](TNFe& n, auto&) { n.Dest.CNPJCPF = "11222333000182"; }},
    {{"237"}, Base::NFCe, "recipient CPF with a wrong digit",
     [](TNFe& n, auto&) { n.Dest.CNPJCPF = "11144477736"; }},
    {{"513"}, Base::NFCe, "pick-up abroad with a municipality",
     [](TNFe& n, auto&) {
       // Abroad, the one accepted municipality is 9999999. The code used here has a valid check
       // digit, so what fails is its use with EX and not its form.
       n.Retirada.UF = "EX";
       n.Retirada.cMun = 3550308;
     }},
    {{"276"}, Base::NFCe, "pick-up in 3550309",
     [](TNFe& n, auto&) {
       n.Retirada.UF = "SP";
       n.Retirada.xMun = "SAO PAULO";
       // The last digit of a municipality code is a check digit: 3550308 is valid and 3550309 is
       // not. The prefix 35 still matches SP, so 277 stays quiet.
       n.Retirada.cMun = 3550309;
     }},
    {{"277"}, Base::NFCe, "pick-up in SP's capital marked RJ",
     [](TNFe& n, auto&) {
       // The code itself is valid, so 276 passes. Its prefix 35 does not belong to RJ, which is
       // 33, and that gives 277.
       n.Retirada.UF = "RJ";
       n.Retirada.xMun = "SAO PAULO";
       n.Retirada.cMun = 3550308;
     }},
    {{"515"}, Base::NFCe, "delivery abroad with a municipality",
     [](TNFe& n, auto&) {
       // The delivery place follows the same three rules as the pick-up place, with codes 515, 278
       // and 279. The rows mirror those above so that a mix-up of the two groups would show.
       n.Entrega.UF = "EX";
       n.Entrega.cMun = 3550308;
     }},
    {{"278"}, Base::NFCe, "delivery in 3550309",
     [](TNFe& n, auto&) {
       n.Entrega.UF = "SP";
       n.Entrega.xMun = "SAO PAULO";
       n.Entrega.cMun = 3550309;
     }},
    {{"279"}, Base::NFCe, "delivery in SP's capital marked RJ",
     [](TNFe& n, auto&) {
       n.Entrega.UF = "RJ";
       n.Entrega.xMun = "SAO PAULO";
       n.Entrega.cMun = 3550308;
     }},
    {{"542"}, Base::NFe, "carrier CNPJ with a wrong digit",
     [](TNFe& n, auto&) { n.Transp.Transporta.CNPJCPF = "11222333000182"; }},
    {{"543"}, Base::NFe, "carrier CPF with a wrong digit",
     [](TNFe& n, auto&) { n.Transp.Transporta.CNPJCPF = "11144477736"; }},
    // Without a state the IE cannot be valid either.
    {{"559-UF", "544"}, Base::NFe, "carrier IE without state",
     [](TNFe& n, auto&) { n.Transp.Transporta.IE = "110042490114"; }},
    {{"544"}, Base::NFe, "carrier IE with a wrong digit",
     [](TNFe& n, auto&) {
       // The state is given so that 559-UF stays quiet and the IE can be checked by the rules of
       // SP. The valid number ends in 4.
       n.Transp.Transporta.IE = "110042490115";
       n.Transp.Transporta.UF = "SP";
     }},

    // NFC-e only.
    {{"704"}, Base::NFCe, "issued 6 minutes ago",
     [](TNFe& n, auto&) { n.Ide.dEmi = kAgora - 11 * kMinuto; }},
    {{"705"}, Base::NFCe, "exit date", [](TNFe& n, auto&) { n.Ide.dSaiEnt = n.Ide.dEmi; }},
    {{"706"}, Base::NFCe, "entry", [](TNFe& n, auto&) { n.Ide.tpNF = TTipoNFe::tnEntrada; }},
    {{"707"}, Base::NFCe, "interstate",
     [](TNFe& n, auto&) { n.Ide.idDest = TDestinoOperacao::doInterestadual; }},
    {{"709"}, Base::NFCe, "portrait DANFE",
     [](TNFe& n, auto&) { n.Ide.tpImp = TTipoImpressao::tiRetrato; }},
    {{"712"}, Base::NFCe, "off-line in SP",
     [](TNFe& n, auto&) { Contingencia(n, TTipoEmissao::teOffLine); }},
    {{"782"}, Base::NFCe, "issued in SCAN",
     [](TNFe& n, auto& p) {
       // Document and service move to SCAN together; changing only one of them would fail 570 or
       // 571 instead. No justification is set, and 557 is not expected for this type.
       n.Ide.tpEmis = TTipoEmissao::teSCAN;
       p.FormaEmissao = TTipoEmissao::teSCAN;
     }},
    {{"783"}, Base::NFCe, "issued in SVC",
     [](TNFe& n, auto& p) {
       // As with SCAN, both sides must agree, or 713 or 570 would fail. What remains is that an
       // NFC-e may not go through the SVC at all.
       n.Ide.tpEmis = TTipoEmissao::teSVCRS;
       p.FormaEmissao = TTipoEmissao::teSVCRS;
     }},
    {{"715"}, Base::NFCe, "return", [](TNFe& n, auto&) { n.Ide.finNFe = TFinalidadeNFe::fnDevolucao; }},
    {{"716"}, Base::NFCe, "not to the final consumer",
     [](TNFe& n, auto&) { n.Ide.indFinal = TConsumidorFinal::cfNao; }},
    {{"717"}, Base::NFCe, "internet sale",
     [](TNFe& n, auto&) { n.Ide.indPres = TPresencaComprador::pcInternet; }},
    {{"708"}, Base::NFCe, "a referenced document",
     [](TNFe& n, auto&) { n.Ide.NFref.Add().refNFe = "35240306157250000116650010000000991203040500"; }},
    {{"718"}, Base::NFCe, "emitter IEST", [](TNFe& n, auto&) { n.Emit.IEST = "110042490114"; }},
    {{"787"}, Base::NFCe, "delivery without an address",
     [](TNFe& n, auto&) { EntregaEmDomicilio(n); }},
    {{"789"}, Base::NFCe, "recipient pays ICMS",
     [](TNFe& n, auto&) { n.Dest.indIEDest = TindIEDest::inContribuinte; }},
    {{"729"}, Base::NFCe, "recipient IE", [](TNFe& n, auto&) { n.Dest.IE = "110042490114"; }},
    {{"730"}, Base::NFCe, "recipient SUFRAMA", [](TNFe& n, auto&) { n.Dest.ISUF = "100000039"; }},
    {{"753"}, Base::NFCe, "freight", [](TNFe& n, auto&) { n.Transp.modFrete = TModalidadeFrete::mfContaEmitente; }},
    {{"754"}, Base::NFCe, "carrier name",
     [](TNFe& n, auto&) { n.Transp.Transporta.xNome = "ENTREGAS LTDA"; }},
    {{"786"}, Base::NFCe, "delivery without a carrier",
     [](TNFe& n, auto&) {
       // The opposite of EntregaEmDomicilio: the address is there and the carrier is missing. The
       // street alone is enough to keep 787 quiet.
       n.Ide.indPres = TPresencaComprador::pcEntregaDomicilio;
       n.Dest.EnderDest.xLgr = "RUA A";
     }},
    {{"755"}, Base::NFCe, "transport ICMS retention",
     [](TNFe& n, auto&) { n.Transp.retTransp.vServ = kUm; }},
    {{"756"}, Base::NFCe, "vehicle plate", [](TNFe& n, auto&) { n.Transp.veicTransp.placa = "ABC1D23"; }},
    {{"757"}, Base::NFCe, "trailer", [](TNFe& n, auto&) { n.Transp.Reboque.Add(); }},
    {{"758"}, Base::NFCe, "wagon", [](TNFe& n, auto&) { n.Transp.vagao = "V1"; }},
    {{"759"}, Base::NFCe, "ferry", [](TNFe& n, auto&) { n.Transp.balsa = "B1"; }},
    {{"760"}, Base::NFCe, "invoice number", [](TNFe& n, auto&) { n.Cobr.Fat.nFat = "1"; }},
    {{"769"}, Base::NFCe, "no payment", [](TNFe& n, auto&) { n.pag.Clear(); }},
    {{"762"}, Base::NFCe, "purchase order", [](TNFe& n, auto&) { n.compra.xPed = "P1"; }},
    {{"763"}, Base::NFCe, "sugar-cane harvest", [](TNFe& n, auto&) { n.cana.safra = "2026/2027"; }},

    // NF-e only.
    {{"504"}, Base::NFe, "leaves in 31 days", [](TNFe& n, auto&) { n.Ide.dSaiEnt = kAgora + 31; }},
    // An exit 31 days ago is before an emission within the last 30 days.
    {{"505", "506"}, Base::NFe, "left 31 days ago",
     [](TNFe& n, auto&) { n.Ide.dSaiEnt = kAgora - 31; }},
    {{"506"}, Base::NFe, "left before issue",
     [](TNFe& n, auto&) { n.Ide.dSaiEnt = n.Ide.dEmi - kMinuto; }},
    {{"710"}, Base::NFe, "NFC-e DANFE", [](TNFe& n, auto&) { n.Ide.tpImp = TTipoImpressao::tiNFCe; }},
    {{"711"}, Base::NFe, "off-line", [](TNFe& n, auto&) { Contingencia(n, TTipoEmissao::teOffLine); }},
    {{"254"}, Base::NFe, "complementary without reference",
     [](TNFe& n, auto&) { n.Ide.finNFe = TFinalidadeNFe::fnComplementar; }},
    {{"255"}, Base::NFe, "complementary with two references",
     [](TNFe& n, auto&) {
       // Complementar has already added one reference, so one more makes two.
       Complementar(n);
       n.Ide.NFref.Add().refNFe = "35240306157250000116550010000000981203040503";
     }},
    {{"269"}, Base::NFe, "complementary of another emitter's note",
     [](TNFe& n, auto&) {
       Complementar(n);
       // Item 0 is the reference that Complementar has just added, so the helper must run first.
       // The CNPJ is valid but is not the emitter's.
       n.Ide.NFref.Items(0).RefNF.CNPJ = "11222333000181";
     }},
    {{"678"}, Base::NFe, "complementary of a note from PR",
     [](TNFe& n, auto&) {
       Complementar(n);
       // The number is set together with the state. The row above leaves both untouched and does
       // not expect 678.
       n.Ide.NFref.Items(0).RefNF.nNF = 5;
       n.Ide.NFref.Items(0).RefNF.cUF = 41;
     }},
    {{"321"}, Base::NFe, "return without reference",
     [](TNFe& n, auto&) { n.Ide.finNFe = TFinalidadeNFe::fnDevolucao; }},
    {{"794"}, Base::NFe, "home delivery",
     [](TNFe& n, auto&) { n.Ide.indPres = TPresencaComprador::pcEntregaDomicilio; }},
    {{"721"}, Base::NFe, "interstate without recipient number",
     [](TNFe& n, auto&) {
       // The recipient really is moved to RJ, in both state and municipality. Otherwise 772 would
       // fail too, as an interstate sale inside SP does.
       n.Ide.idDest = TDestinoOperacao::doInterestadual;
       n.Dest.CNPJCPF.clear();
       n.Dest.EnderDest.UF = "RJ";
       n.Dest.EnderDest.cMun = 3304557;
     }},
    {{"723"}, Base::NFe, "foreigner in an internal sale not to the consumer",
     [](TNFe& n, auto&) {
       // Both changes are needed: the rule concerns a foreign identity on an internal sale, and a
       // sale to the final consumer would satisfy it.
       n.Dest.idEstrangeiro = "AB123";
       n.Ide.indFinal = TConsumidorFinal::cfNao;
     }},
    {{"724"}, Base::NFe, "no recipient name", [](TNFe& n, auto&) { n.Dest.xNome.clear(); }},
    {{"726"}, Base::NFe, "no recipient street", [](TNFe& n, auto&) { n.Dest.EnderDest.xLgr.clear(); }},
    {{"509"}, Base::NFe, "recipient in 3550309",
     [](TNFe& n, auto&) { n.Dest.EnderDest.cMun = 3550309; }},
    {{"509"}, Base::NFe, "recipient abroad with a municipality",
     [](TNFe& n, auto&) { n.Dest.EnderDest.UF = "EX"; }},
    {{"727"}, Base::NFe, "export to SP",
     [](TNFe& n, auto&) { n.Ide.idDest = TDestinoOperacao::doExterior; }},
    {{"771"}, Base::NFe, "interstate abroad",
     [](TNFe& n, auto&) {
       n.Ide.idDest = TDestinoOperacao::doInterestadual;
       n.Dest.EnderDest.UF = "EX";
       // Abroad, the municipality must be 9999999; with the old code 509 would fail as well.
       n.Dest.EnderDest.cMun = 9999999;
     }},
    {{"772"}, Base::NFe, "interstate inside SP",
     [](TNFe& n, auto&) { n.Ide.idDest = TDestinoOperacao::doInterestadual; }},
    {{"773"}, Base::NFe, "internal internet sale to RJ",
     [](TNFe& n, auto&) {
       // The sale must be a remote one, since the rule's message limits it to operations that are
       // not in person. State and municipality change together so that they still agree.
       n.Ide.indPres = TPresencaComprador::pcInternet;
       n.Dest.EnderDest.UF = "RJ";
       n.Dest.EnderDest.cMun = 3304557;
     }},
    {{"790"}, Base::NFe, "export to an ICMS payer",
     [](TNFe& n, auto&) {
       n.Ide.idDest = TDestinoOperacao::doExterior;
       // State EX and municipality 9999999 make this a proper export, which keeps 727 and 509
       // quiet. Only the recipient's ICMS status is left to fail.
       n.Dest.EnderDest.UF = "EX";
       n.Dest.EnderDest.cMun = 9999999;
       n.Dest.indIEDest = TindIEDest::inContribuinte;
     }},
    {{"769-NFe"}, Base::NFe, "no payment", [](TNFe& n, auto&) { n.pag.Clear(); }},
    // Layout 3.10 is no longer accepted at all.
    {{"701", "768"}, Base::NFe, "payment in layout 3.10",
     [](TNFe& n, auto&) { n.infNFe.SetVersao(3.10); }},

    // Authorised downloads and items.
    {{"325"}, Base::NFCe, "download CPF", [](TNFe& n, auto&) { n.autXML.Add().CNPJCPF = "11144477736"; }},
    {{"323"}, Base::NFCe, "download CNPJ", [](TNFe& n, auto&) { n.autXML.Add().CNPJCPF = "11222333000182"; }},
    {{"777"}, Base::NFCe, "NCM of seven digits", [](TNFe& n, auto&) { Prod(n).NCM = "1905209"; }},
    {{"778"}, Base::NFCe, "NCM not in the table", [](TNFe& n, auto&) { Prod(n).NCM = "19052099"; }},
    {{"725"}, Base::NFCe, "CFOP 6102", [](TNFe& n, auto&) { Prod(n).CFOP = "6102"; }},
    {{"725"}, Base::NFCe, "CFOP 5401", [](TNFe& n, auto&) { Prod(n).CFOP = "5401"; }},
    {{"725"}, Base::NFCe, "CFOP 101", [](TNFe& n, auto&) { Prod(n).CFOP = "101"; }},
    {{"774"}, Base::NFCe, "item out of the total",
     [](TNFe& n, auto&) {
       // An item outside the total no longer counts in the sums, so vProd and vNF drop to zero to
       // keep 564 and 610 quiet. The payment of 12.50 stays: paying more than the total is
       // accepted, and 767 fails only when too little is paid.
       Prod(n).IndTot = TIndicadorTotal::itNaoSomaTotalNFe;
       Tot(n).vProd = Currency();
       Tot(n).vNF = Currency();
     }},
    {{"736"}, Base::NFCe, "vehicle chassis", [](TNFe& n, auto&) { Prod(n).veicProd.chassi = "9BWZZZ377VT004251"; }},
    {{"737"}, Base::NFCe, "medicine", [](TNFe& n, auto&) { Prod(n).med.Add(); }},
    {{"738"}, Base::NFCe, "weapon", [](TNFe& n, auto&) { Prod(n).arma.Add(); }},
    {{"348"}, Base::NFCe, "RECOPI", [](TNFe& n, auto&) { Prod(n).nRECOPI = "20130000000000000001"; }},
    {{"766"}, Base::NFCe, "CST 50", [](TNFe& n, auto&) { RegimeNormal(n, TCSTIcms::cst50); }},
    {{"766"}, Base::NFCe, "CST 10", [](TNFe& n, auto&) { RegimeNormal(n, TCSTIcms::cst10); }},
    {{"740"}, Base::NFCe, "CST 51", [](TNFe& n, auto&) { RegimeNormal(n, TCSTIcms::cst51); }},
    {{"741"}, Base::NFCe, "ICMS partition", [](TNFe& n, auto&) { RegimeNormal(n, TCSTIcms::cstPart10); }},
    {{"742"}, Base::NFCe, "IPI framing code", [](TNFe& n, auto&) { Imposto(n).IPI.cEnq = "999"; }},
    {{"743"}, Base::NFCe, "customs expenses", [](TNFe& n, auto&) { Imposto(n).II.vDespAdu = kUm; }},
    {{"746"}, Base::NFCe, "PIS-ST base", [](TNFe& n, auto&) { Imposto(n).PISST.vBc = kUm; }},
    {{"749"}, Base::NFCe, "COFINS-ST base", [](TNFe& n, auto&) { Imposto(n).COFINSST.vBC = kUm; }},
    {{"528"}, Base::NFCe, "18% of 100.00 given as 18.02",
     [](TNFe& n, auto&) {
       // 18% of 100.00 is 18.00. A value of 18.02 is two cents off and fails, while 18.01 passes
       // in LimitesQuePassam, so one cent of difference is tolerated.
       RegimeNormal(n, TCSTIcms::cst00);
       Imposto(n).ICMS.vBC = Currency(100);
       Imposto(n).ICMS.pICMS = Currency(18);
       Imposto(n).ICMS.vICMS = Currency::FromString("18.02");
       // The totals repeat the item's base and tax, wrong value included, so that 531 and 532
       // still agree with the items.
       Tot(n).vBC = Currency(100);
       Tot(n).vICMS = Currency::FromString("18.02");
     }},
    {{"625"}, Base::NFCe, "SUFRAMA relief without inscription",
     [](TNFe& n, auto&) { Imposto(n).ICMS.motDesICMS = TMotivoDesoneracaoICMS::mdiSuframa; }},
    {{"530"}, Base::NFCe, "ISSQN without municipal inscription",
     [](TNFe& n, auto&) { Imposto(n).ISSQN.cListServ = "01.01"; }},
    {{"287"}, Base::NFCe, "ISSQN in 3550309",
     [](TNFe& n, auto&) {
       // The municipal inscription is filled so that 530 does not fail before the point of this
       // row, the wrong check digit of the municipality.
       n.Emit.IM = "12345";
       Imposto(n).ISSQN.cMunFG = 3550309;
     }},

    // Totals.
    {{"531"}, Base::NFCe, "total ICMS base", [](TNFe& n, auto&) { Tot(n).vBC = kUm; }},
    {{"532"}, Base::NFCe, "total ICMS", [](TNFe& n, auto&) { Tot(n).vICMS = kUm; }},
    {{"795"}, Base::NFCe, "total relieved ICMS", [](TNFe& n, auto&) { Tot(n).vICMSDeson = kUm; }},
    {{"533"}, Base::NFCe, "total ICMS-ST base", [](TNFe& n, auto&) { Tot(n).vBCST = kUm; }},
    {{"534"}, Base::NFCe, "total ICMS-ST", [](TNFe& n, auto&) { Tot(n).vST = kUm; }},
    {{"564"}, Base::NFCe, "total products", [](TNFe& n, auto&) { Tot(n).vProd = Currency(12); }},
    {{"535"}, Base::NFCe, "total freight", [](TNFe& n, auto&) { Tot(n).vFrete = kUm; }},
    {{"536"}, Base::NFCe, "total insurance", [](TNFe& n, auto&) { Tot(n).vSeg = kUm; }},
    {{"537"}, Base::NFCe, "total discount", [](TNFe& n, auto&) { Tot(n).vDesc = kUm; }},
    {{"601"}, Base::NFCe, "total import tax", [](TNFe& n, auto&) { Tot(n).vII = kUm; }},
    {{"538"}, Base::NFCe, "total IPI", [](TNFe& n, auto&) { Tot(n).vIPI = kUm; }},
    {{"602"}, Base::NFCe, "total PIS", [](TNFe& n, auto&) { Tot(n).vPIS = kUm; }},
    {{"603"}, Base::NFCe, "total COFINS", [](TNFe& n, auto&) { Tot(n).vCOFINS = kUm; }},
    {{"604"}, Base::NFCe, "total other costs", [](TNFe& n, auto&) { Tot(n).vOutro = kUm; }},
    {{"610"}, Base::NFCe, "invoice total 13.00 paid 13.00",
     [](TNFe& n, auto&) {
       // The product is worth 12.50, so a total of 13.00 breaks 610. The payment rises with it,
       // because 12.50 paid against 13.00 would also fail 767.
       Tot(n).vNF = Currency(13);
       n.pag.Items(0).vPag = Currency(13);
     }},
    {{"685"}, Base::NFCe, "total approximate taxes", [](TNFe& n, auto&) { Tot(n).vTotTrib = kUm; }},
    {{"767"}, Base::NFCe, "paid 12.00 of 12.50",
     [](TNFe& n, auto&) { n.pag.Items(0).vPag = Currency(12); }},
};

// Compares the raw text and not the split list, so even a stray line break on a valid document
// would be noticed. Every other test relies on these two bases being valid.
TEST(RegrasNegocio, DocumentoValidoPassaComListaVazia) {
  TNFe nfce;
  NFCeValida(nfce);
  EXPECT_EQ(ListaErrosRegrasdeNegocios(nfce, ParametrosDaLoja(), kAgora), "");
  TNFe nfe;
  NFeValida(nfe);
  EXPECT_EQ(ListaErrosRegrasdeNegocios(nfe, ParametrosDaLoja(), kAgora), "");
}

// Each row gets its own document and parameters, so no change leaks into the next one. The steps
// must keep this order: base, change, key, check.
TEST(RegrasNegocio, CadaMudancaQuebraSoASuaRegra) {
  for (const Caso& caso : kCasos) {
    TNFe nfe;
    if (caso.base == Base::NFCe)
      NFCeValida(nfe);
    else
      NFeValida(nfe);
    TParametrosRegrasNegocio p = ParametrosDaLoja();
    caso.mudar(nfe, p);
    // Many rows change a field that is part of the key, such as the series or the date, and a
    // stale key would add 502 to their result. Rows about the key itself set manterChave, since a
    // rebuilt key would undo their change.
    if (!caso.manterChave) AtualizarChave(nfe);
    std::vector<std::string> esperadas;
    // at() throws on a code that is not in kMensagens, so a typo in a row stops the test instead
    // of comparing with an empty message.
    for (const std::string& codigo : caso.codigos) esperadas.push_back(kMensagens.at(codigo));
    // The whole vector is compared, so an extra message, a missing one or a different order fails
    // the row.
    EXPECT_EQ(Checar(nfe, p), esperadas) << caso.codigos.front() << ": " << caso.mudanca;
  }
}

// Changes that keep a document valid, next to the ones that break it above.
TEST(RegrasNegocio, LimitesQuePassam) {
  // These changes all start from the valid NFC-e and expect an empty list. The times are counted
  // from kAgora, five minutes ahead of now: 9 minutes before it is 4 minutes ago, and 1 minute
  // before it is 4 minutes ahead.
  const std::vector<std::pair<const char*, Mudanca>> casos = {
      {"issued 4 minutes ago", [](TNFe& n, auto&) { n.Ide.dEmi = kAgora - 9 * kMinuto; }},
      {"issued 4 minutes ahead", [](TNFe& n, auto&) { n.Ide.dEmi = kAgora - kMinuto; }},
      {"off-line 20 days late outside SP",
       [](TNFe& n, auto& p) {
         // A Paraná shop: state, municipality and IE of PR.
         n.Ide.cUF = 41;
         // The service moves with the shop, or 226 would fail. Both municipalities below start
         // with 41 for the same reason: they must match the state of the emitter.
         p.UFCodigo = 41;
         n.Emit.EnderEmit.UF = "PR";
         n.Emit.EnderEmit.cMun = 4106902;
         n.Ide.cMunFG = 4106902;
         // The IE is checked by the rules of the emitter's state, so it has to change when the
         // state does.
         n.Emit.IE = "1234567850";
         Contingencia(n, TTipoEmissao::teOffLine);
         // Twenty days is within the general limit of 30. The five-minute limit of 704 does not
         // apply to an off-line document, which is what this case shows.
         n.Ide.dEmi = kAgora - 20;
         // The helper set the start of the contingency an hour ago, so the line must follow it to
         // bring that start back to the day of issue.
         n.Ide.dhCont = kAgora - 20;
       }},
      {"offline code 87654321 (not in the authority's list)",
       [](TNFe& n, auto&) { n.Ide.cNF = 87654321; }},
      {"CFOP 5405", [](TNFe& n, auto&) { Prod(n).CFOP = "5405"; }},
      {"in person outside the shop",
       [](TNFe& n, auto&) { n.Ide.indPres = TPresencaComprador::pcPresencialForaEstabelecimento; }},
      {"CST 90 and CST 60",
       [](TNFe& n, auto&) {
         RegimeNormal(n, TCSTIcms::cst90);
         // Copies the first item after its CST is set, so the copy inherits it and only the CST is
         // changed next. Since C++17 Add is evaluated before the argument, so Items(0) is looked
         // up once the collection has grown.
         n.Det.Add().Assign(n.Det.Items(0));
         n.Det.Items(1).Imposto.ICMS.CST = TCSTIcms::cst60;
         // Two items of 12.50 make 25.00 in both the products and the invoice total.
         Tot(n).vProd = Currency(25);
         Tot(n).vNF = Currency(25);
         n.pag.Items(0).vPag = Currency(30);  // change of 5.00
       }},
      {"18% of 100.00 given as 18.01",
       [](TNFe& n, auto&) {
         RegimeNormal(n, TCSTIcms::cst00);
         Imposto(n).ICMS.vBC = Currency(100);
         Imposto(n).ICMS.pICMS = Currency(18);
         // One cent above the exact 18.00, the largest difference shown to pass. The row for 528
         // uses two cents.
         Imposto(n).ICMS.vICMS = Currency::FromString("18.01");
         Tot(n).vBC = Currency(100);
         Tot(n).vICMS = Currency::FromString("18.01");
       }},
      {"series 890 to 919 on an avulsa",
       [](TNFe& n, auto&) {
         n.Ide.procEmi = TProcessoEmissao::peAvulsaFisco;
         // The number lies inside the range 890 to 919. The same series on an ordinary document
         // would be outside the range of 0 to 889 that 266 allows.
         n.Ide.serie = 905;
       }},
      {"pick-up and delivery abroad",
       [](TNFe& n, auto&) {
         // The passing counterpart of the rows for 513 and 515: state EX goes with municipality
         // 9999999 in both places.
         n.Retirada.UF = "EX";
         n.Retirada.cMun = 9999999;
         n.Retirada.xMun = "EXTERIOR";
         n.Entrega.UF = "EX";
         n.Entrega.cMun = 9999999;
         n.Entrega.xMun = "EXTERIOR";
       }},
      {"service item (NCM 00) left out of the products and of PIS",
       [](TNFe& n, auto&) {
         // A service item needs the municipal inscription, or 530 fails.
         n.Emit.IM = "12345";
         TDetCollectionItem& servico = n.Det.Add();
         // The NCM 00 of a service is accepted although it does not have the eight digits that 777
         // asks of a product.
         servico.Prod.NCM = "00";
         servico.Prod.CFOP = "5933";
         // The 40.00 is not added to the total of products, which stays at 12.50, but it does
         // count in the invoice total: 12.50 + 40.00 = 52.50.
         servico.Prod.vProd = Currency(40);
         servico.Imposto.ISSQN.vBC = Currency(40);
         servico.Imposto.ISSQN.cMunFG = 3550308;
         servico.Imposto.ISSQN.cListServ = "14.01";
         // The total of PIS is left unchanged on purpose. Rule 602 adds up only the items subject
         // to ICMS, so this 1.00 must not count.
         servico.Imposto.PIS.vPIS = kUm;
         Tot(n).vNF = Currency::FromString("52.50");
         n.pag.Items(0).vPag = Currency::FromString("52.50");
       }},
      {"FCP-ST in the invoice total",
       [](TNFe& n, auto&) {
         // 12.50 + 1.00 = 13.50. No item carries this amount and no message is expected, so the
         // value enters the invoice total without being compared with the items.
         Tot(n).vFCPST = kUm;
         Tot(n).vNF = Currency::FromString("13.50");
         n.pag.Items(0).vPag = Currency::FromString("13.50");
       }},
      {"relieved ICMS not subtracted from the total",
       [](TNFe& n, auto&) {
         // Item and total both carry the 1.00, so 795 agrees. The invoice total stays at 12.50; a
         // check that subtracted the relief would expect 11.50 and report 610.
         Imposto(n).ICMS.vICMSDeson = kUm;
         Tot(n).vICMSDeson = kUm;
       }},
  };
  // Same steps as the table test, except that the key is rebuilt for each case, as none of them is
  // about the key.
  for (const auto& [descricao, mudar] : casos) {
    TNFe nfe;
    NFCeValida(nfe);
    TParametrosRegrasNegocio p = ParametrosDaLoja();
    mudar(nfe, p);
    AtualizarChave(nfe);
    EXPECT_EQ(Checar(nfe, p), std::vector<std::string>()) << descricao;
  }
}

TEST(RegrasNegocio, RegraDeItemFalhaUmaVezPorItemQueFalha) {
  TNFe nfe;
  NFCeValida(nfe);
  // Makes three equal items. The copies must be made before item 0 is changed, or they would
  // inherit its wrong CFOP.
  for (int i = 0; i < 2; ++i) nfe.Det.Add().Assign(nfe.Det.Items(0));
  nfe.Det.Items(0).Prod.CFOP = "6102";
  nfe.Det.Items(2).Prod.CFOP = "6102";
  nfe.Det.Items(1).Prod.NCM = "1905";
  // Three items of 12.50 are 37.50. Totals and payment follow, so only the item rules can fail.
  Tot(nfe).vProd = Currency::FromString("37.50");
  Tot(nfe).vNF = Currency::FromString("37.50");
  nfe.pag.Items(0).vPag = Currency::FromString("37.50");
  AtualizarChave(nfe);
  // The order is by item and then by rule: items 0 and 2 give 725 and item 1 gives 777 between
  // them. A check that ran each rule over all items would put the two 725 together.
  EXPECT_EQ(Checar(nfe), (std::vector<std::string>{kMensagens.at("725"), kMensagens.at("777"),
                                                   kMensagens.at("725")}));
}

// The changes are made in a different order from the expected messages, so the result shows the
// order of the check itself: every document, NFC-e, downloads, items, totals.
TEST(RegrasNegocio, VariasRegrasNaOrdemDasTabelas) {
  TNFe nfe;
  NFCeValida(nfe);
  Tot(nfe).vTotTrib = kUm;                   // totals
  Prod(nfe).CFOP = "6102";                   // items
  nfe.Transp.vagao = "V1";                   // NFC-e
  nfe.Emit.IE = "110042490115";              // every document
  nfe.autXML.Add().CNPJCPF = "11144477736";  // downloads
  AtualizarChave(nfe);
  EXPECT_EQ(Checar(nfe), (std::vector<std::string>{kMensagens.at("209"), kMensagens.at("758"),
                                                   kMensagens.at("325"), kMensagens.at("725"),
                                                   kMensagens.at("685")}));
}

TEST(RegrasNegocio, CodigoNumericoInvalidoSegundoAAutoridade) {
  // Refused codes: one digit repeated eight times, or a run of consecutive digits that goes from 9
  // on to 0. 1234567 stands for 01234567, as the code has eight places. The number 1 passed beside
  // them equals none of them, so the failure comes from the code itself.
  for (std::int64_t cNF :
       {0LL, 11111111LL, 99999999LL, 12345678LL, 23456789LL, 34567890LL, 45678901LL, 56789012LL,
        67890123LL, 78901234LL, 89012345LL, 90123456LL, 1234567LL})
    EXPECT_TRUE(CodigoNumericoInvalido(cNF, 1)) << cNF;
  // Near misses: a descending run, one digit off a run, one digit off a repetition. The code 1 is
  // accepted with number 7, so a small value is not wrong in itself.
  for (std::int64_t cNF : {87654321LL, 12345679LL, 11111112LL, 20304050LL, 1LL})
    EXPECT_FALSE(CodigoNumericoInvalido(cNF, 7)) << cNF;
  // The same code that would otherwise be accepted is refused when it equals the number of the
  // document.
  EXPECT_TRUE(CodigoNumericoInvalido(7, 7));
  // A drawn code is never one of them.
  for (int i = 0; i < 200; ++i) {
    // Passing 0 as cNF makes GerarChaveAcesso draw a code. It stands in the key after 35 digits:
    // state 2, year and month 4, CNPJ 14, model 2, series 3, number 9, emission type 1.
    const std::string chave = GerarChaveAcesso(35, "06157250000116", 1, 65, 0, 1, 5, kAgora);
    // Compared with number 5, the one given to the key, so a drawn code equal to the number would
    // also be caught. The draws are random, and the loop samples 200 of them.
    EXPECT_FALSE(CodigoNumericoInvalido(std::stoll(chave.substr(35, 8)), 5)) << chave;
  }
}

TEST(RegrasNegocio, TabelaNCMComVigencia) {
  // The last day before the start of the code tested below, and the first day of it, so the pair
  // pins the start as inclusive.
  const TDateTime antes = EncodeDate(2024, 10, 1);
  const TDateTime depois = EncodeDate(2024, 10, 2);
  // 19052090 is in force since the table began.
  EXPECT_TRUE(NCMVigente("19052090", kAgora, false));
  // Not in the table, although it shares its first six digits with the code above. The seven-digit
  // one below shows that a prefix does not match either.
  EXPECT_FALSE(NCMVigente("19052099", kAgora, false));
  EXPECT_FALSE(NCMVigente("1905209", kAgora, false));
  // 32071020 was created on 2024-10-02.
  EXPECT_FALSE(NCMVigente("32071020", antes, false));
  EXPECT_TRUE(NCMVigente("32071020", depois, false));
  // 59039000 ends on 2026-02-02 for export documents only.
  EXPECT_TRUE(NCMVigente("59039000", kAgora, false));
  // The third argument selects the validity for export documents. kAgora is in December 2026,
  // after the end date, so the answer differs from the line above only because of that argument.
  EXPECT_FALSE(NCMVigente("59039000", kAgora, true));
  // The end date itself still counts as in force.
  EXPECT_TRUE(NCMVigente("59039000", EncodeDate(2026, 2, 2), true));
}

// Runs the rules through the component, with the parameters taken from its configuration and the
// real clock instead of kAgora.
class RegrasNegocioNotaTest : public ::testing::Test {
 protected:
  void SetUp() override { teste::ConfigurarComoLoja(c, pasta.Caminho()); }

  // Adds a valid sale to the component's own set and returns a reference to it, so the set keeps
  // ownership. The key is built last, from the final number and date.
  NotaFiscal& NovaVenda(int nNF) {
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF);
    // The check behind a note compares with the current time, so a fixed date like the one in
    // NFCeValida would fail the date rules.
    nota.NFe().Ide.dEmi = Now();
    AtualizarChave(nota.NFe());
    return nota;
  }

  // Declared before the component, so the folder exists before it is constructed and is destroyed
  // after it.
  teste::PastaPrograma pasta;
  TComponenteNFe c;
};

TEST_F(RegrasNegocioNotaTest, ConjuntoVazioPassa) {
  // Starts with leftover text to show that the call empties the string and does not append to it.
  std::string erros = "resto";
  EXPECT_TRUE(c.NotasFiscais().ValidarRegrasdeNegocios(erros));
  EXPECT_EQ(erros, "");
}

TEST_F(RegrasNegocioNotaTest, TextoDeErroDaNotaEDoConjunto) {
  // boa is still used after the second sale is added, so the test depends on references to notes
  // staying valid while the set grows.
  NotaFiscal& boa = NovaVenda(101);
  NotaFiscal& ruim = NovaVenda(102);
  // Neither of the two fields is part of the key, so the key from NovaVenda still fits. They are
  // set in the opposite order to the one in which the messages are expected.
  ruim.NFe().Transp.vagao = "V1";
  ruim.NFe().Emit.IEST = "110042490114";
  // Configured for SP, homologation, normal emission: the shop's document passes.
  EXPECT_TRUE(boa.ValidarRegrasdeNegocios()) << boa.ErroRegrasdeNegocios;
  EXPECT_EQ(boa.ErroRegrasdeNegocios, "");
  EXPECT_FALSE(ruim.ValidarRegrasdeNegocios());
  // The text of a note is a heading with its number, then one line per failed rule, each closed by
  // CR LF, the last one included.
  const std::string esperado = "Erro(s) nas Regras de negócios da nota: 102\r\n" +
                               kMensagens.at("718") + "\r\n" + kMensagens.at("758") + "\r\n";
  EXPECT_EQ(ruim.ErroRegrasdeNegocios, esperado);

  std::string erros;
  EXPECT_FALSE(c.NotasFiscais().ValidarRegrasdeNegocios(erros));
  // The set adds one more CR LF after the text of each failing note. The valid note 101 adds
  // nothing.
  EXPECT_EQ(erros, esperado + "\r\n");
  // A later run that passes empties the text.
  ruim.NFe().Transp.vagao.clear();
  ruim.NFe().Emit.IEST.clear();
  // The text from the failed run is still in the note at this point, so a check that only wrote on
  // failure would leave it behind.
  EXPECT_TRUE(ruim.ValidarRegrasdeNegocios());
  EXPECT_EQ(ruim.ErroRegrasdeNegocios, "");
}

TEST_F(RegrasNegocioNotaTest, AmbienteDaConfiguracaoEDataAtual) {
  NotaFiscal& nota = NovaVenda(101);
  // Only the configuration changes; the document keeps the homologation environment of the sale,
  // which gives 252.
  c.Configuracoes().WebServices().Ambiente = TTipoAmbiente::taProducao;
  // Counted from the real time and not from a reference five minutes ahead, so this is ten minutes
  // ago, past the five that 704 allows.
  nota.NFe().Ide.dEmi = Now() - 10 * kMinuto;
  // The key holds the year and month of issue, so it would be stale if the ten minutes reached
  // back into the previous month.
  AtualizarChave(nota.NFe());
  EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
  // 252 belongs to the rules for every document and 704 to those for the NFC-e, hence the order.
  EXPECT_EQ(nota.ErroRegrasdeNegocios, "Erro(s) nas Regras de negócios da nota: 101\r\n" +
                                           kMensagens.at("252") + "\r\n" + kMensagens.at("704") +
                                           "\r\n");
}

}  // namespace
}  // namespace balcao
