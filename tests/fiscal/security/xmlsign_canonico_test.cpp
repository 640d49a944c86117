// The canonical form (Canonical XML 1.0, no comments) of the elements of a
// given local name, as the libxml2 backend digests and signs it.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/model/DFeException.h"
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

}  // namespace
}  // namespace balcao
