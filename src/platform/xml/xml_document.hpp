#pragma once
// An XML document read from text (a thin layer over pugixml, which stays behind this seam).
//
// Text in any encoding pugixml recognises (UTF-8 by default, UTF-16 with a byte-order mark) is
// read; white space inside elements is kept as written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_element.hpp"

namespace pugi {
class xml_document;
}

namespace gw {

class XmlDocument {
public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;

  // Replaces the document with `text`. False when the text is not well-formed XML or holds no
  // element; then a log line names `source` (an address or file, for the reader of the log)
  // and says where the text went wrong, and the document is left empty.
  bool parse(std::string_view text, std::string_view source);

  // The elements a path of element names leads to from the document, in document order:
  // "games/game" is every `game` child of the root element when the root is named `games`.
  // Names are matched exactly; an empty document or a bad path gives none.
  std::vector<XmlElement> select(std::string_view path) const;

  XmlElement root() const;

private:
  std::unique_ptr<pugi::xml_document> doc_;
};

}  // namespace gw
