#!/usr/bin/env bash
# Builds the two fuzz targets in build/fuzz (the whole conversion with its faults, and the fast
# path against the field readers) and runs them side by side on the corpus in fuzz/corpus.
#   fuzz/run.sh fuzz [SECONDS]   fuzz for SECONDS (600 by default); libFuzzer's output goes to
#                                build/fuzz/TARGET.log, the end of each on screen
#   fuzz/run.sh smoke            replay the corpus and fuzz, 55 seconds in all; everything goes to
#                                build/fuzz/smoke.log and smoke-fast_path.log, and one line tells
#                                the verdict. Skips (and succeeds, with a line saying so) where
#                                libFuzzer is missing
# JOBS sets the build's parallelism. Inputs that libFuzzer finds go to build/fuzz/corpus (the
# fast path's to build/fuzz/corpus-fast_path), never into fuzz/corpus; a crashing input is kept
# in build/fuzz/artifacts/, named after its target.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-fuzz}
seconds=${2:-600}
[ "$mode" = smoke ] && seconds=55
jobs=${JOBS:-$(nproc)}
build=build/fuzz
targets=(conversion fast_path)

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

fuzzer() { echo "$build/fuzz/vornak_$1_fuzzer"; }
corpus() { if [ "$1" = conversion ]; then echo "$build/corpus"; else echo "$build/corpus-$1"; fi; }
log() {
  if [ "$mode" = smoke ]; then
    if [ "$1" = conversion ]; then echo "$build/smoke.log"; else echo "$build/smoke-$1.log"; fi
  else
    echo "$build/$1.log"
  fi
}
for target in "${targets[@]}"; do mkdir -p "$(corpus "$target")"; done
mkdir -p "$build/artifacts"
generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  ninja=$(command -v ninja || true)
  if [ -x "$ninja" ]; then generator=(-G Ninja); else generator=(-G "Unix Makefiles"); fi
fi
build_fuzzers() {
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
    -DVORNAK_FUZZ=ON -DVORNAK_TESTS=OFF -DVORNAK_SANITIZE=ON &&
    cmake --build "$build" -j "$jobs" --target vornak_conversion_fuzzer vornak_fast_path_fuzzer
}
run_fuzzer() {
  "$(fuzzer "$1")" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
    -dict=fuzz/index.dict -artifact_prefix="$build/artifacts/$1-" "$(corpus "$1")" fuzz/corpus
}
# Both targets at once, each into its own log; the status of each in $build/TARGET.status.
run_both() {
  for target in "${targets[@]}"; do
    (
      status=0
      run_fuzzer "$target" >>"$(log "$target")" 2>&1 || status=$?
      echo "$status" >"$build/$target.status"
    ) &
  done
  wait
}

if [ "$mode" = smoke ]; then
  if ! build_fuzzers >"$(log conversion)" 2>&1; then
    echo "fuzz-smoke: FAILED, the fuzz targets do not build (see $(log conversion))"
    exit 1
  fi
  : >"$(log fast_path)"
  run_both
  verdict=0
  counts=()
  for target in "${targets[@]}"; do
    runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$(log "$target")" | tail -n 1)
    counts+=("${runs:-?} ($target)")
    status=$(cat "$build/$target.status")
    if [ "$status" != 0 ]; then
      artifact=$(sed -nE 's/.*Test unit written to (.*)$/\1/p' "$(log "$target")" | tail -n 1)
      echo "fuzz-smoke: FAILED, $target after ${runs:-?} inputs, status $status;" \
        "input kept in ${artifact:-$build/artifacts/} (log: $(log "$target"))"
      verdict=1
    fi
  done
  [ "$verdict" = 0 ] &&
    echo "fuzz-smoke: ${counts[0]} and ${counts[1]} inputs in $seconds s, no crash (logs: $build/smoke*.log)"
  exit "$verdict"
fi

build_fuzzers >/dev/null
echo "$mode: replaying the corpus and fuzzing for $seconds s with each target (logs: $build/*.log)"
for target in "${targets[@]}"; do : >"$(log "$target")"; done
run_both
verdict=0
for target in "${targets[@]}"; do
  echo "== $target"
  tail -n 12 "$(log "$target")"
  [ "$(cat "$build/$target.status")" = 0 ] || verdict=1
done

# Keep the grown corpora small: only the inputs that add coverage stay.
for target in "${targets[@]}"; do
  grown=$(corpus "$target")
  rm -rf "$grown.merged" && mkdir "$grown.merged"
  "$(fuzzer "$target")" -merge=1 -max_len=65536 -timeout=10 "$grown.merged" "$grown" 2>&1 |
    grep -E '^MERGE-OUTER: [0-9]+ new files'
  rm -rf "$grown" && mv "$grown.merged" "$grown"
done
exit "$verdict"
