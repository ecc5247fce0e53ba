/*
 * Keeps one list of shared pictures in the order they were put and searches it by name. Putting a
 * picture appends it, then drops entries from the front until both the count and the byte limit
 * hold.
 */
#include "platform/picture/picture_registry.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace gw {
namespace {

// Oldest first. A handful of entries: a straight list beats a map here.
std::vector<std::pair<std::string, std::shared_ptr<const Picture>>>& entries() {
  static std::vector<std::pair<std::string, std::shared_ptr<const Picture>>> e;
  return e;
}

}  // namespace

void PictureRegistry::put(const std::string& name, std::shared_ptr<const Picture> picture) {
  // Keeps names unique, and makes a replaced picture the newest one.
  remove(name);
  // No null is ever stored, which bytes() relies on.
  if (!picture) return;
  auto& e = entries();
  e.emplace_back(name, std::move(picture));
  while (e.size() > 1 && (e.size() > kCapacity || bytes() > kBudgetBytes)) e.erase(e.begin());
}

std::size_t PictureRegistry::bytes() {
  std::size_t n = 0;
  for (const auto& entry : entries()) n += entry.second->pixels.size();
  return n;
}

// The caller shares ownership, so the picture outlives its removal from the list.
std::shared_ptr<const Picture> PictureRegistry::find(std::string_view name) {
  for (const auto& [n, p] : entries())
    if (n == name) return p;
  return nullptr;
}

void PictureRegistry::remove(std::string_view name) {
  std::erase_if(entries(), [&](const auto& entry) { return entry.first == name; });
}

void PictureRegistry::clear() { entries().clear(); }

std::size_t PictureRegistry::size() { return entries().size(); }

std::string PictureRegistry::picture_name_for_url(std::string_view url) { return "promo:" + std::string(url); }

}  // namespace gw
