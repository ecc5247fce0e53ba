#pragma once
// One element of an XmlDocument. A light handle: copy it freely, but use it only while its
// document lives. An empty handle (no such element) answers every question with "none".

#include <optional>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
}

namespace gw {

class XmlElement {
public:
  XmlElement() = default;
  explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  std::string name() const;
  // The first child element with exactly this name (case-sensitive); empty when there is none.
  XmlElement child(std::string_view name) const;
  // The attribute's value as written (entities resolved); none when it is missing. The text
  // lives as long as the document does.
  std::optional<std::string_view> attribute(std::string_view name) const;
  // All text inside the element, its descendants' included, concatenated in document order and
  // not trimmed ("<a> x<b>y</b> </a>" gives " xy "). Empty for an empty handle.
  std::string text() const;

private:
  pugi::xml_node_struct* node_ = nullptr;
};

}  // namespace gw
