#!/usr/bin/env bash
# The built program's listing of the bundled sample equals examples/VORNAK.LST.golden.
#   golden_listing_test.sh BINARY SOURCE_DIR
set -euo pipefail
binary=$1 source=$2
. "$source/tests/package/listing_check.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/vornak-golden-XXXXXX")
trap 'rm -rf "$work"' EXIT
convert_sample "$binary" "$source" "$work"
same_listing "$work/VORNAK.LST" "$source/examples/VORNAK.LST.golden"
echo "the sample's listing matches examples/VORNAK.LST.golden"
