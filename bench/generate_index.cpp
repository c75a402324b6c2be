// vornak_generate_index [--uncommon] MEGABYTES PATH: writes a made-up index of whole records to
// PATH, the first one to reach MEGABYTES x 10^6 bytes ending it, and prints its size and record
// count. The same MEGABYTES give the same bytes, and a smaller index is the start of a larger one.
// With --uncommon the records are those of uncommon_index_generator.h; without, the common ones
// of index_generator.h.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "index_generator.h"
#include "uncommon_index_generator.h"

namespace {

// Appends records to `chunk` and writes it out a megabyte at a time; returns false on a failed
// write, with errno set.
template <typename Generator>
bool write_index(std::FILE* file, unsigned long long target, Generator& generator,
                 unsigned long long& written, unsigned long long& records) {
  constexpr std::size_t kChunk = 1 << 20;
  std::string chunk;
  chunk.reserve(kChunk + 1024);
  bool ok = true;
  while (ok && written + chunk.size() < target) {
    generator.append_record(chunk);
    ++records;
    if (chunk.size() >= kChunk) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      written += chunk.size();
      chunk.clear();
    }
  }
  ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  written += chunk.size();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool uncommon = argc > 1 && std::string_view(argv[1]) == "--uncommon";
  char** args = argv + (uncommon ? 1 : 0);
  int count = argc - (uncommon ? 1 : 0);
  unsigned long megabytes = 0;
  if (count != 3 ||
      std::from_chars(args[1], args[1] + std::strlen(args[1]), megabytes).ec != std::errc()) {
    std::fprintf(stderr, "usage: %s [--uncommon] MEGABYTES PATH\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(args[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], args[2], std::strerror(errno));
    return 1;
  }

  const unsigned long long target = megabytes * 1000000ULL;
  unsigned long long written = 0;
  unsigned long long records = 0;
  bool ok;
  if (uncommon) {
    vornak::bench::UncommonIndexGenerator generator;
    ok = write_index(file, target, generator, written, records);
  } else {
    vornak::bench::IndexGenerator generator;
    ok = write_index(file, target, generator, written, records);
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], args[2], std::strerror(errno));
    return 1;
  }
  std::printf("%llu bytes, %llu records\n", written, records);
  return 0;
}
