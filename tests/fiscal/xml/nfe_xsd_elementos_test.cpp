// Every element of the authority's nfe_v4.00.xsd is known to the XML layer:
// the schema is walked from the TNFe type (with libxml2) and its element
// names are compared with those that documents filling every group produce.
// Those documents pass the schema, and reading them back, alone or through
// their JSON form, writes the same text again, so model, writer, reader and
// JSON all carry each element.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fiscal/model/RecursoC.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeJson.h"
#include "fiscal/xml/NFeR.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;

using Doc = RecursoC<xmlDoc, xmlFreeDoc>;
void LiberarXml(xmlChar* p) {
  xmlFree(p);
}

const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

std::string Atributo(xmlNode* n, const char* nome) {
  const RecursoC<xmlChar, LiberarXml> v(xmlGetProp(n, X(nome)));
  if (!v) return {};
  return reinterpret_cast<const char*>(v.get());
}

bool EhXs(xmlNode* n, const char* local) {
  return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(local)) && n->ns &&
         xmlStrEqual(n->ns->href, X("http://www.w3.org/2001/XMLSchema"));
}

// The element and attribute names reachable from a named complex type of
// the layout, following the named types of the layout and of the basic
// types file; "ds:Signature" counts as "Signature".
class EsquemaNFe {
 public:
  EsquemaNFe() {
    for (const char* arquivo : {"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd"}) {
      const std::string caminho = std::string(BALCAO_SHARED_DIR) + "/schemas/" + arquivo;
      Doc doc(xmlReadFile(caminho.c_str(), nullptr, XML_PARSE_NONET));
      if (!doc) {
        erro_ = "não foi possível ler " + caminho;
        return;
      }
      for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next)
        if (EhXs(n, "complexType")) tipos_[Atributo(n, "name")] = n;
      docs_.push_back(std::move(doc));
    }
  }
  const std::string& Erro() const { return erro_; }

  std::set<std::string> Nomes(const std::string& tipo) {
    std::set<std::string> nomes;
    std::set<std::string> visitando;
    std::function<void(xmlNode*)> andar = [&](xmlNode* no) {
      for (xmlNode* n = no->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || EhXs(n, "annotation")) continue;
        if (EhXs(n, "element") || EhXs(n, "attribute")) {
          std::string nome = Atributo(n, "name");
          if (nome.empty()) nome = Atributo(n, "ref");
          if (const auto dois = nome.find(':'); dois != std::string::npos)
            nome = nome.substr(dois + 1);
          nomes.insert(nome);
          const std::string t = Atributo(n, "type");
          const auto it = tipos_.find(t);
          if (it != tipos_.end() && !visitando.count(t)) {
            visitando.insert(t);
            andar(it->second);
            visitando.erase(t);
          }
        }
        andar(n);
      }
    };
    const auto it = tipos_.find(tipo);
    if (it != tipos_.end()) andar(it->second);
    return nomes;
  }

 private:
  std::vector<Doc> docs_;
  std::map<std::string, xmlNode*> tipos_;
  std::string erro_;
};

void NomesDoXml(xmlNode* no, std::set<std::string>& nomes) {
  for (xmlNode* n = no; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    nomes.insert(reinterpret_cast<const char*>(n->name));
    for (xmlAttr* a = n->properties; a; a = a->next)
      nomes.insert(reinterpret_cast<const char*>(a->name));
    NomesDoXml(n->children, nomes);
  }
}

// The documents that between them fill every group of the layout; the
// transport by wagon and by ferry exclude the vehicle and each other, and
// one of them is issued in contingency.
std::vector<TNFe> DocumentosCompletos() {
  std::vector<TNFe> docs(5);
  VendaNFCe(docs[0]);
  Gerar(docs[0]);
  PreencherSuplemento(docs[0]);
  PreencherAssinatura(docs[0]);
  NFeRegimeNormal(docs[1]);
  NFeSimplesExterior(docs[2]);
  NFeSimplesExterior(docs[3]);
  docs[3].Transp.vagao = "VAGAO-77";
  docs[3].Ide.tpEmis = TTipoEmissao::teSVCAN;
  docs[3].Ide.dhCont = DataHora(2018, 11, 5, 9, 0, 0);
  docs[3].Ide.xJust = "Falha de comunicacao com a autorizadora";
  NFeSimplesExterior(docs[4]);
  docs[4].Transp.balsa = "BALSA-3";
  for (std::size_t i = 1; i < docs.size(); ++i) PreencherAssinatura(docs[i]);
  return docs;
}

class NFeXsdElementos : public ::testing::Test {};

TEST_F(NFeXsdElementos, CadaElementoDoEsquemaEhEscrito) {
  EsquemaNFe esquema;
  ASSERT_EQ(esquema.Erro(), "");
  const std::set<std::string> doEsquema = esquema.Nomes("TNFe");
  // A walk that found nothing would make the comparison below empty.
  ASSERT_GT(doEsquema.size(), 300u);
  ASSERT_TRUE(doEsquema.count("infRespTec"));

  std::set<std::string> escritos;
  for (TNFe& nfe : DocumentosCompletos()) {
    const std::string xml = Gerar(nfe);
    Doc doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    ASSERT_TRUE(doc) << xml;
    NomesDoXml(xmlDocGetRootElement(doc.get()), escritos);
  }
  std::string faltam;
  for (const std::string& nome : doEsquema)
    if (!escritos.count(nome)) faltam += nome + " ";
  EXPECT_EQ(faltam, "") << "elementos do esquema que nenhum documento escreveu";
}

TEST_F(NFeXsdElementos, DocumentosCompletosPassamNoEsquemaEVoltamInteiros) {
  int n = 0;
  for (TNFe& nfe : DocumentosCompletos()) {
    SCOPED_TRACE("documento " + std::to_string(n++));
    bool semAlertas = false;
    const std::string xml = Gerar(nfe, &semAlertas);
    EXPECT_TRUE(semAlertas);
    EXPECT_EQ(ErrosDeEsquema(xml), "") << xml;

    TNFe lido;
    SetXMLString(lido, xml);
    EXPECT_EQ(Gerar(lido), xml);
    TNFe doJson;
    JsonTextoParaNFe(NFeParaJsonTexto(lido), doJson);
    EXPECT_EQ(Gerar(doJson), xml);
  }
}

}  // namespace
}  // namespace balcao
