#!/usr/bin/env bash
# Line, region and branch coverage of src/ reached by the fuzz corpus, through both fuzz targets:
# the seeds in fuzz/corpus and what fuzzing has added in build/fuzz/corpus*. Builds an
# instrumented copy in build/fuzz/coverage.
#   fuzz/coverage.sh [--seeds-only]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz/coverage
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
cov=$(command -v llvm-cov-14 || command -v llvm-cov)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link" \
  -DVORNAK_FUZZ=ON -DVORNAK_TESTS=OFF -DVORNAK_SANITIZE=OFF >/dev/null
cmake --build "$build" --target vornak_conversion_fuzzer vornak_fast_path_fuzzer >/dev/null

rm -f "$build"/*.profraw
for target in conversion fast_path; do
  corpora=(fuzz/corpus)
  grown=build/fuzz/corpus
  [ "$target" = conversion ] || grown=build/fuzz/corpus-$target
  [ "${1:-}" != --seeds-only ] && [ -d "$grown" ] && corpora+=("$grown")
  echo "$target:"
  LLVM_PROFILE_FILE="$build/$target-%p.profraw" "$build/fuzz/vornak_${target}_fuzzer" -runs=0 \
    "${corpora[@]}" 2>&1 | grep -E 'INFO: +[0-9]+ files found|DONE'
done
"$profdata" merge -sparse "$build"/*.profraw -o "$build/corpus.profdata"
"$cov" report "$build/fuzz/vornak_conversion_fuzzer" -object "$build/fuzz/vornak_fast_path_fuzzer" \
  -instr-profile="$build/corpus.profdata" "$PWD/src"
