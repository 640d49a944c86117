// Alerts of the NF-e writer for bad data, with their exact lines: the XML is
// still written and GerarXml reports false.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/model/TimeZone.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;
using ::testing::Contains;

// Takes the valid sale from VendaNFCe, spoils one thing per case and checks how the writer
// complains. Each case holds a function that changes the document or the writer's options, and the
// full text of the alert it must cause. The test applies the change between setting up the writer
// and calling GerarXml, then looks at the result, the list of alerts and the XML. A separate test
// passes the limit on the number of items.
struct CasoAlerta {
  // Becomes the name of the GoogleTest case, so it must be unique and use only letters, digits and
  // underscores.
  const char* nome;
  // Gets the options besides the document because some cases have to switch a check on, as
  // ValidarInscricoes or ValidarListaServicos. The others leave the second parameter unnamed.
  std::function<void(TNFe&, TNFeW::TGeradorOpcoes&)> alterar;
  // Compared with a whole entry of the list, not with part of one, so tag path, field ID,
  // description and punctuation all count.
  std::string alerta;
};

class NFeWAlertas : public ::testing::TestWithParam<CasoAlerta> {};

// One run per case, each on its own sale and its own writer.
TEST_P(NFeWAlertas, GeraAlertaEAindaEscreveODocumento) {
  const CasoAlerta& caso = GetParam();
  TNFe nfe;
  VendaNFCe(nfe);
  TNFeW w(nfe);
  w.Opcoes.TimeZone = FusoDaUF();
  // Runs after the writer was built, and so relies on the writer working on this same nfe and not
  // on an earlier state of it.
  caso.alterar(nfe, w.Opcoes);
  EXPECT_FALSE(w.GerarXml());
  // Contains lets the list hold other entries too, since one wrong value may upset more than one
  // check.
  EXPECT_THAT(w.Gerador.ListaDeAlertas, Contains(caso.alerta));
  // The closing tag shows that the writer carried on to the end of the document after the alert.
  EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("</infNFe>"), std::string::npos);
}

// One character more than the 60 that the layout allows for natOp. The alert quotes the rejected
// value in brackets, so the expected text is built with the same constant.
const std::string k61(61, 'X');

