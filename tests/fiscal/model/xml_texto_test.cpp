/*
 * Pins the text helpers that carry strings into and out of XML: escaping, line break replacement,
 * the XML declaration, and the writer and reader filters. The tests call free functions on
 * literals and compare whole results, so they share no state and need no order. Non-ASCII literals
 * are UTF-8, except those written as \x bytes, which stand for Windows-1252 or for invalid UTF-8.
 */
#include <gtest/gtest.h>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/XmlTexto.h"

namespace balcao {
namespace {

TEST(ParseText, EscapeAndUnescape) {
  EXPECT_EQ(ParseText("a & b < c 'd'", false), "a &amp; b &lt; c &#39;d&#39;");
  EXPECT_EQ(ParseText("\"x\" > y", false), "&quot;x&quot; &gt; y");
  // Escaping reads Windows-1252 bytes.
  EXPECT_EQ(ParseText("a\xE7\xE3o", false), "ação");
  // A doubly escaped entity comes out plain in one call: &amp;lt; gives &lt;, and that gives <.
  EXPECT_EQ(ParseText("&amp;lt;"), "<");
  EXPECT_EQ(ParseText("&aacute;gua &Ccedil; &apos;x&apos; &#233;"), "água Ç 'x' &#233;");
  EXPECT_EQ(ParseText("a\xE7\xE3o &amp;", true, false), "ação &");
  EXPECT_EQ(ParseText("\xFF", true, true), "\xEF\xBF\xBD");  // invalid UTF-8 becomes U+FFFD
}

TEST(ChangeLineBreak, Cases) {
  EXPECT_EQ(ChangeLineBreak("a\r\nb\rc\nd", ";"), "a;b;c;d");
  // Text made of blanks and breaks alone comes back unchanged, although it holds a CR LF.
  EXPECT_EQ(ChangeLineBreak(" \r\n ", ";"), " \r\n ");
  EXPECT_EQ(ChangeLineBreak("a\r\nb", ""), "ab");
  EXPECT_EQ(ChangeLineBreak("a\r\nb\rc", "\n"), "a\nb\nc");
}

TEST(DeclaracaoXML, Cases) {
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>é</a>";
  EXPECT_TRUE(XmlEhUTF8(utf8));
  EXPECT_FALSE(XmlEhUTF8("<?xml version='1.0' encoding='UTF-8'?><a/>"));
  EXPECT_FALSE(XmlEhUTF8(std::string(50, ' ') + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(ObtemDeclaracaoXML(utf8), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(ObtemDeclaracaoXML("<a/>"), "");
  // Without a closing ?> there is no declaration to return.
  EXPECT_EQ(ObtemDeclaracaoXML("<?xml <a/>"), "");
  EXPECT_EQ(RemoverDeclaracaoXML(utf8), "<a>é</a>");
  EXPECT_EQ(RemoverDeclaracaoXML("<a/>"), "<a/>");
  EXPECT_EQ(ConverteXMLtoUTF8(utf8), utf8);
  EXPECT_EQ(ConverteXMLtoUTF8("<a>é</a>"), utf8);
  EXPECT_EQ(ConverteXMLtoNativeString(utf8), "<a>é</a>");
  EXPECT_EQ(ConverteXMLtoNativeString("<a>é</a>"), "<a>é</a>");
  EXPECT_TRUE(XmlEstaAssinado("<NFe><Signature xmlns=\"\"/></NFe>"));
  EXPECT_FALSE(XmlEstaAssinado("<NFe/>"));
}

TEST(FiltrarTextoXML, WriterEscaping) {
  EXPECT_EQ(FiltrarTextoXML(true, "  Pão  &  Cia <Ltda>\r\nLinha 2 ", true, ";", true),
            "Pao &amp; Cia &lt;Ltda&gt;;Linha 2");
  EXPECT_EQ(FiltrarTextoXML(false, "Pão  'a'", false, ";", false), "Pão  &#39;a&#39;");
  // The text stays UTF-8: no character becomes "?" (the writer reports the
  // ones its layout cannot carry). Removing accents gives a letter without
  // its diacritic where there is one and keeps a character that has none.
  EXPECT_EQ(FiltrarTextoXML(false, "Łódź €1 ✓", false), "Łódź €1 ✓");
  // The euro sign turns into a space, hence the two spaces before the 1.
  EXPECT_EQ(FiltrarTextoXML(false, "Łódź €1 ✓", true), "Lodz  1 ✓");
  EXPECT_EQ(FiltrarTextoXML(false, "a\nb", false, "|", true), "a|b");
}

TEST(ReverterFiltroTextoXML, ReaderInverse) {
  EXPECT_EQ(ReverterFiltroTextoXML(" a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39; "),
            "a & b <c> \"d\" 'e'");
  EXPECT_EQ(ReverterFiltroTextoXML("&#x41;&#xE9;"), "Aé");
  // Hex digits are read as bytes in pairs: 41 and 42 give A and B, not the character U+4142.
  EXPECT_EQ(ReverterFiltroTextoXML("&#x4142;"), "AB");
  EXPECT_EQ(ReverterFiltroTextoXML("&#xZZ; &#x4"), "&#xZZ; &#x4");
}

}  // namespace
}  // namespace balcao
