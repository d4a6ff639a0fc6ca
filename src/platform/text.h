#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// An immutable, interned text. Copies are a pointer copy, so event records that carry texts
// can be passed by value to every listener without allocating. Every distinct text stays
// interned for the life of the process: use it for names, and ValueText for values that may
// never repeat.
class Text {
 public:
  Text();
  Text(const char* s);  // NOLINT(google-explicit-constructor): texts read like strings
  Text(std::string_view s);
  Text(const std::string& s);

  // How many distinct texts are interned (a diagnostic: it only grows).
  static std::size_t InternedCount();

  const std::string& str() const { return *s_; }
  const char* c_str() const { return s_->c_str(); }
  std::size_t size() const { return s_->size(); }
  bool empty() const { return s_->empty(); }
  operator std::string_view() const { return *s_; }  // NOLINT

  friend bool operator==(const Text& a, const Text& b) { return a.s_ == b.s_; }
  friend bool operator==(const Text& a, std::string_view b) { return *a.s_ == b; }
  friend bool operator==(const Text& a, const char* b) { return *a.s_ == b; }
  friend bool operator==(const Text& a, const std::string& b) { return *a.s_ == b; }
  friend std::string operator+(const std::string& a, const Text& b) { return a + *b.s_; }
  friend std::string operator+(const Text& a, const std::string& b) { return *a.s_ + b; }
  friend std::string operator+(const char* a, const Text& b) { return a + *b.s_; }
  friend std::string operator+(const Text& a, const char* b) { return *a.s_ + b; }

 private:
  const std::string* s_;
};

// A value carried by a record (instance ids, decimals, timer seconds): held by the record
// itself and never interned, so values that never come again are gone with the records that
// carried them. Values of up to kInline characters live inside the object; a longer one shares
// one immutable copy. Copies never allocate.
class ValueText {
 public:
  static constexpr std::size_t kInline = 39;

  ValueText() = default;
  ValueText(const char* s);  // NOLINT(google-explicit-constructor): values read like strings
  ValueText(std::string_view s);
  ValueText(const std::string& s) : ValueText(std::string_view(s)) {}
  ValueText(const Text& t) : ValueText(std::string_view(t)) {}

  std::string_view view() const {
    return long_ ? std::string_view(*long_) : std::string_view(inline_, size_);
  }
  std::string str() const { return std::string(view()); }
  const char* c_str() const { return long_ ? long_->c_str() : inline_; }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  operator std::string_view() const { return view(); }  // NOLINT

  friend bool operator==(const ValueText& a, const ValueText& b) { return a.view() == b.view(); }
  friend bool operator==(const ValueText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ValueText& a, const char* b) {
    return a.view() == std::string_view(b != nullptr ? b : "");
  }
  friend bool operator==(const ValueText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const ValueText& a, const Text& b) {
    return a.view() == std::string_view(b);
  }
  friend std::string operator+(const std::string& a, const ValueText& b) {
    return a + std::string(b.view());
  }
  friend std::string operator+(const ValueText& a, const std::string& b) {
    return std::string(a.view()) + b;
  }
  friend std::string operator+(const char* a, const ValueText& b) {
    return a + std::string(b.view());
  }
  friend std::string operator+(const ValueText& a, const char* b) {
    return std::string(a.view()) + b;
  }

 private:
  char inline_[kInline + 1] = {};
  std::uint8_t size_ = 0;
  std::shared_ptr<const std::string> long_;
};

}  // namespace engine
