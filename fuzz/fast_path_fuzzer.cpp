// The record loop, with its fast path for the common record, on arbitrary bytes as the index:
// it must leave byte for byte the listing and the error of a plain loop of the field readers and
// the writer. Two conversions in memory and nothing else, so that many inputs go through; the
// whole program with its faults is the conversion_fuzzer's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/driver.h"
#include "environment/channel_set.h"
#include "support/conversion_run.h"

namespace {

using vornak::testing::compares_of_this_machine;
using vornak::testing::convert_in_memory;
using vornak::testing::convert_one_by_one;
using vornak::testing::convert_records_with;
using vornak::testing::Converted;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fast path fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

// The program's record loop, with its fast path for the common record in each form this machine
// has, on small blocks whose edges fall anywhere in the input, must leave what the plain loop
// leaves.
void check_fast_path(std::string_view index) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(index.data());
  const std::size_t input_block = 64 + (index.empty() ? 0 : bytes[0] * 16 % 4033);
  // Most of the listing's blocks hold runs of records, the fast path's case.
  const std::size_t output_block = 512 + (index.size() < 2 ? 0 : bytes[1] * 64 % 16384);
  const Converted plain = convert_in_memory(index, vornak::BlockSizes{}, convert_one_by_one);
  for (const vornak::Compares compares : compares_of_this_machine()) {
    const Converted fast = convert_in_memory(index, vornak::BlockSizes{input_block, output_block},
                                             convert_records_with(compares));
    if (fast.error != plain.error || fast.listing != plain.listing)
      fail("the record loop differs from the plain loop, compares of",
           std::string(compares == vornak::Compares::sixteen_bytes ? "16" : "64") +
               " bytes, blocks " + std::to_string(input_block) + " " +
               std::to_string(output_block));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_fast_path(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
