// The one store that texts and channel records take their size from: 64 KB at most. A request
// that does not fit ends the run with error 14.
#pragma once

#include <cstddef>

namespace vornak {

class TextSpace {
 public:
  static constexpr std::size_t kBudget = 64 * 1024;

  // Moves a holder's charge from `old_size` to `new_size` bytes; error 14 when it would not fit.
  void recharge(std::size_t old_size, std::size_t new_size) {
    std::size_t next = in_use_ - old_size + new_size;
    if (next > budget_) fail();
    in_use_ = next;
  }
  void take(std::size_t size) { recharge(0, size); }
  void give(std::size_t size) { in_use_ -= size; }

  std::size_t in_use() const { return in_use_; }
  // Less room, as when memory is short; the budget never grows past 64 KB.
  void set_budget(std::size_t budget) { budget_ = budget < kBudget ? budget : kBudget; }

 private:
  [[noreturn]] static void fail();
  std::size_t in_use_ = 0;
  std::size_t budget_ = kBudget;
};

TextSpace& text_space();

}  // namespace vornak
