#!/usr/bin/env bash
# Builds the .deb of this build directory, unpacks it into a scratch root with dpkg-deb -x, and
# runs the installed binary on the bundled sample: the package holds what a user needs and the
# program it holds writes the golden listing.
#   deb_package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4
. "$source/tests/package/listing_check.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/vornak-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack could not build the .deb:" >&2
  cat "$work/cpack.log" >&2
  exit 1
fi
deb=$(echo "$work"/out/vornak-convert_"$version"_*.deb)
[ -f "$deb" ] || { echo "FAIL: no vornak-convert_${version}_*.deb in $work/out" >&2; exit 1; }

fail=0
check() {  # check DESCRIPTION COMMAND...: reports a failed check and goes on with the rest
  local what=$1
  shift
  "$@" || { echo "FAIL: $what" >&2; fail=1; }
}
check "the package's version is $version" \
  test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "its dependencies were found (a libc6 among them): '$(dpkg-deb -f "$deb" Depends)'" \
  grep -q 'libc6' <<<"$(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/vornak-convert usr/share/man/man1/vornak-convert.1.gz \
  usr/share/doc/vornak-convert/README.md usr/share/doc/vornak-convert/LICENSE \
  usr/share/doc/vornak-convert/CHANGELOG.md; do
  check "the package holds /$file" test -f "$work/root/$file"
done
check "the manual page's footer carries $version" \
  grep -q "vornak-convert $version" <(gzip -dc "$work/root/usr/share/man/man1/vornak-convert.1.gz")

convert_sample "$work/root/usr/bin/vornak-convert" "$source" "$work/run"
same_listing "$work/run/VORNAK.LST" "$source/examples/VORNAK.LST.golden" || fail=1
[ "$fail" = 0 ] && echo "the .deb installs and its program writes the golden listing"
exit "$fail"
