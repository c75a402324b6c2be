# Shared by the package tests: runs a vornak-convert binary on the bundled sample in a directory of
# its own and compares its listing with the golden one. The title line carries the day of the run,
# so its date is masked on both sides; every other byte must match.

# same_listing ACTUAL GOLDEN: prints the first difference and fails when they differ.
same_listing() {
  local mask='1s/[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]/MM-DD-YYYY/'
  if ! cmp -s <(sed -e "$mask" "$1") <(sed -e "$mask" "$2"); then
    echo "FAIL: $1 differs from $2 (date of the title aside):" >&2
    diff <(sed -e "$mask" "$2") <(sed -e "$mask" "$1") | head -n 20 >&2
    return 1
  fi
}

# convert_sample BINARY SOURCE_DIR WORK_DIR: leaves WORK_DIR/VORNAK.LST; fails unless status 0.
convert_sample() {
  local binary=$1 source=$2 work=$3 status=0
  mkdir -p "$work"
  cp "$source/examples/VORNAK.IDX" "$work/"
  (cd "$work" && exec "$binary" </dev/null >screen.out 2>screen.err) || status=$?
  if [ "$status" != 0 ]; then
    echo "FAIL: $binary ended with status $status on the sample; its screen:" >&2
    cat "$work/screen.out" "$work/screen.err" >&2
    return 1
  fi
}
