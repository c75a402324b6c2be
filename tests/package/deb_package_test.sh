#!/usr/bin/env bash
# Builds the .deb and the .tar.gz of this build directory twice with one SOURCE_DATE_EPOCH (the
# same bytes both times) and checks their files, the .deb's dependencies and, for the released
# kind of build, the README's glibc line and lintian's verdict (where lintian is installed); then
# unpacks the .deb into a scratch root with dpkg-deb -x and runs the installed binary on the
# bundled sample: the package holds what a user needs and the program it holds writes the golden
# listing.
#   deb_package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION SANITIZED
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4 sanitized=$5
. "$source/tests/package/listing_check.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/vornak-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
for out in first second; do
  if ! SOURCE_DATE_EPOCH=1766620800 "$cpack" --config "$build/CPackConfig.cmake" \
    -B "$work/$out" >"$work/cpack.log" 2>&1; then
    echo "FAIL: cpack could not build the packages:" >&2
    cat "$work/cpack.log" >&2
    exit 1
  fi
done
deb=$(echo "$work"/first/vornak-convert_"$version"_*.deb)
tgz=$(echo "$work"/first/vornak-convert-"$version"-*.tar.gz)
[ -f "$deb" ] || { echo "FAIL: no vornak-convert_${version}_*.deb in $work/first" >&2; exit 1; }
[ -f "$tgz" ] || { echo "FAIL: no vornak-convert-${version}-*.tar.gz in $work/first" >&2; exit 1; }

fail=0
check() {  # check DESCRIPTION COMMAND...: reports a failed check and goes on with the rest
  local what=$1
  shift
  "$@" || { echo "FAIL: $what" >&2; fail=1; }
}
check "two builds with one SOURCE_DATE_EPOCH give the same .deb" \
  cmp "$deb" "$work/second/${deb##*/}"
check "two builds with one SOURCE_DATE_EPOCH give the same .tar.gz" \
  cmp "$tgz" "$work/second/${tgz##*/}"
check "the package's version is $version" \
  test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "its dependencies were found (a libc6 among them): '$(dpkg-deb -f "$deb" Depends)'" \
  grep -q 'libc6' <<<"$(dpkg-deb -f "$deb" Depends)"
check "no line of its description is wider than 80 columns" \
  test -z "$(dpkg-deb -f "$deb" Description | awk 'length > 80')"

expected_files="usr/bin/vornak-convert
usr/share/doc/vornak-convert/CHANGELOG.md
usr/share/doc/vornak-convert/README.md
usr/share/doc/vornak-convert/changelog.gz
usr/share/doc/vornak-convert/copyright
usr/share/lintian/overrides/vornak-convert
usr/share/man/man1/vornak-convert.1.gz"
deb_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
tgz_files=$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
check "the .deb holds exactly these files:
$expected_files
but holds:
$deb_files" test "$deb_files" = "$expected_files"
check "the .tar.gz holds the same files under bin/ and share/: $tgz_files" \
  test "$tgz_files" = "$(sed 's|^usr/||' <<<"$expected_files")"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/vornak-convert
check "the manual page's footer carries $version" \
  grep -q "vornak-convert $version" <(gzip -dc "$work/root/usr/share/man/man1/vornak-convert.1.gz")
check "the Debian changelog's entry is version $version" \
  grep -q "^vornak-convert ($version) " <(gzip -dc "$doc/changelog.gz")
check "the copyright file carries the licence's text" \
  grep -qF " $(head -n 1 "$source/LICENSE")" "$doc/copyright"
check "the program holds no .comment section" \
  bash -c '! objdump -h "$1" | grep -q "[.]comment"' _ "$work/root/usr/bin/vornak-convert"
# What only the released kind of build shows: its C library needs and lintian's verdict.
if [ "$sanitized" = ON ]; then
  echo "the README's glibc line and lintian: not checked on the sanitizer build's package"
else
  # The .tar.gz's users learn from the README which C library the program needs.
  glibc=$(objdump -T "$work/root/usr/bin/vornak-convert" | grep -o 'GLIBC_[0-9.]*' | sort -Vu |
    tail -n 1 | sed 's/GLIBC_//')
  check "the README says the program needs glibc $glibc or later" \
    grep -q "glibc $glibc or later" "$doc/README.md"
  if ! command -v lintian >/dev/null; then
    echo "lintian: not installed; the package's verdict is not checked"
  else
    verdict=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root' || true)
    check "lintian --pedantic has nothing to say about the .deb, but says:
$verdict" test -z "$verdict"
  fi
fi

convert_sample "$work/root/usr/bin/vornak-convert" "$source" "$work/run"
same_listing "$work/run/VORNAK.LST" "$source/examples/VORNAK.LST.golden" || fail=1
[ "$fail" = 0 ] && echo "the packages are reproducible and complete, and the .deb's program writes the golden listing"
exit "$fail"
