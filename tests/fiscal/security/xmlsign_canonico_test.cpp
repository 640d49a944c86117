// The canonical form (Canonical XML 1.0, no comments) of the elements of a
// given local name, as the libxml2 backend digests and signs it; and which
// texts the serializer writes back byte for byte, so that a signer may put
// the signature into the text itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fiscal/model/DFeException.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"

namespace balcao {
namespace {

TEST(CanonC14n, SubconjuntoDoDocumento) {
  const struct {
    const char* nome;
    std::string xml;
    std::string elemento;
    std::string canonico;
  } casos[] = {
      // Namespaces in scope come down to the first element of the subset,
      // sorted; attributes are sorted; empty elements get an end tag.
      {"NamespacesHerdados", R"(<a xmlns="urn:x" xmlns:p="urn:p"><b z="2" a="1"><c/></b></a>)", "b",
       R"(<b xmlns="urn:x" xmlns:p="urn:p" a="1" z="2"><c></c></b>)"},
      // Every element of that name, in document order, and only them.
      {"VariosElementos", "<r><i>1</i><x>fora</x><i>2</i></r>", "i", "<i>1</i><i>2</i>"},
      {"NomeComPrefixo", "<r><i>1</i></r>", "ds:i", "<i>1</i>"},
      // xml: attributes of ancestors left out are inherited.
      {"XmlLangHerdado", R"(<r xml:lang="pt"><i/></r>)", "i", R"(<i xml:lang="pt"></i>)"},
      {"Escapes", "<r><i a=\"&quot;&lt;\">x &amp; y&#13;&gt;</i></r>", "i",
       "<i a=\"&quot;&lt;\">x &amp; y&#xD;&gt;</i>"},
      // A nested element of the same name is inside the first one already.
      {"Aninhado", "<r><i><i>2</i></i></r>", "i", "<i><i>2</i></i>"},
      {"DocumentoInteiro", "<?xml version=\"1.0\"?>\n<r b='1'  a='2'>\n <i/>\n</r>", "r",
       "<r a=\"2\" b=\"1\">\n <i></i>\n</r>"},
  };
  for (const auto& c : casos) {
    XmlDocPtr doc = LerXml(c.xml);
    ASSERT_TRUE(doc) << c.nome;
    EXPECT_EQ(CanonC14n(doc.get(), c.elemento), c.canonico) << c.nome;
  }
}

TEST(CanonC14n, ElementoAusente) {
  XmlDocPtr doc = LerXml("<r><i/></r>");
  ASSERT_TRUE(doc);
  for (const std::string nome : {"x", "", "r:x"}) {
    try {
      CanonC14n(doc.get(), nome);
      ADD_FAILURE() << nome;
    } catch (const EDFeException& e) {
      EXPECT_STREQ(e.what(), "Nenhum elemento encontrado") << nome;
    }
  }
}

// The check is judged by libxml2 itself: a text it accepts must come back
// the same from parsing and writing out (line breaks aside). Some texts it
// refuses would come back the same too (comments, prefixes...): it leaves
// them out as a matter of caution, and the whole tree is written for them.
TEST(TextoNaFormaDoSerializador, SoOQueOSerializadorDevolveIgual) {
  const std::string d = kDeclaracaoUTF8;
  const struct {
    const char* nome;
    std::string xml;
    bool naForma;
    bool voltaIgual;  // what libxml2 does with it
  } casos[] = {
      {"Simples", d + R"(<a xmlns="urn:a" b="1" c="x y"><d>t</d><e></e></a>)", true, true},
      {"Escapes", d + R"(<a b="&quot;&amp;&lt;&gt;'"><d>&amp;&lt;&gt; "aspas" 'e'</d></a>)", true,
       true},
      {"Acentos", d + "<a b=\"ação\"><d>Olá\tmundo  </d></a>", true, true},
      {"BrancosEntreElementos", d + "<a>    <d>1</d>  </a>", true, true},
      {"NamespaceComPrefixoDeclarado", d + R"(<a xmlns:p="urn:p" xmlns="urn:a" b="1"></a>)", true,
       true},
      {"SemDeclaracao", R"(<a b="1"></a>)", false, false},
      {"DeclaracaoMinuscula", R"(<?xml version="1.0" encoding="utf-8"?><a></a>)", false, false},
      {"ElementoVazioAbreviado", d + "<a><d/></a>", false, false},
      {"AspasSimples", d + "<a b='1'></a>", false, false},
      {"DoisEspacosNaTag", d + R"(<a  b="1"></a>)", false, false},
      {"EspacoAntesDoFim", d + R"(<a b="1" ></a>)", false, false},
      {"AtributoAntesDoNamespace", d + R"(<a b="1" xmlns="urn:a"></a>)", false, false},
      {"MaiorNoTexto", d + "<a>1 > 0</a>", false, false},
      {"MaiorNoAtributo", d + R"(<a b="1>0"></a>)", false, false},
      {"AspasEscapadasNoTexto", d + "<a>&quot;</a>", false, false},
      {"ApostrofoEscapado", d + "<a>&apos;</a>", false, false},
      {"ReferenciaDeCaractere", d + "<a>&#233;</a>", false, false},
      {"TabNoAtributo", d + "<a b=\"1\t2\"></a>", false, false},
      {"PrefixoXmlRedeclarado", d + R"(<a xmlns:xml="urn:x"></a>)", false, false},
      {"PrefixoXmlnsDeclarado", d + R"(<a xmlns:xmlns="urn:y"></a>)", false, false},
      {"NamespaceXmlComoPadrao", d + R"(<a xmlns="http://www.w3.org/XML/1998/namespace"></a>)",
       false, false},
      {"NamespaceXmlnsComPrefixo", d + R"(<a xmlns:p="http://www.w3.org/2000/xmlns/"></a>)", false,
       false},
      {"EscapeNoNamespace", d + R"(<a xmlns="urn:a&amp;b"></a>)", false, false},
      {"Comentario", d + "<a><!-- c --></a>", false, true},
      {"InstrucaoDeProcessamento", d + "<a><?pi x?></a>", false, true},
      {"CDATA", d + "<a><![CDATA[x]]></a>", false, true},
      {"DepoisDaRaiz", d + "<a></a><!-- c -->", false, true},
      {"PrefixoNoElemento", d + R"(<p:a xmlns:p="urn:p"></p:a>)", false, true},
      {"PrefixoNoAtributo", d + R"(<a xmlns:p="urn:p" p:b="1"></a>)", false, true},
      {"XmlLang", d + R"(<a xml:lang="pt"></a>)", false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    XmlDocPtr doc = LerXml(c.xml);
    ASSERT_TRUE(doc);
    EXPECT_EQ(TextoNaFormaDoSerializador(c.xml), c.naForma);
    EXPECT_EQ(RemoverQuebrasDeLinha(SalvarXml(doc.get())) == c.xml, c.voltaIgual);
  }
}

// Worked out from the text, the canonical form is libxml2's own (the
// oracle): namespaces in scope come down to the element and are not
// repeated below it unless they change; attributes are sorted; > is
// written plainly in attribute values, escaped in text.
TEST(CanonicoDoTexto, IgualAoDaArvore) {
  const std::string d = kDeclaracaoUTF8;
  const struct {
    const char* nome;
    std::string xml;
    std::string elemento;
  } casos[] = {
      {"NamespacePadraoHerdado",
       d + R"(<NFe xmlns="urn:nfe"><inf Id="N1" versao="4.00"><a>1</a></inf></NFe>)", "inf"},
      {"AtributosForaDeOrdem",
       d + R"(<r><inf versao="4" Id="N1" b="" Z="z"><a c="2" a="1"></a></inf></r>)", "inf"},
      {"PrefixosDeclaradosNosAncestrais",
       d + R"(<r xmlns:z="urn:z" xmlns:a="urn:a"><s xmlns="urn:s" xmlns:a="urn:a2"><inf><b></b></inf></s></r>)",
       "inf"},
      {"RedeclaradoIgualOuDiferente",
       d + R"(<r xmlns="urn:r"><inf xmlns="urn:r"><a xmlns="urn:r"><b xmlns="urn:b"><c xmlns="urn:r"></c></b></a></inf></r>)",
       "inf"},
      {"PadraoDesfeito",
       d + R"(<r xmlns="urn:r"><inf><a xmlns=""><b></b></a><c xmlns=""></c></inf></r>)", "inf"},
      {"SemNamespace", d + R"(<r><inf><a xmlns=""></a></inf></r>)", "inf"},
      {"PrefixoNovoAbaixo",
       d + R"(<r><inf><a xmlns:p="urn:p"><b xmlns:p="urn:p"></b></a></inf></r>)", "inf"},
      {"Escapes", d + R"(<r><inf a="&lt;&gt;&amp;&quot;'"><t>&lt;&gt;&amp; "x" 'y'</t></inf></r>)",
       "inf"},
      {"AcentosEBrancos", d + "<r>  <inf a=\"ção\">\tOlá  <b>é</b>  </inf>  <x>depois</x></r>",
       "inf"},
      {"ElementoEhARaiz", d + R"(<inf xmlns="urn:i" b="2" a="1"><c></c></inf>)", "inf"},
      {"NomeParecido", d + R"(<r><infNFe><inf>1</inf></infNFe><info></info></r>)", "inf"},
      {"DepoisDeIrmaosFechados",
       d + R"(<r xmlns="urn:r"><x xmlns="urn:x"><y></y></x><inf></inf></r>)", "inf"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(TextoNaFormaDoSerializador(c.xml));
    XmlDocPtr doc = LerXml(c.xml);
    ASSERT_TRUE(doc);
    const std::optional<std::string> doTexto = CanonicoDoTexto(c.xml, c.elemento);
    ASSERT_TRUE(doTexto);
    EXPECT_EQ(*doTexto, CanonC14n(doc.get(), c.elemento));
  }
  // An element missing, or there twice, is left to the tree.
  EXPECT_FALSE(CanonicoDoTexto(d + "<r><a></a></r>", "inf"));
  EXPECT_FALSE(CanonicoDoTexto(d + "<r><inf></inf><inf></inf></r>", "inf"));
  EXPECT_FALSE(CanonicoDoTexto(d + "<r><inf><inf></inf></inf></r>", "inf"));
}

// What the form's check does not see (names, characters, matching tags,
// repeated attributes) the parse without a tree finds as LerXml does.
TEST(BemFormadoSemArvore, ComoLerXml) {
  const std::string d = kDeclaracaoUTF8;
  const struct {
    const char* nome;
    std::string xml;
    bool bemFormado;
  } casos[] = {
      {"Documento", d + R"(<a xmlns="urn:a" b="1"><c>é</c></a>)", true},
      {"FechaOutraTag", d + "<a><b></c></a>", false},
      {"NomeComDigito", d + "<1a></1a>", false},
      {"AtributoRepetido", d + R"(<a b="1" b="2"></a>)", false},
      {"CaractereDeControle", d + "<a>\x01</a>", false},
      {"UTF8Invalido", d + "<a>\xff</a>", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_TRUE(TextoNaFormaDoSerializador(c.xml));
    EXPECT_EQ(BemFormadoSemArvore(c.xml), c.bemFormado);
    EXPECT_EQ(LerXml(c.xml) != nullptr, c.bemFormado);
  }
}

// A node written alone comes out as within its document.
TEST(SalvarNo, ComoNoDocumento) {
  const std::string xml = std::string(kDeclaracaoUTF8) +
                          R"(<a xmlns="urn:a"><s xmlns="urn:s" i="ç&amp;"><t/>x&lt;</s></a>)";
  XmlDocPtr doc = LerXml(xml);
  ASSERT_TRUE(doc);
  xmlNode* s = xmlDocGetRootElement(doc.get())->children;
  EXPECT_EQ(SalvarNo(s), R"(<s xmlns="urn:s" i="ç&amp;"><t></t>x&lt;</s>)");
}

}  // namespace
}  // namespace balcao
