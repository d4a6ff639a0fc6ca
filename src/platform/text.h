#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// An immutable, interned text. Copies are a pointer copy, so event records that carry texts
// can be passed by value to every listener without allocating. Every distinct text stays
// interned for the life of the process; use it for names and short values, not for bulk data.
class Text {
 public:
  Text();
  Text(const char* s);  // NOLINT(google-explicit-constructor): texts read like strings
  Text(std::string_view s);
  Text(const std::string& s);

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

}  // namespace engine
