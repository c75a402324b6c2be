// A text value: 0 to 32,767 bytes kept exactly as given, charged to the text space. Copies are
// independent; equality is same length and same bytes. Reassigning reuses the storage, so a text
// that is refilled record after record allocates only while it grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "environment/byte_copy.h"
#include "environment/text_space.h"

namespace vornak {

class Text {
 public:
  // The storage holds a stretch of kCopyStretch bytes at least, an empty text's too, so that the
  // text may be copied out by copy_in_stretch (a text moved from has none until it is assigned).
  Text() { grow(kCopyStretch); }
  explicit Text(std::string_view bytes) { assign(bytes); }
  Text(const Text& other) { assign(other.view()); }
  Text(Text&& other) noexcept { take_from(other); }
  Text& operator=(const Text& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      text_space().give(size_);
      take_from(other);
    }
    return *this;
  }
  ~Text() { text_space().give(size_); }

  // `in_stretch`: the bytes may be copied by copy_in_stretch, however few they are.
  void assign(std::string_view bytes, bool in_stretch = false) {
    text_space().recharge(size_, bytes.size());
    if (const std::size_t room = std::max(bytes.size(), kCopyStretch); room > capacity_) grow(room);
    in_stretch ? copy_in_stretch(bytes_.get(), bytes.data(), bytes.size())
               : copy_bytes(bytes_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity);
  }

  std::string_view view() const { return std::string_view(bytes_.get(), size_); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

  friend bool operator==(const Text& a, const Text& b) {
    return a.size_ == b.size_ && same_bytes(a.bytes_.get(), b.bytes_.get(), a.size_);
  }

 private:
  // Out of the way of assign, which then inlines: texts grow only while the first records come.
  [[gnu::noinline]] void grow(std::size_t capacity) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(larger.get(), bytes_.get(), size_);
    bytes_ = std::move(larger);
    capacity_ = capacity;
  }
  void take_from(Text& other) {
    bytes_ = std::move(other.bytes_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vornak
