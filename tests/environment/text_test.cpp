#include "environment/text.h"

#include <gtest/gtest.h>

#include <string>

#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

TEST(TextTest, CopiesAreIndependentAndChargedToTheTextSpace) {
  reset_error_state();
  std::size_t before = text_space().in_use();
  {
    Text a("DIR ");
    Text b = a;
    a.assign("other bytes, longer than before");
    EXPECT_EQ(b.view(), "DIR ");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(b == Text("DIR "));
    EXPECT_FALSE(b == Text("DIR"));  // a trailing blank makes a difference
    b.reserve(1000);
    EXPECT_EQ(b.view(), "DIR ");  // growing keeps the bytes
    Text moved = std::move(a);
    EXPECT_EQ(moved.view(), "other bytes, longer than before");
    EXPECT_EQ(text_space().in_use(), before + 4 + 31);
  }
  EXPECT_EQ(text_space().in_use(), before);
}

TEST(TextTest, ATextThatDoesNotFitRaises14AndKeepsItsValue) {
  reset_error_state();
  text_space().set_budget(text_space().in_use() + 10);
  Text t("0123456789");
  try {
    t.assign("eleven byte");
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 14);
  }
  EXPECT_EQ(t.view(), "0123456789");
  text_space().set_budget(TextSpace::kBudget);
}

TEST(TextTest, SmallCopiesOfEverySizeAreExact) {
  std::string source;
  // Past 128 bytes too, where the copy is the library's.
  for (int i = 0; i < 140; ++i) source.push_back(static_cast<char>('A' + i % 50));
  for (std::size_t n = 0; n <= source.size(); ++n) {
    std::string target(150, '.');
    copy_bytes(target.data() + 3, source.data(), n);
    EXPECT_EQ(target, std::string(3, '.') + source.substr(0, n) + std::string(147 - n, '.')) << n;
    // In a stretch: the bytes past the count are written over, and those within it are exact,
    // on either side of the stretch's size.
    std::string in_stretch(150 + kCopyStretch, '.');
    copy_in_stretch(in_stretch.data() + 3, source.data(), n);
    EXPECT_EQ(in_stretch.substr(0, 3 + n), std::string(3, '.') + source.substr(0, n)) << n;
  }
}

}  // namespace
}  // namespace vornak
