/*
 * Turns XML text into a pugixml tree and hands out XmlElement handles into it. parse() builds the
 * tree that select() and root() read; before a successful parse, or after a failed one, both give
 * empty results. The handles point into the tree without owning it, so parsing again,
 * move-assigning over the document or destroying it leaves them dangling.
 */
#include "platform/xml/xml_document.hpp"

#include <algorithm>
#include <exception>

#include <pugixml.hpp>

#include "platform/core/log.hpp"

namespace gw {
namespace {

// Element names and '/' only: the path is a chain of child steps, never a general XPath.
bool plain_path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '/';
  });
}

}  // namespace

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::parse(std::string_view text, std::string_view source) {
  auto doc = std::make_unique<pugi::xml_document>();
  // parse_ws_pcdata keeps text that is only white space: an element's text is read as written.
  const pugi::xml_parse_result r =
      doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
  if (!r || !doc->document_element()) {
    const std::string why = r ? std::string("no element in it") : std::string(r.description());
    log::write("xml " + std::string(source) + ": not a well-formed document (" + why + " at byte " +
               std::to_string(r.offset) + ")");
    doc_.reset();
    return false;
  }
  // Only a fully parsed tree is moved in, and this frees the previous one. load_buffer made its
  // own copy, so `text` need not outlive the call.
  doc_ = std::move(doc);
  return true;
}

std::vector<XmlElement> XmlDocument::select(std::string_view path) const {
  std::vector<XmlElement> out;
  if (!doc_ || !plain_path(path)) return out;
  try {
    // A path such as "games/1" passes plain_path but is not valid XPath: pugixml throws, and the
    // caller gets an empty list and a log line.
    const pugi::xpath_query query(std::string(path).c_str());
    pugi::xpath_node_set nodes = query.evaluate_node_set(*doc_);
    nodes.sort();  // document order
    out.reserve(nodes.size());
    for (const pugi::xpath_node& n : nodes)
      if (n.node().type() == pugi::node_element) out.emplace_back(n.node().internal_object());
  } catch (const std::exception& e) {
    log::write("xml: cannot select \"" + std::string(path) + "\": " + e.what());
    out.clear();
  }
  return out;
}

XmlElement XmlDocument::root() const {
  return doc_ ? XmlElement(doc_->document_element().internal_object()) : XmlElement();
}

}  // namespace gw
