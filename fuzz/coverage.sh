#!/usr/bin/env bash
# Line and region coverage of src/ reached by the fuzz corpus: the seeds in fuzz/corpus and what
# fuzzing has added in build/fuzz/corpus. Builds an instrumented copy in build/fuzz/coverage.
#   fuzz/coverage.sh [--seeds-only]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz/coverage
corpora=(fuzz/corpus)
[ "${1:-}" != --seeds-only ] && [ -d build/fuzz/corpus ] && corpora+=(build/fuzz/corpus)
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
cov=$(command -v llvm-cov-14 || command -v llvm-cov)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link" \
  -DVORNAK_FUZZ=ON -DVORNAK_TESTS=OFF -DVORNAK_SANITIZE=OFF >/dev/null
cmake --build "$build" --target vornak_conversion_fuzzer >/dev/null

rm -f "$build"/*.profraw
LLVM_PROFILE_FILE="$build/corpus-%p.profraw" "$build/fuzz/vornak_conversion_fuzzer" -runs=0 \
  "${corpora[@]}" 2>&1 | grep -E 'INFO: +[0-9]+ files found|DONE'
"$profdata" merge -sparse "$build"/*.profraw -o "$build/corpus.profdata"
"$cov" report "$build/fuzz/vornak_conversion_fuzzer" -instr-profile="$build/corpus.profdata" \
  "$PWD/src"
