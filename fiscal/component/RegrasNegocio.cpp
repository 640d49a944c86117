/*
 * Checks a fiscal document against the business rules and collects the message of each broken one,
 * so an empty result means that no rule failed. ListaErrosRegrasdeNegocios runs the rules common
 * to all documents, then those of model 65 or 55, then the items and last the totals. One
 * ListaErros passes through all the groups by reference; a broken rule does not stop the later
 * ones, and the messages keep the order of the checks. The item pass also fills Somas, which the
 * totals pass compares with the declared totals, so it has to run first. The rules that depend on
 * the present time share the single instant `agora`.
 */
#include "fiscal/component/RegrasNegocio.h"

#include <initializer_list>

#include "fiscal/component/TabelaNCM.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {
namespace {

// Dates are counted in days, so a second is 1/86400 of one; 600 of them make ten minutes.
constexpr double kSegundo = 1.0 / 86400.0;

// The error list being built.
class ListaErros {
 public:
  // The condition states the failure, not the rule: true means broken. It is evaluated in full
  // before the call, so whatever guards it needs must be inside it, joined with &&. Each message
  // is closed by a line break, the last one included.
  void Se(bool falhou, const char* mensagem) {
    if (!falhou) return;
    FTexto += mensagem;
    FTexto += kCRLF;
  }
  const std::string& Texto() const { return FTexto; }

