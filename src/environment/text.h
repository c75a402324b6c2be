// A text value: 0 to 32,767 bytes kept exactly as given, charged to the text space. Copies are
// independent; equality is same length and same bytes. Reassigning reuses the storage, so a text
// that is refilled record after record allocates only while it grows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "environment/text_space.h"

namespace vornak {

class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;
  explicit Text(std::string_view bytes) { assign(bytes); }
  Text(const Text& other) { assign(other.view()); }
  Text(Text&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  Text& operator=(const Text& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      text_space().give(bytes_.size());
      bytes_ = std::move(other.bytes_);
      other.bytes_.clear();
    }
    return *this;
  }
  ~Text() { text_space().give(bytes_.size()); }

  void assign(std::string_view bytes) {
    text_space().recharge(bytes_.size(), bytes.size());
    bytes_.assign(bytes.data(), bytes.size());
  }
  void assign(const char* data, std::size_t size) { assign(std::string_view(data, size)); }
  void reserve(std::size_t capacity) { bytes_.reserve(capacity); }

  std::string_view view() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }

 private:
  std::string bytes_;
};

}  // namespace vornak
