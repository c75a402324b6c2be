#!/usr/bin/env bash
# Builds the fuzz target in build/fuzz and runs it on the corpus in fuzz/corpus.
#   fuzz/run.sh fuzz [SECONDS]   fuzz for SECONDS (600 by default), libFuzzer's output on screen
#   fuzz/run.sh smoke            replay the corpus and fuzz, 55 seconds in all; everything goes to
#                                build/fuzz/smoke.log and one line tells the verdict. Skips (and
#                                succeeds, with a line saying so) where libFuzzer is missing
# JOBS sets the build's parallelism. Inputs that libFuzzer finds go to build/fuzz/corpus, never
# into fuzz/corpus; a crashing input is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-fuzz}
seconds=${2:-600}
[ "$mode" = smoke ] && seconds=55
jobs=${JOBS:-$(nproc)}
build=build/fuzz
fuzzer=$build/fuzz/vornak_conversion_fuzzer
log=$build/smoke.log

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

mkdir -p "$build/corpus" "$build/artifacts"
generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  ninja=$(command -v ninja || true)
  if [ -x "$ninja" ]; then generator=(-G Ninja); else generator=(-G "Unix Makefiles"); fi
fi
build_fuzzer() {
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
    -DVORNAK_FUZZ=ON -DVORNAK_TESTS=OFF -DVORNAK_SANITIZE=ON &&
    cmake --build "$build" -j "$jobs" --target vornak_conversion_fuzzer
}
run_fuzzer() {
  "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
    -dict=fuzz/index.dict -artifact_prefix="$build/artifacts/" "$build/corpus" fuzz/corpus
}

if [ "$mode" = smoke ]; then
  if ! build_fuzzer >"$log" 2>&1; then
    echo "fuzz-smoke: FAILED, the fuzz target does not build (see $log)"
    exit 1
  fi
  status=0
  run_fuzzer >>"$log" 2>&1 || status=$?
  runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log" | tail -n 1)
  if [ "$status" = 0 ]; then
    echo "fuzz-smoke: ${runs:-?} inputs in $seconds s, no crash (log: $log)"
    exit 0
  fi
  artifact=$(sed -nE 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -n 1)
  echo "fuzz-smoke: FAILED after ${runs:-?} inputs, status $status;" \
    "input kept in ${artifact:-$build/artifacts/} (log: $log)"
  exit 1
fi

build_fuzzer >/dev/null
echo "$mode: replaying the corpus and fuzzing for $seconds s"
run_fuzzer

# Keep the grown corpus small: only the inputs that add coverage stay.
rm -rf "$build/corpus.merged" && mkdir "$build/corpus.merged"
"$fuzzer" -merge=1 -max_len=65536 -timeout=10 "$build/corpus.merged" "$build/corpus" 2>&1 |
  grep -E '^MERGE-OUTER: [0-9]+ new files'
rm -rf "$build/corpus" && mv "$build/corpus.merged" "$build/corpus"