 private:
  std::string FTexto;
};

// Text made only of spaces is not empty here, whereas EmBranco treats it as such. Exchanging one
// for the other changes which documents a rule rejects.
bool Vazio(const std::string& texto) {
  return texto.empty();
}

// Empty once the spaces around it are removed.
bool EmBranco(const std::string& texto) {
  return Trim(texto).empty();
}

// True when `valor` equals at least one entry of the list; an empty list gives false.
template <typename T>
bool Um(T valor, std::initializer_list<T> valores) {
  for (T v : valores)
    if (v == valor) return true;
  return false;
}

// The first two characters of the decimal text of a code.
std::string DoisPrimeirosTexto(int codigo) {
  // 3550308 gives "35", the state part of a municipality code. A code of a single digit gives just
  // that digit, so 0 gives "0" and matches no state.
  return std::to_string(codigo).substr(0, 2);
}

// The same as a number; 0 when it is not one.
int DoisPrimeiros(int codigo) {
  const std::string texto = DoisPrimeirosTexto(codigo);
  return LerInteiro(texto, true).value_or(0);
}

// Counts digits only, so points, bars and dashes do not matter: a formatted CPF still gives 11 and
// a formatted CNPJ of digits 14. The callers use the count to decide which of the two validations
// applies.
size_t TamanhoDosDigitos(const std::string& texto) {
  return Trim(OnlyNumber(texto)).size();
}

// Strictly above zero: a zero or negative amount counts as not informed.
bool Positivo(Currency valor) {
  return valor > Currency();
}

bool AlgumPositivo(std::initializer_list<Currency> valores) {
  for (Currency v : valores)
    if (Positivo(v)) return true;
  return false;
}

bool Avulsa(const TIde& ide) {
  return Um(ide.procEmi, {TProcessoEmissao::peAvulsaFisco, TProcessoEmissao::peAvulsaContribuinte});
}

bool EmissaoSVC(TTipoEmissao tpEmis) {
  return Um(tpEmis, {TTipoEmissao::teSVCAN, TTipoEmissao::teSVCRS});
}

// The item carries the ISSQN group (a service item, not subject to ICMS).
bool TemISSQN(const TISSQN& issqn) {
  // One sign is enough: an amount above zero, a municipality code from 1 up, or a service code.
  // RegrasDosItens relies on this to keep the PIS and COFINS of services out of the sums.
  return AlgumPositivo({issqn.vBC, issqn.vAliq, issqn.vISSQN}) || issqn.cMunFG >= 1 ||
         !issqn.cListServ.empty();
}

// The only CFOPs an NFC-e item may carry.
bool CFOPdeNFCe(const std::string& CFOP) {
  static const char* const kCFOPs[] = {"5101", "5102", "5103", "5104", "5115",
                                       "5405", "5656", "5667", "5933"};
  // Punctuation is removed first, so "5.102" is accepted as "5102". The whole code must match, not
  // just its beginning.
  const std::string digitos = Trim(OnlyNumber(CFOP));
  for (const char* c : kCFOPs)
    if (digitos == c) return true;
  return false;
}

// The ICMS situations an NFC-e item of an emitter outside the Simples
// Nacional may carry; 51 and the partition codes have rules of their own.
bool CSTaceitoEmNFCe(TCSTIcms CST) {
  return Um(CST,
            {TCSTIcms::cst00, TCSTIcms::cst20, TCSTIcms::cst40, TCSTIcms::cst41, TCSTIcms::cst60,
             TCSTIcms::cst90, TCSTIcms::cst51, TCSTIcms::cstPart10, TCSTIcms::cstPart90});
}

// Day from which the authority checks NCM codes against its table.
TDateTime InicioTabelaNCM() {
  static const TDateTime inicio = EncodeDate(2016, 1, 1);
  return inicio;
}

// The pick-up or delivery place: abroad ("EX") its municipality is 9999999;
// in Brazil a named municipality has a valid code of the place's state.
void RegrasDoLocal(const TLocalCampos& local, const char* exterior, const char* digito,
                   const char* UF, ListaErros& erros) {
  // A place left wholly empty breaks none of the three rules: the first needs the state "EX", the
  // second a municipality name and the third a state. With the state SP (35) and the code 3304557,
  // the third one fails, because 33 is not 35.
  erros.Se(local.UF == "EX" && local.cMun != kMunicipioExterior, exterior);
  erros.Se(local.UF != "EX" && !Vazio(local.xMun) && !ValidarMunicipio(local.cMun), digito);
  erros.Se(!Vazio(local.UF) && local.UF != "EX" && local.cMun > 0 &&
               DoisPrimeiros(local.cMun) != UFparaCodigo(local.UF),
           UF);
}

// Rules for every document: header, emitter, pick-up and delivery places,
// carrier.
void RegrasDoDocumento(const TNFe& nfe, const TParametrosRegrasNegocio& p, TDateTime agora,
                       ListaErros& erros) {
  const TIde& ide = nfe.Ide;
  const TEmit& emit = nfe.Emit;
  // The state's code comes from the emitter's abbreviation. Rules 271 and 273 compare it with the
  // first two digits of the municipality codes, so the address and both codes must name the same
  // state.
  const int cUFEmitente = UFparaCodigo(emit.EnderEmit.UF);
  const bool avulsa = Avulsa(ide);

  erros.Se(nfe.infNFe.Versao() < 4.00, "701-Rejeição: Versão inválida");
  erros.Se(!ValidarConcatChave(nfe),
           "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos "
           "campos correspondentes");
  // Compared with the state of the service in `p`, not with the emitter's own abbreviation. Both
  // sides are text, so 3550308 passes only when UFCodigo is 35.
  erros.Se(DoisPrimeirosTexto(emit.EnderEmit.cMun) != std::to_string(p.UFCodigo),
           "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
  erros.Se(CodigoNumericoInvalido(ide.cNF, ide.nNF),
           "897-Rejeição: Código numérico em formato inválido.");
  // Series: a CNPJ issues in 0-909; the taxpayer's own documents use 0-889
  // or 920-969 and the tax office's (avulsa) 890-919.
  erros.Se(TamanhoDosDigitos(emit.CNPJCPF) > 11 && ide.serie > 909,
           "503-Rejeição: Série utilizada fora da faixa permitida no SCAN (900-999)");
  erros.Se(ide.dEmi > agora,
           "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
  // An NFC-e's delay is judged by 704 (a late off-line NFC-e is authorised).
  erros.Se(ide.modelo == 55 && agora - ide.dEmi > 30,
           "228-Rejeição: Data de Emissão muito atrasada");
  erros.Se(!ValidarChave(nfe.infNFe.ID),
           "253-Rejeição: Digito Verificador da chave de acesso composta inválida");
  erros.Se(!ValidarMunicipio(ide.cMunFG),
           "270-Rejeição: Código Município do Fato Gerador: dígito inválido");
  erros.Se(DoisPrimeiros(ide.cMunFG) != cUFEmitente,
           "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente");

  // The state's own service never takes SCAN or SVC documents.
  const bool formaSCANouSVC = p.FormaEmissao == TTipoEmissao::teSCAN || EmissaoSVC(p.FormaEmissao);
  // These rules match the document's emission type with the service addressed in FormaEmissao. An
  // SVC document sent in normal form breaks 570, a normal document sent to SCAN breaks 571, and a
  // normal document sent to an SVC breaks 713. The two SVC services are not told apart: a teSVCAN
  // document passes when FormaEmissao is teSVCRS.
  erros.Se((ide.tpEmis == TTipoEmissao::teSCAN || EmissaoSVC(ide.tpEmis)) && !formaSCANouSVC,
           "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC");
  erros.Se(ide.tpEmis != TTipoEmissao::teSCAN && p.FormaEmissao == TTipoEmissao::teSCAN,
           "571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN");
  erros.Se(EmissaoSVC(p.FormaEmissao) && !EmissaoSVC(ide.tpEmis),
           "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada");
  erros.Se(p.Ambiente != ide.tpAmb,
           "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente "
           "da NF-e difere do ambiente do Web Service)");
  // Series 889 and 940 pass here and 900 fails. For an emitter with a CNPJ, 940 is still reported
  // by 503 above, whose limit is 909.
  erros.Se(!avulsa && ide.serie > 889 && !(ide.serie >= 920 && ide.serie <= 969),
           "266-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)");
  erros.Se(avulsa && (ide.serie < 890 || ide.serie > 919),
           "451-Rejeição: Processo de emissão informado inválido");
  erros.Se(avulsa && ide.tpEmis != TTipoEmissao::teNormal && !EmissaoSVC(ide.tpEmis),
           "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido");
  // Normal emission must carry neither the reason nor the date of a contingency, while the four
  // types in the next rule must carry both; one missing is enough to fail. SCAN and SVC types are
  // in neither rule, so they pass with or without these fields.
  erros.Se(ide.tpEmis == TTipoEmissao::teNormal && (!Vazio(ide.xJust) || ide.dhCont != 0),
           "556-Justificativa de entrada em contingência não deve ser informada para tipo de "
           "emissão normal");
  erros.Se(Um(ide.tpEmis, {TTipoEmissao::teContingencia, TTipoEmissao::teDPEC, TTipoEmissao::teFSDA,
                           TTipoEmissao::teOffLine}) &&
               (Vazio(ide.xJust) || ide.dhCont == 0),
           "557-A Justificativa de entrada em contingência deve ser informada");
  erros.Se(ide.dhCont > agora,
           "558-Rejeição: Data de entrada em contingência posterior a data de recebimento");
  // A date of 0 means that no contingency was informed. Without the test for it, the difference
  // from `agora` would be tens of thousands of days and documents of normal emission would be
  // reported as late.
  erros.Se(ide.dhCont > 0 && agora - ide.dhCont > 30,
           "559-Rejeição: Data de entrada em contingência muito atrasada");

  erros.Se(!DFeUtil::ValidarCNPJ(emit.CNPJCPF), "207-Rejeição: CNPJ do emitente inválido");
  erros.Se(!ValidarMunicipio(emit.EnderEmit.cMun),
           "272-Rejeição: Código Município do Emitente: dígito inválido");
  erros.Se(DoisPrimeiros(emit.EnderEmit.cMun) != cUFEmitente,
           "273-Rejeição: Código Município do Emitente: difere da UF do emitente");
  erros.Se(Vazio(emit.IE), "229-Rejeição: IE do emitente não informada");
  erros.Se(!DFeUtil::ValidarIE(emit.IE, emit.EnderEmit.UF),
           "209-Rejeição: IE do emitente inválida ");

  // The number of digits selects the check: 14 or more are validated as a CNPJ, 1 to 11 as a CPF.
  // With no digits neither runs, since a recipient may come without a document or with a foreign
  // id.
  const size_t digitosDest = TamanhoDosDigitos(nfe.Dest.CNPJCPF);
  erros.Se(digitosDest > 13 && !DFeUtil::ValidarCNPJ(nfe.Dest.CNPJCPF),
           "208-Rejeição: CNPJ do destinatário inválido");
  erros.Se(digitosDest > 0 && digitosDest < 12 && !DFeUtil::ValidarCPF(nfe.Dest.CNPJCPF),
           "237-Rejeição: CPF do destinatário inválido");

  RegrasDoLocal(nfe.Retirada,
                "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF "
                "retirada = \"EX\"",
                "276-Rejeição: Código Município do Local de Retirada: dígito inválido",
                "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de "
                "Retirada",
                erros);
  RegrasDoLocal(nfe.Entrega,
                "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF "
                "entrega = \"EX\"",
                "278-Rejeição: Código Município do Local de Entrega: dígito inválido",
                "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de "
                "Entrega",
                erros);

  const TTransporta& transporta = nfe.Transp.Transporta;
  // A blank document skips both checks because the carrier is optional. Once something is written,
  // there is no lower limit as for the recipient: text without a single digit is validated as a
  // CPF.
  if (!EmBranco(transporta.CNPJCPF)) {
    const size_t digitos = TamanhoDosDigitos(transporta.CNPJCPF);
    erros.Se(digitos > 13 && !DFeUtil::ValidarCNPJ(transporta.CNPJCPF),
             "542-Rejeição: CNPJ do Transportador inválido");
    erros.Se(digitos < 12 && !DFeUtil::ValidarCPF(transporta.CNPJCPF),
             "543-Rejeição: CPF do Transportador inválido");
  }
  // The state is only demanded when there is a registration to validate, since the validation
  // depends on it.
  if (!EmBranco(transporta.IE)) {
    erros.Se(EmBranco(transporta.UF), "559-Rejeição: UF do Transportador não informada");
    erros.Se(!DFeUtil::ValidarIE(transporta.IE, transporta.UF),
             "544-Rejeição: IE do Transportador inválida");
  }
}

// Rules for the NFC-e (model 65).
void RegrasDaNFCe(const TNFe& nfe, TDateTime agora, ListaErros& erros) {
  const TIde& ide = nfe.Ide;
  const std::string& UF = nfe.Emit.EnderEmit.UF;
  const bool entregaDomicilio = ide.indPres == TPresencaComprador::pcEntregaDomicilio;
  const TTransp& transp = nfe.Transp;
  const TTransporta& transporta = transp.Transporta;

  // An NFC-e of these emission types may be at most ten minutes old: issued at 12:00, it is
  // reported at 12:11. The off-line type is left out of the list because such a document is sent
  // after the sale.
  erros.Se(ide.dEmi < agora - 600 * kSegundo &&
               Um(ide.tpEmis, {TTipoEmissao::teNormal, TTipoEmissao::teSCAN, TTipoEmissao::teSVCAN,
                               TTipoEmissao::teSVCRS}),
           "704-Rejeição: NFC-e com Data-Hora de emissão atrasada");
  erros.Se(ide.dSaiEnt != 0, "705-Rejeição: NFC-e com data de entrada/saída");
  erros.Se(ide.tpNF == TTipoNFe::tnEntrada, "706-Rejeição: NFC-e para operação de entrada");
  erros.Se(ide.idDest != TDestinoOperacao::doInterna,
           "707-NFC-e para operação interestadual ou com o exterior");
  erros.Se(!Um(ide.tpImp, {TTipoImpressao::tiNFCe, TTipoImpressao::tiMsgEletronica}),
           "709-Rejeição: NFC-e com formato de DANFE inválido");
  // States that do not accept the off-line contingency of the NFC-e.
  static const char* const kUFsSemOffLine[] = {"SP"};
  // The emitter's state is compared with each entry, so another state is covered by adding its
  // abbreviation to the list, with no change to the rule below.
  bool semOffLine = false;
  for (const char* uf : kUFsSemOffLine) semOffLine = semOffLine || UF == uf;
  erros.Se(ide.tpEmis == TTipoEmissao::teOffLine && semOffLine,
           "712-Rejeição: NF-e com contingência off-line");
  erros.Se(ide.tpEmis == TTipoEmissao::teSCAN, "782-Rejeição: NFC-e não é autorizada pelo SCAN");
  erros.Se(EmissaoSVC(ide.tpEmis), "783-Rejeição: NFC-e não é autorizada pela SVC");
  erros.Se(ide.finNFe != TFinalidadeNFe::fnNormal,
           "715-Rejeição: Rejeição: NFC-e com finalidade inválida");
  erros.Se(ide.indFinal == TConsumidorFinal::cfNao,
           "716-Rejeição: NFC-e em operação não destinada a consumidor final");
  // A sale made in person outside the shop (indPres 5) is allowed in NFC-e
  // by today's rules, beside the counter and home delivery.
  erros.Se(
      !Um(ide.indPres, {TPresencaComprador::pcPresencial, TPresencaComprador::pcEntregaDomicilio,
                        TPresencaComprador::pcPresencialForaEstabelecimento}),
      "717-Rejeição: NFC-e em operação não presencial");
  // States that do not allow home delivery by NFC-e ("XX": none known).
  static const char* const kUFsSemEntrega[] = {"XX"};
  bool semEntrega = false;
  for (const char* uf : kUFsSemEntrega) semEntrega = semEntrega || UF == uf;
  erros.Se(entregaDomicilio && semEntrega,
           "785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF");
  erros.Se(ide.NFref.Count() > 0, "708-Rejeição: NFC-e não pode referenciar documento fiscal");
  erros.Se(!EmBranco(nfe.Emit.IEST),
           "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário");
  // Either address will do: the street of the delivery place or that of the recipient. Only when
  // both are blank is the rule broken.
  erros.Se(entregaDomicilio && EmBranco(nfe.Entrega.xLgr) && EmBranco(nfe.Dest.EnderDest.xLgr),
           "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário");
  erros.Se(nfe.Dest.indIEDest != TindIEDest::inNaoContribuinte,
           "789-Rejeição: NFC-e para destinatário contribuinte de ICMS");
  erros.Se(!EmBranco(nfe.Dest.IE), "729-Rejeição: NFC-e com informação da IE do destinatário");
  erros.Se(!EmBranco(nfe.Dest.ISUF), "730-Rejeição: NFC-e com Inscrição Suframa");
  erros.Se(transp.modFrete != TModalidadeFrete::mfSemFrete && !entregaDomicilio,
           "753-Rejeição: NFC-e com Frete");
  // A single filled field counts as carrier data. Outside home delivery none may be present; for
  // home delivery the rule after next demands at least the document and the name. The two rules
  // exclude each other through entregaDomicilio, so one document cannot break both.
  const bool temTransportador = !EmBranco(transporta.CNPJCPF) || !EmBranco(transporta.xNome) ||
                                !EmBranco(transporta.IE) || !EmBranco(transporta.xEnder) ||
                                !EmBranco(transporta.xMun) || !EmBranco(transporta.UF);
  erros.Se(!entregaDomicilio && temTransportador, "754-Rejeição: NFC-e com dados do Transportador");
  erros.Se(entregaDomicilio && (EmBranco(transporta.CNPJCPF) || EmBranco(transporta.xNome)),
           "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador");
  const TretTransp& ret = transp.retTransp;
  erros.Se(AlgumPositivo({ret.vServ, ret.vBCRet, ret.pICMSRet, ret.vICMSRet}) ||
               !EmBranco(ret.CFOP) || ret.cMunFG > 0,
           "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte");
  const TveicTransp& veiculo = transp.veicTransp;
  erros.Se(!EmBranco(veiculo.placa) || !EmBranco(veiculo.UF) || !EmBranco(veiculo.RNTC),
           "756-Rejeição: NFC-e com dados do veículo de Transporte");
  erros.Se(transp.Reboque.Count() > 0,
           "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte");
  erros.Se(!EmBranco(transp.vagao), "758-Rejeição: NFC-e com dados do Vagão de Transporte");
  erros.Se(!EmBranco(transp.balsa), "759-Rejeição: NFC-e com dados da Balsa de Transporte");
  const TFat& fat = nfe.Cobr.Fat;
  erros.Se(!EmBranco(fat.nFat) || AlgumPositivo({fat.vOrig, fat.vDesc, fat.vLiq}) ||
               nfe.Cobr.Dup.Count() > 0,
           "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)");
  // Applies to the NFC-e in whatever layout; the NF-e has its own version of 769, which starts at
  // layout 4.00.
  erros.Se(nfe.pag.Count() == 0, "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento");
  // The three trimmed texts are joined, so the result is empty only when each of them is blank.
  erros.Se(!(Trim(nfe.compra.xNEmp) + Trim(nfe.compra.xPed) + Trim(nfe.compra.xCont)).empty(),
           "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)");
  erros.Se(!EmBranco(nfe.cana.safra) || !EmBranco(nfe.cana.ref) || nfe.cana.fordia.Count() > 0 ||
               nfe.cana.deduc.Count() > 0,
           "763-Rejeição: NFC-e com dados de aquisição de Cana");
}

// Rules for the NF-e (model 55).
void RegrasDaNFe(const TNFe& nfe, TDateTime agora, ListaErros& erros) {
  const TIde& ide = nfe.Ide;
  const TDest& dest = nfe.Dest;
  const std::string& UFDest = dest.EnderDest.UF;
  const std::string& UFEmit = nfe.Emit.EnderEmit.UF;
  const bool complementar = ide.finNFe == TFinalidadeNFe::fnComplementar;

  // An absent date is 0, which makes this difference negative, so no test for it is needed here.
  // The next two rules do need one, because 0 would look both very old and earlier than the
  // emission.
  erros.Se(ide.dSaiEnt - agora > 30, "504-Rejeição: Data de Entrada/Saída posterior ao permitido");
  erros.Se(ide.dSaiEnt != 0 && agora - ide.dSaiEnt > 30,
           "505-Rejeição: Data de Entrada/Saída anterior ao permitido");
  erros.Se(ide.dSaiEnt != 0 && ide.dSaiEnt < ide.dEmi,
           "506-Rejeição: Data de Saída menor que a Data de Emissão");
  erros.Se(Um(ide.tpImp, {TTipoImpressao::tiNFCe, TTipoImpressao::tiMsgEletronica}),
           "710-Rejeição: NF-e com formato de DANFE inválido");
  erros.Se(ide.tpEmis == TTipoEmissao::teOffLine, "711-Rejeição: NF-e com contingência off-line");
  erros.Se(complementar && ide.NFref.Count() == 0,
           "254-Rejeição: NF-e complementar não possui NF referenciada");
  erros.Se(complementar && ide.NFref.Count() > 1,
           "255-Rejeição: NF-e complementar possui mais de uma NF referenciada");
  // Items(0) is read only when there is exactly one reference. None has been reported by 254 above
  // and several by 255, so the comparisons below never add to those messages.
  if (complementar && ide.NFref.Count() == 1) {
    const TNFrefCollectionItem& ref = ide.NFref.Items(0);
    const std::string& CNPJEmit = nfe.Emit.CNPJCPF;
    // A reference fills either RefNF or RefNFP, and an empty document marks the one not in use.
    // The texts are compared as stored, so the emitter's and the reference's must be written in
    // the same form.
    erros.Se((!Vazio(ref.RefNF.CNPJ) && ref.RefNF.CNPJ != CNPJEmit) ||
                 (!Vazio(ref.RefNFP.CNPJCPF) && ref.RefNFP.CNPJCPF != CNPJEmit),
             "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada");
    const int cUFEmit = UFparaCodigo(UFEmit);
    // Here a document number above zero marks the kind of reference in use; without that test, the
    // state 0 of the unused one would differ from the emitter's and break the rule.
    erros.Se((ref.RefNF.nNF > 0 && ref.RefNF.cUF != cUFEmit) ||
                 (ref.RefNFP.nNF > 0 && ref.RefNFP.cUF != cUFEmit),
             "678-Rejeição: NF referenciada com UF diferente da NF-e complementar");
  }
  erros.Se(ide.finNFe == TFinalidadeNFe::fnDevolucao && ide.NFref.Count() == 0,
           "321-Rejeição: NF-e devolução não possui NF referenciada");
  erros.Se(ide.indPres == TPresencaComprador::pcEntregaDomicilio,
           "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio");
  erros.Se(ide.idDest == TDestinoOperacao::doInterestadual && EmBranco(dest.CNPJCPF),
           "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF");
  // A foreign id in an operation within the state is accepted only for a final consumer, such as a
  // visitor who buys for own use.
  erros.Se(ide.idDest == TDestinoOperacao::doInterna && !EmBranco(dest.idEstrangeiro) &&
               ide.indFinal != TConsumidorFinal::cfConsumidorFinal,
           "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor "
           "final");
  erros.Se(EmBranco(dest.xNome), "724-Rejeição: NF-e sem o nome do destinatário");
  erros.Se(EmBranco(dest.EnderDest.xLgr),
           "726-Rejeição: NF-e sem a informação de endereço do destinatário");
  // Two conditions share this message: a recipient in "EX" must have exactly the code for abroad,
  // and a recipient with another state must have a valid municipality code.
  erros.Se(UFDest == "EX" ? dest.EnderDest.cMun != kMunicipioExterior
                          : !ValidarMunicipio(dest.EnderDest.cMun),
           "509-Rejeição: Informado código de município diferente de \"9999999\" para operação "
           "com o exterior");
  erros.Se(ide.idDest == TDestinoOperacao::doExterior && UFDest != "EX",
           "727-Rejeição: Operação com Exterior e UF diferente de EX");
  erros.Se(ide.idDest == TDestinoOperacao::doInterestadual && UFDest == "EX",
           "771-Rejeição: Operação Interestadual e UF de destino com EX");
  // Destination and states have to agree. With an emitter in SP and a recipient in RJ, an
  // interstate operation passes; declared as internal, it breaks 773 unless the buyer was present.
  // With both in SP, the interstate one breaks 772.
  erros.Se(ide.idDest == TDestinoOperacao::doInterestadual && UFDest == UFEmit,
           "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente");
  erros.Se(ide.idDest == TDestinoOperacao::doInterna && UFDest != UFEmit &&
               ide.indPres != TPresencaComprador::pcPresencial,
           "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não "
           "presencial");
  erros.Se(
      ide.idDest == TDestinoOperacao::doExterior && dest.indIEDest != TindIEDest::inNaoContribuinte,
      "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS");
  // Layout 4.00 is the border: from there on the payment group is required, and below it the group
  // must not appear.
  erros.Se(nfe.infNFe.Versao() >= 4.00 && nfe.pag.Count() == 0,
           "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento");
  erros.Se(nfe.infNFe.Versao() < 4.00 && nfe.pag.Count() > 0,
           "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento");
}

// Running sums of the items that count towards the totals.
struct Somas {
  Currency vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vST, vFrete, vSeg, vDesc, vII, vIPI, vPIS,
      vCOFINS, vOutro, vServ, vProd;
  // Either flag is raised by a single item and holds for the whole document. RegrasDosTotais uses
  // them to choose how the expected total is composed and whether it is compared.
  bool faturamentoDireto = false;
  bool importacao = false;
};

// Rules per authorised-download entry and per item, and the running sums.
void RegrasDosItens(const TNFe& nfe, ListaErros& erros, Somas& s) {
  // Each entry falls into exactly one of the two checks: up to 11 digits it is validated as a CPF,
  // above that as a CNPJ. An entry without digits therefore goes to the CPF check.
  for (int i = 0; i < nfe.autXML.Count(); ++i) {
    const std::string& CNPJCPF = nfe.autXML.Items(i).CNPJCPF;
    const size_t digitos = TamanhoDosDigitos(CNPJCPF);
    erros.Se(digitos <= 11 && !DFeUtil::ValidarCPF(CNPJCPF),
             "325-Rejeição: CPF autorizado para download inválido");
    erros.Se(digitos > 11 && !DFeUtil::ValidarCNPJ(CNPJCPF),
             "323-Rejeição: CNPJ autorizado para download inválido");
  }

  const TIde& ide = nfe.Ide;
  const bool nfce = ide.modelo == 65;
  const bool simples = nfe.Emit.CRT == TCRT::crtSimplesNacional;
  // The emission date decides, not the current one: a document issued on 31 December 2015 is not
  // looked up in the table, one issued the next day is. The size rule 777 applies regardless of
  // the date.
  const bool conferirNCM = ide.dEmi >= InicioTabelaNCM();
  const bool exportacao = ide.idDest == TDestinoOperacao::doExterior;
  // The rules in this loop run once per item, so the same message appears as many times as there
  // are items that break it. The texts do not say which item it was.
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const TDetCollectionItem& item = nfe.Det.Items(i);
    const TProd& prod = item.Prod;
    const TICMS& icms = item.Imposto.ICMS;
    const TIPI& ipi = item.Imposto.IPI;
    const TII& ii = item.Imposto.II;
    const TISSQN& issqn = item.Imposto.ISSQN;
    const std::string NCM = Trim(prod.NCM);
    // The NCM "00" marks a service. It is exempt from the eight-character rule and, further down,
    // is kept out of the sum of products.
    const bool servico = NCM == "00";

    erros.Se(!servico && NCM.size() < 8, "777-Rejeição: Obrigatória a informação do NCM completo");
    // 00000000 is the code of what the NCM cannot classify.
    erros.Se(conferirNCM && NCM.size() == 8 && NCM != "00000000" &&
                 !NCMVigente(NCM, ide.dEmi, exportacao),
             "778-Rejeição: Informado NCM inexistente");
    if (nfce) {
      erros.Se(!CFOPdeNFCe(prod.CFOP), "725-Rejeição: NFC-e com CFOP inválido");
      erros.Se(prod.IndTot == TIndicadorTotal::itNaoSomaTotalNFe,
               "774-Rejeição: NFC-e com indicador de item não participante do total");
      erros.Se(!Vazio(prod.veicProd.chassi), "736-Rejeição: NFC-e com grupo de Veículos novos");
      erros.Se(prod.med.Count() > 0, "737-Rejeição: NFC-e com grupo de Medicamentos");
      erros.Se(prod.arma.Count() > 0, "738-Rejeição: NFC-e com grupo de Armamentos");
      erros.Se(!Vazio(prod.nRECOPI), "348-Rejeição: NFC-e com grupo RECOPI");
      // CST 51 and the partition codes are in the accepted list on purpose, so that such an item
      // is reported by 740 or 741 alone and not by 766 as well. An emitter in the Simples Nacional
      // skips 766.
      erros.Se(!simples && !CSTaceitoEmNFCe(icms.CST), "766-Rejeição: NFC-e com CST 50-Suspensão");
      erros.Se(icms.CST == TCSTIcms::cst51, "740-Rejeição: NFC-e com CST 51-Diferimento");
      erros.Se(Um(icms.CST, {TCSTIcms::cstPart10, TCSTIcms::cstPart90}),
               "741-Rejeição: NFC-e com Partilha de ICMS entre UF");
      // Each amount is compared with zero for inequality, so a negative one also counts as IPI
      // data, unlike in the rules built on AlgumPositivo.
      erros.Se(!Vazio(ipi.cEnq) || ipi.vBC != Currency() || ipi.qUnid != Currency() ||
                   ipi.vUnid != Currency() || ipi.pIPI != Currency() || ipi.vIPI != Currency(),
               "742-Rejeição: NFC-e com grupo do IPI");
      erros.Se(AlgumPositivo({ii.vBc, ii.vDespAdu, ii.vII, ii.vIOF}) || prod.CFOP.starts_with('3'),
               "743-Rejeição: NFC-e com grupo do II");
      const TPISST& pisst = item.Imposto.PISST;
      erros.Se(AlgumPositivo({pisst.vBc, pisst.pPis, pisst.qBCProd, pisst.vAliqProd, pisst.vPIS}),
               "746-Rejeição: NFC-e com grupo do PIS-ST");
      const TCOFINSST& cofinsst = item.Imposto.COFINSST;
      erros.Se(AlgumPositivo({cofinsst.vBC, cofinsst.pCOFINS, cofinsst.qBCProd, cofinsst.vAliqProd,
                              cofinsst.vCOFINS}),
               "749-Rejeição: NFC-e com grupo da COFINS-ST");
    }
    // The tax must equal rate times base within a tolerance of 0.01: a base of 100.00 at 18 gives
    // 18.00, so 18.05 is reported. The tolerance absorbs the rounding of the product, which is
    // computed in floating point. Only documents of normal purpose are checked, since others may
    // carry a tax without its base.
    erros.Se(Um(icms.CST, {TCSTIcms::cst00, TCSTIcms::cst10, TCSTIcms::cst20, TCSTIcms::cst70}) &&
                 ide.finNFe == TFinalidadeNFe::fnNormal &&
                 ComparaValor(icms.vICMS.ToDouble(),
                              icms.pICMS.ToDouble() / 100 * icms.vBC.ToDouble(), 0.01) != 0,
             "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota");
    erros.Se(icms.motDesICMS == TMotivoDesoneracaoICMS::mdiSuframa && Vazio(nfe.Dest.ISUF),
             "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM");
    erros.Se(Vazio(nfe.Emit.IM) && (AlgumPositivo({issqn.vBC, issqn.vAliq, issqn.vISSQN}) ||
                                    issqn.cMunFG > 0 || !Vazio(issqn.cListServ)),
             "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal");
    erros.Se(issqn.cMunFG > 0 && !ValidarMunicipio(issqn.cMunFG),
             "287-Rejeição: Código Município do FG - ISSQN: dígito inválido");

    // Both flags are set before the jump below, so an item that does not count towards the totals
    // still raises them.
    if (prod.veicProd.tpOP == TTipoOperacao::toFaturamentoDireto) s.faturamentoDireto = true;
    if (prod.CFOP.starts_with('3')) s.importacao = true;
    // From here on only items that take part in the totals are handled. A new check for every item
    // belongs above this line, a new sum below it.
    if (prod.IndTot != TIndicadorTotal::itSomaTotalNFe) continue;
    s.vTotTrib += item.Imposto.vTotTrib;
    s.vBC += icms.vBC;
    s.vICMS += icms.vICMS;
    s.vICMSDeson += icms.vICMSDeson;
    s.vBCST += icms.vBCST;
    s.vST += icms.vICMSST;
    s.vFrete += prod.vFrete;
    s.vSeg += prod.vSeg;
    s.vDesc += prod.vDesc;
    s.vII += ii.vII;
    s.vIPI += ipi.vIPI;
    // PIS and COFINS of service items go to the ISSQN totals.
    if (!TemISSQN(issqn)) {
      s.vPIS += item.Imposto.PIS.vPIS;
      s.vCOFINS += item.Imposto.COFINS.vCOFINS;
    }
    s.vOutro += prod.vOutro;
    // A service enters the expected total through its ISSQN base in vServ, so its vProd is
    // normally left out below to avoid counting it twice. A product of 100.00 and a service with a
    // base of 50.00 give vProd 100.00 and vServ 50.00. Adjustment documents add the value of
    // services to vProd too.
    s.vServ += issqn.vBC;
    if (!servico || ide.finNFe == TFinalidadeNFe::fnAjuste) s.vProd += prod.vProd;
  }
}

// The document's totals against the sums of its items.
void RegrasDosTotais(const TNFe& nfe, const Somas& s, ListaErros& erros) {
  const TICMSTot& tot = nfe.Total.ICMSTot;
  // The sums are compared with the declared totals without tolerance, so a difference of one cent
  // is reported. The items must hold the amounts exactly as the totals were added up from them.
  erros.Se(s.vBC != tot.vBC, "531-Rejeição: Total da BC ICMS difere do somatório dos itens");
  erros.Se(s.vICMS != tot.vICMS, "532-Rejeição: Total do ICMS difere do somatório dos itens");
  erros.Se(s.vICMSDeson != tot.vICMSDeson,
           "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens");
  erros.Se(s.vBCST != tot.vBCST, "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens");
  erros.Se(s.vST != tot.vST, "534-Rejeição: Total do ICMS-ST difere do somatório dos itens");
  erros.Se(s.vProd != tot.vProd,
           "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens");
  erros.Se(s.vFrete != tot.vFrete, "535-Rejeição: Total do Frete difere do somatório dos itens");
  erros.Se(s.vSeg != tot.vSeg, "536-Rejeição: Total do Seguro difere do somatório dos itens");
  erros.Se(s.vDesc != tot.vDesc, "537-Rejeição: Total do Desconto difere do somatório dos itens");
  erros.Se(s.vII != tot.vII, "601-Rejeição: Total do II difere do somatório dos itens");
  erros.Se(s.vIPI != tot.vIPI, "538-Rejeição: Total do IPI difere do somatório dos itens");
  erros.Se(s.vPIS != tot.vPIS,
           "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS");
  erros.Se(s.vCOFINS != tot.vCOFINS,
           "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS");
  erros.Se(s.vOutro != tot.vOutro, "604-Rejeição: Total do vOutro difere do somatório dos itens");

  // ICMS-ST and FCP-ST (and returned IPI) are not part of a direct billing.
  Currency esperado = s.vProd + s.vFrete;
  // The FCP-ST and returned IPI are read from the declared totals because Somas keeps no sums of
  // them; a wrong value there shows up only through the total of the document.
  if (!s.faturamentoDireto) esperado += s.vST + tot.vFCPST + tot.vIPIDevol;
  esperado += s.vSeg + s.vOutro + s.vII + s.vIPI + s.vServ;
  esperado -= s.vDesc + s.vICMSDeson;
  // The total may be declared with or without the relieved ICMS taken off. Products 100.00,
  // freight 10.00, discount 5.00 and relieved ICMS 3.00 give an expected 102.00, and 105.00 is
  // accepted too. A document with an import item skips the comparison.
  erros.Se(!s.importacao && tot.vNF != esperado && tot.vNF != esperado + s.vICMSDeson,
           "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
  erros.Se(s.vTotTrib != tot.vTotTrib,
           "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");

  // The comparison of payments with the total concerns the NFC-e only.
  if (nfe.Ide.modelo != 65) return;
  Currency pagamentos;
  bool semPagamento = false;
  for (int i = 0; i < nfe.pag.Count(); ++i) {
    pagamentos += nfe.pag.Items(i).vPag;
    // One entry of the "no payment" type is enough to waive the minimum from layout 4.00 on.
    semPagamento = semPagamento || nfe.pag.Items(i).tPag == TFormaPagamento::fpSemPagamento;
  }
  // Up to layout 3.10 the payments must add up to the total; from 4.00 they
  // may exceed it (the change is in vTroco) but not fall short of it. A
  // document without payments is reported by 769 alone.
  const bool falta =
      nfe.infNFe.Versao() < 4.00
          ? pagamentos != tot.vNF
          : nfe.pag.Count() > 0 && pagamentos < tot.vNF && !semPagamento &&
                !Um(nfe.Ide.finNFe, {TFinalidadeNFe::fnAjuste, TFinalidadeNFe::fnDevolucao});
  // For a total of 50.00, payments of 60.00 pass in layout 4.00 and are reported in 3.10; payments
  // of 40.00 are reported in both, save for the exemptions above.
  erros.Se(falta,
           "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
}

}  // namespace

std::string ListaErrosRegrasdeNegocios(const TNFe& nfe, const TParametrosRegrasNegocio& parametros,
                                       TDateTime agora) {
  ListaErros erros;
  RegrasDoDocumento(nfe, parametros, agora, erros);
  // A document of another model is not refused here: it goes through the common rules, the items
  // and the totals, without a group of its own.
  if (nfe.Ide.modelo == 65) RegrasDaNFCe(nfe, agora, erros);
  if (nfe.Ide.modelo == 55) RegrasDaNFe(nfe, agora, erros);
  Somas somas;
  RegrasDosItens(nfe, erros, somas);
  RegrasDosTotais(nfe, somas, erros);
  return erros.Texto();
}

// Compares the key piece by piece with the fields it is composed of: state 2, year and month 4,
// emitter 14, model 2, series 3, number 9, emission type 1 and numeric code 8. These make 43
// characters; the last one is the check digit, which is left to ValidarChave under rule 253.
bool ValidarConcatChave(const TNFe& nfe) {
  const std::string chave = CaracteresDaChave(nfe.infNFe.ID);
  // Besides rejecting incomplete keys, this keeps the positions below inside the text; substr
  // throws when its start lies beyond the end.
  if (chave.size() != 44) return false;
  const TIde& ide = nfe.Ide;
  // Two digits each for year and month: an emission in March 2024 gives "2403".
  const std::string aamm =
      IntToStrZero(YearOf(ide.dEmi) % 100, 2) + IntToStrZero(MonthOf(ide.dEmi), 2);
  // Each number is padded with zeros to the width of its piece, so series 1 must appear as "001",
  // and a CPF is brought to the 14 characters of a CNPJ. A negative numeric code counts as 0 and
  // is expected as "00000000".
  return chave.substr(0, 2) == IntToStrZero(ide.cUF, 2) && chave.substr(2, 4) == aamm &&
         chave.substr(6, 14) == Poem_Zeros(SoCaracteresCNPJ(nfe.Emit.CNPJCPF), 14) &&
         chave.substr(20, 2) == IntToStrZero(ide.modelo, 2) &&
         chave.substr(22, 3) == IntToStrZero(ide.serie, 3) &&
         chave.substr(25, 9) == IntToStrZero(ide.nNF, 9) &&
         chave.substr(34, 1) == TpEmisToStr(ide.tpEmis) &&
         chave.substr(35, 8) == IntToStrZero(ide.cNF < 0 ? 0 : ide.cNF, 8);
}

}  // namespace balcao