// Most wrong values are one step from a right one: the CNPJ ends in 82 where the sale has 81, the
// city is 3550309 for 3550308, and the GTIN ends in 8 for 7. The payment case starts from the two
// payments of the sale and adds 99, stopping at 101, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Casos, NFeWAlertas,
    ::testing::Values(
        CasoAlerta{"nome_do_emitente_vazio", [](TNFe& n, auto&) { n.Emit.xNome = ""; },
                   "TAG:<emit> ID:C03/xNome(Razão Social ou Nome) - Nenhum valor informado."},
        CasoAlerta{"natureza_longa_demais", [](TNFe& n, auto&) { n.Ide.natOp = k61; },
                   "TAG:<ide> ID:B04/natOp(Descrição da Natureza da Operação) - Tamanho maior "
                   "que o máximo permitido [" +
                       k61 + "]."},
        CasoAlerta{"cnpj_do_emitente_invalido",
                   [](TNFe& n, auto&) { n.Emit.CNPJCPF = "11222333000182"; },
                   "TAG:<emit> ID:C02/CNPJ(CNPJ) - Conteúdo inválido."},
        CasoAlerta{"cpf_do_consumidor_invalido",
                   [](TNFe& n, auto&) { n.Dest.CNPJCPF = "12345678900"; },
                   "TAG:<dest> ID:E03/CPF(CPF) - Conteúdo inválido."},
        CasoAlerta{"ie_do_emitente_invalida",
                   [](TNFe& n, auto& o) {
                     // The sale's own number ends in 114; only the last digit changes.
                     o.ValidarInscricoes = true;
                     n.Emit.IE = "110.042.490.115";
                   },
                   "TAG:<emit> ID:C17/IE(Inscrição Estadual) - Conteúdo inválido."},
        CasoAlerta{"ie_do_emitente_vazia",
                   [](TNFe& n, auto& o) {
                     o.ValidarInscricoes = true;
                     n.Emit.IE = "";
                   },
                   "TAG:<emit> ID:C17/IE(Inscrição Estadual) - Nenhum valor informado."},
        CasoAlerta{"ie_do_destinatario_invalida_para_a_uf_do_endereco",
                   [](TNFe& n, auto& o) {
                     o.ValidarInscricoes = true;
                     // This number is the emitter's and is valid in SP. What makes it wrong is the
                     // state of the address set below, RJ.
                     n.Dest.IE = "110042490114";
                     n.Dest.indIEDest = TindIEDest::inContribuinte;
                     // The sale has no address for the buyer, so the case fills one in, with a
                     // city code that belongs to RJ.
                     n.Dest.EnderDest.xLgr = "RUA A";
                     n.Dest.EnderDest.nro = "1";
                     n.Dest.EnderDest.xBairro = "CENTRO";
                     n.Dest.EnderDest.cMun = 3304557;
                     n.Dest.EnderDest.xMun = "RIO DE JANEIRO";
                     n.Dest.EnderDest.UF = "RJ";
                   },
                   "TAG:<dest> ID:E17/IE(Inscrição Estadual) - Conteúdo inválido."},
        CasoAlerta{"municipio_do_emitente_invalido",
                   [](TNFe& n, auto&) { n.Emit.EnderEmit.cMun = 3550309; },
                   "TAG:<emit><enderEmit> ID:C10/cMun(Código do Município) - Conteúdo "
                   "inválido."},
        CasoAlerta{"municipio_do_fato_gerador_invalido",
                   [](TNFe& n, auto&) { n.Ide.cMunFG = 1234567; },
                   "TAG:<ide> ID:B12/cMunFG(Código do Município FG) - Conteúdo inválido."},
        CasoAlerta{"uf_do_emitente_invalida", [](TNFe& n, auto&) { n.Emit.EnderEmit.UF = "XX"; },
                   "TAG:<emit><enderEmit> ID:C12/UF(Sigla da UF) - Conteúdo inválido."},
        CasoAlerta{"codigo_da_uf_invalido", [](TNFe& n, auto&) { n.Ide.cUF = 99; },
                   "TAG:<ide> ID:B02/cUF(Código do UF (Unidade da Federação)) - Conteúdo "
                   "inválido."},
        CasoAlerta{"pais_do_destinatario_invalido",
                   [](TNFe& n, auto&) {
                     // Removing the CPF and giving idEstrangeiro turns the buyer into a foreign
                     // one. The country is then one off 1058, the code the fixtures use for
                     // Brazil.
                     n.Dest.CNPJCPF = "";
                     n.Dest.idEstrangeiro = "X1";
                     n.Dest.EnderDest.xLgr = "CALLE 1";
                     n.Dest.EnderDest.nro = "1";
                     n.Dest.EnderDest.xBairro = "CENTRO";
                     n.Dest.EnderDest.cPais = 1059;
                   },
                   "TAG:<dest><enderDest> ID:E14/cPais(Código do País) - Conteúdo inválido."},
        CasoAlerta{"gtin_com_digito_errado",
                   [](TNFe& n, auto&) { n.Det.Items(0).Prod.cEAN = "7891000315508"; },
                   "TAG:<det nItem=\"1\"><prod> ID:I03/cEAN(Código de Barra do Item) - Código "
                   "GTIN inválido.."},
        CasoAlerta{"gtin_tributavel_com_letras",
                   [](TNFe& n, auto&) { n.Det.Items(1).Prod.cEANTrib = "78910A0315507"; },
                   "TAG:<det nItem=\"2\"><prod> ID:I12/cEANTrib(Código de Barra do Item "
                   "Tributação) - Código GTIN inválido, o código GTIN deve conter somente "
                   "números.."},
        CasoAlerta{"gtin_de_tamanho_errado",
                   [](TNFe& n, auto&) { n.Det.Items(0).Prod.cEAN = "78910003155"; },
                   "TAG:<det nItem=\"1\"><prod> ID:I03/cEAN(Código de Barra do Item) - Código "
                   "GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.."},
        CasoAlerta{"unidade_comercial_vazia", [](TNFe& n, auto&) { n.Det.Items(0).Prod.uCom = ""; },
                   "TAG:<det nItem=\"1\"><prod> ID:I09/uCom(Unidade Comercial) - Nenhum valor "
                   "informado."},
        CasoAlerta{"cfop_com_letras", [](TNFe& n, auto&) { n.Det.Items(0).Prod.CFOP = "51A2"; },
                   "TAG:<det nItem=\"1\"><prod> ID:I08/CFOP(CFOP) - Tamanho menor que o mínimo "
                   "permitido [512]."},
        CasoAlerta{"lista_de_servicos_fora_da_tabela",
                   [](TNFe& n, auto& o) {
                     o.ValidarListaServicos = true;
                     n.Det.Items(0).Imposto.ISSQN.cListServ = "99.99";
                     // A valid city, so that the service code is the wrong value in the group.
                     n.Det.Items(0).Imposto.ISSQN.cMunFG = 3550308;
                   },
                   "TAG:<det nItem=\"1\"><imposto><ISSQN> ID:U06/cListServ(Lista Prestação de "
                   "Serviços) - Conteúdo inválido."},
        CasoAlerta{"campo_de_observacao_longo_demais",
                   [](TNFe& n, auto&) {
                     auto& o = n.InfAdic.obsCont.Add();
                     // One character over the 20 that the layout allows. Unlike the alert for
                     // natOp, this one does not quote the value.
                     o.xCampo = std::string(21, 'C');
                     o.xTexto = "texto";
                   },
                   "TAG:<infAdic> ID:Z05/xCampo(Identificação do campo) - Tamanho maior que o "
                   "máximo permitido."},
        CasoAlerta{"qrcode_curto",
                   [](TNFe& n, auto&) {
                     // The alert quotes the text as it is written to the XML, with its CDATA
                     // wrapping.
                     n.infNFeSupl.qrCode = "https://exemplo/qr?p=1";
                     n.infNFeSupl.urlChave = "https://exemplo/consulta";
                   },
                   "TAG:<infNFeSupl> ID:ZX02/qrCode(Texto com o QR-Code impresso no DANFE "
                   "NFC-e.) - Tamanho menor que o mínimo permitido [<![CDATA[https://exemplo/"
                   "qr?p=1]]>]."},
        CasoAlerta{"pagamentos_demais",
                   [](TNFe& n, auto&) {
                     while (n.pag.Count() <= 100) n.pag.Add().vPag = C("1");
                   },
                   "TAG: ID:YA01/pag(Grupo de Formas de Pagamento) - Número de ocorrências "
                   "maior que o máximo permitido - Máximo 100."},
        CasoAlerta{"ipi_por_valor_e_por_quantidade",
                   [](TNFe& n, auto&) {
                     // The sale is an NFC-e, and the IPI group belongs to model 55.
                     n.Ide.modelo = 55;
                     TIPI& ipi = n.Det.Items(0).Imposto.IPI;
                     ipi.CST = TCstIpi::ipi50;
                     // Base with rate and quantity with unit value are two ways to state the same
                     // tax. Filling both pairs is the conflict.
                     ipi.vBC = C("10");
                     ipi.pIPI = C("10");
                     ipi.qUnid = C("1");
                     ipi.vUnid = C("1");
                   },
                   "TAG:<det nItem=\"1\"><imposto><IPI><IPITrib> ID:O07/IPITrib() - As TAG "
                   "<vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e "
                   "<vUnid>."}),
    [](const ::testing::TestParamInfo<CasoAlerta>& caso) { return std::string(caso.param.nome); });

// The sale brings two items and the loop adds 989, which makes 991, one over the limit.
TEST(NFeWLimites, NovecentosENoventaEUmItensSaoEscritosComAlerta) {
  TNFe nfe;
  VendaNFCe(nfe);
  while (nfe.Det.Count() < 991) NovoItem(nfe, "X", "ITEM", "1.00");
  TNFeW w(nfe);
  EXPECT_FALSE(w.GerarXml());
  EXPECT_THAT(w.Gerador.ListaDeAlertas,
              Contains("TAG: ID:H02/nItem(Numero do item) - Número de ocorrências maior que o "
                       "máximo permitido - Máximo 990."));
  // The item over the limit is written too, not cut off. NovoItem numbers items by their count, so
  // the last one is 991.
  EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<det nItem=\"991\">"), std::string::npos);
}

}  // namespace
}  // namespace balcao
