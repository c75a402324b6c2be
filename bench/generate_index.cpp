// vornak_generate_index MEGABYTES PATH: writes a made-up index of whole records to PATH, the
// first one to reach MEGABYTES x 10^6 bytes ending it. The same MEGABYTES give the same bytes, and
// a smaller index is the start of a larger one.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "index_generator.h"

int main(int argc, char** argv) {
  unsigned long megabytes = 0;
  if (argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), megabytes).ec != std::errc()) {
    std::fprintf(stderr, "usage: %s MEGABYTES PATH\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }

  const unsigned long long target = megabytes * 1000000ULL;
  constexpr std::size_t kChunk = 1 << 20;
  vornak::bench::IndexGenerator generator;
  std::string chunk;
  chunk.reserve(kChunk + 1024);
  unsigned long long written = 0;
  unsigned long long records = 0;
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
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  std::printf("%llu bytes, %llu records\n", written, records);
  return 0;
}
