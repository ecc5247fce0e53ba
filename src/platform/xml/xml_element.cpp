/*
 * Reads a pugixml node through the raw pointer an XmlElement holds, wrapping it in a
 * pugi::xml_node for each call; a null pointer gives an empty result.
 */
#include "platform/xml/xml_element.hpp"

#include <pugixml.hpp>

namespace gw {

std::string XmlElement::name() const { return node_ ? pugi::xml_node(node_).name() : std::string(); }

XmlElement XmlElement::child(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return XmlElement(c.internal_object());
  return {};
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  // An attribute written as id="" gives an empty view, not nullopt.
  for (pugi::xml_attribute a = pugi::xml_node(node_).first_attribute(); a; a = a.next_attribute())
    if (name == a.name()) return std::string_view(a.value());
  return std::nullopt;
}

std::string XmlElement::text() const {
  std::string out;
  if (!node_) return out;
  // Walked without recursion: a feed may nest deeper than the stack would like.
  const pugi::xml_node root(node_);
  pugi::xml_node n = root.first_child();
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    // Children come first, then the climb to an ancestor with a next sibling: in <a><b>x</b>y</a>
    // the walk takes x, climbs to b and moves on to y. The climb stops at root, so text after the
    // element stays out.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    if (n == root) break;
    n = n.next_sibling();
  }
  return out;
}

}  // namespace gw
