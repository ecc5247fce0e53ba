// The XML layer the feeds are read with: which elements a path selects, child and attribute
// look-ups, whole text content, and text that is no XML.
#include "platform/xml/xml_document.hpp"

#include <gtest/gtest.h>

#include "platform/core/log.hpp"

namespace {

// An element without an id becomes "-", so it keeps its place in the list: <game id="1"/><game/>
// gives {"1", "-"}, not {"1"}.
std::vector<std::string> ids(const std::vector<gw::XmlElement>& v) {
  std::vector<std::string> out;
  for (const auto& e : v) out.emplace_back(e.attribute("id").value_or("-"));
  return out;
}

using Ids = std::vector<std::string>;

}  // namespace

TEST(XmlDocument, APathSelectsOnlyDirectChildrenOfTheNamedRootInDocumentOrder) {
  struct Case {
    const char* xml;
    Ids counts, games;
  };
  // An empty list means that nothing was selected. The path is matched from the document's root,
  // so games nested under <x> or inside <feed> are not found, and a <Game> does not answer to
  // "game".
  const Case cases[] = {
      {R"(<games><count id="3"/><game id="1"/><x><game id="9"/></x><game id="2"/><count id="4"/></games>)",
       {"3", "4"},
       {"1", "2"}},
      {R"(<Games><count id="3"/><game id="1"/></Games>)", {}, {}},  // names are case-sensitive
      {R"(<games><Count id="3"/><Game id="1"/><game/></games>)", {}, {"-"}},
      {R"(<feed><games><count id="3"/><game id="1"/></games></feed>)", {}, {}},  // only the root counts
      {R"(<?xml version="1.0"?><!-- c --><games><game id="7"/></games>)", {}, {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    gw::XmlDocument doc;
    // Asserted, not expected: a select on a document that failed to parse would report misleading
    // differences.
    ASSERT_TRUE(doc.parse(c.xml, "test"));
    EXPECT_EQ(ids(doc.select("games/count")), c.counts);
    EXPECT_EQ(ids(doc.select("games/game")), c.games);
  }
}

TEST(XmlDocument, ChildrenAttributesAndTextAreReadAsWritten) {
  gw::XmlDocument doc;
  ASSERT_TRUE(doc.parse(R"(<games><game id=" 2 " ID="x">
      <Link>first</Link><link>lower</link><Link>second</Link>
      <promoText>  Road &amp; Rail <b>Rush</b><![CDATA[ <2> ]]></promoText>
      <empty/><spaces>   </spaces>
    </game></games>)",
                        "test"));
  // at(0) throws if the path selects nothing, so the test fails there instead of reading past the
  // end of the vector.
  const gw::XmlElement game = doc.select("games/game").at(0);
  EXPECT_EQ(game.attribute("id"), " 2 ");
  EXPECT_EQ(game.attribute("ID"), "x");
  EXPECT_FALSE(game.attribute("Id"));
  EXPECT_EQ(game.child("Link").text(), "first") << "the first child of that name";
  // The expected text joins four pieces in document order: "  Road & Rail " with its entity
  // decoded, "Rush" from inside <b>, and " <2> " from the CDATA section, whose angle brackets stay
  // plain text.
  EXPECT_EQ(game.child("promoText").text(), "  Road & Rail Rush <2> ") << "all text inside, not trimmed";
  EXPECT_EQ(game.child("empty").text(), "");
  EXPECT_EQ(game.child("spaces").text(), "   ");
  EXPECT_FALSE(game.child("thumbURL"));
  EXPECT_EQ(game.child("thumbURL").text(), "");
  // A missing child is an empty element that can still be asked for children and attributes, so a
  // chain of look-ups needs no check at each step.
  EXPECT_FALSE(game.child("thumbURL").child("x").attribute("id"));
}

TEST(XmlDocument, TextThatIsNoXmlIsRefusedWithALogLine) {
  for (const char* bad : {"", "hello world", "<games><game id=\"1\"></games>", "<games>", "<html><body>Oops</p></html>",
                          "\xff\xfe\x00garbage"}) {
    SCOPED_TRACE(bad);
    // A new capture for each text keeps the count of one line from including earlier refusals.
    gw::log::Capture log;
    gw::XmlDocument doc;
    EXPECT_FALSE(doc.parse(bad, "http://feeds.example/promo.xml"));
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests for a prefix. The source name given to parse must appear in the
    // line, while the reason after the bracket is left open.
    EXPECT_EQ(log.lines()[0].rfind("xml http://feeds.example/promo.xml: not a well-formed document (", 0), 0u)
        << log.lines()[0];
    EXPECT_TRUE(doc.select("games/game").empty());
    EXPECT_FALSE(doc.root());
  }
}

// With 200000 nested elements, code that used one call frame per level while parsing, collecting
// text or freeing the tree could exhaust the stack. The single word at the bottom proves that the
// whole depth was walked.
TEST(XmlDocument, DeepNestingIsReadWithoutRunningOutOfStack) {
  std::string xml = "<games><game id=\"1\"><promoText>";
  for (int i = 0; i < 200000; ++i) xml += "<a>";
  xml += "deep";
  for (int i = 0; i < 200000; ++i) xml += "</a>";
  xml += "</promoText></game></games>";
  gw::XmlDocument doc;
  ASSERT_TRUE(doc.parse(xml, "test"));
  EXPECT_EQ(doc.select("games/game").at(0).child("promoText").text(), "deep");
}
