/*
 * Interns names in one process-wide table and stores short values inside their own object. Equal
 * characters lead to the same table entry, which is what lets two Texts compare by pointer alone.
 */
#include "platform/text.h"

#include <unordered_set>

namespace engine {
namespace {

// With both functors transparent, a lookup by string_view builds no std::string unless the text is
// new.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct TextEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Node-based, so the addresses handed out stay valid as the table grows.
std::unordered_set<std::string, TextHash, TextEq>& Table() {
  // Never deleted, so Texts held by other static objects stay valid through shutdown.
  static auto* table = new std::unordered_set<std::string, TextHash, TextEq>();
  return *table;
}

const std::string* Intern(std::string_view s) {
  auto& table = Table();
  auto it = table.find(s);
  if (it == table.end()) it = table.emplace(s).first;
  return &*it;
}

}  // namespace

std::size_t Text::InternedCount() {
  return Table().size();
}

Text::Text() : s_(Intern({})) {}
Text::Text(const char* s) : s_(Intern(s ? std::string_view(s) : std::string_view())) {}
Text::Text(std::string_view s) : s_(Intern(s)) {}
Text::Text(const std::string& s) : s_(Intern(s)) {}

ValueText::ValueText(const char* s) : ValueText(std::string_view(s != nullptr ? s : "")) {}

ValueText::ValueText(std::string_view s) {
  // 39 characters plus the terminator just fill the inline buffer; 40 go to the shared copy.
  if (s.size() <= kInline) {
    s.copy(inline_, s.size());
    inline_[s.size()] = '\0';
    size_ = static_cast<std::uint8_t>(s.size());
  } else {
    long_ = std::make_shared<const std::string>(s);
  }
}

}  // namespace engine
