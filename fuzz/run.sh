#!/usr/bin/env bash
# Builds the fuzz target in build/fuzz and runs it on the corpus in fuzz/corpus.
#   fuzz/run.sh fuzz [SECONDS]   fuzz for SECONDS (600 by default)
#   fuzz/run.sh smoke            replay the corpus and fuzz, 55 seconds in all; skips (and
#                                succeeds) where clang or libFuzzer is missing
# Inputs that libFuzzer finds go to build/fuzz/corpus, never into fuzz/corpus; a crashing
# input is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-fuzz}
seconds=${2:-600}
[ "$mode" = smoke ] && seconds=55
build=build/fuzz
fuzzer=$build/fuzz/vornak_conversion_fuzzer

if ! command -v clang++ >/dev/null ||
  ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  if [ "$mode" = smoke ]; then
    echo "fuzz-smoke: skipped, clang++ with libFuzzer (libclang-rt-14-dev) is not installed"
    exit 0
  fi
  echo "fuzz: clang++ with libFuzzer (libclang-rt-14-dev) is not installed" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
  -DVORNAK_FUZZ=ON -DVORNAK_TESTS=OFF -DVORNAK_SANITIZE=ON >/dev/null
cmake --build "$build" --target vornak_conversion_fuzzer

mkdir -p "$build/corpus" "$build/artifacts"
echo "$mode: replaying the corpus and fuzzing for $seconds s"
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -dict=fuzz/index.dict -artifact_prefix="$build/artifacts/" "$build/corpus" fuzz/corpus

# Keep the grown corpus small: only the inputs that add coverage stay.
if [ "$mode" = fuzz ]; then
  rm -rf "$build/corpus.merged" && mkdir "$build/corpus.merged"
  "$fuzzer" -merge=1 -max_len=4096 -timeout=10 "$build/corpus.merged" "$build/corpus" 2>&1 |
    grep -E '^MERGE-OUTER: [0-9]+ new files'
  rm -rf "$build/corpus" && mv "$build/corpus.merged" "$build/corpus"
fi
