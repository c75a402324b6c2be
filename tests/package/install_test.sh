#!/usr/bin/env bash
# `make install` and `make uninstall` (scripts/install-tree) into scratch prefixes: the install
# honours DESTDIR and PREFIX, and the uninstall, run without any build (as after make clean or
# in a fresh clone), removes exactly what the install put there and the directories it created,
# leaving a decoy of the same name outside DESTDIR and a directory that was already there.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tree=$source/scripts/install-tree

work=$(mktemp -d "${TMPDIR:-/tmp}/vornak-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check DESCRIPTION COMMAND...: reports a failed check and goes on with the rest
  local what=$1
  shift
  "$@" || { echo "FAIL: $what" >&2; fail=1; }
}
# The files and directories under a directory, one a line, relative to it.
contents() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort); }

prefix=$work/prefix dest=$work/dest
mkdir -p "$prefix/bin" "$dest$prefix/share/other"
echo "not ours" >"$prefix/bin/vornak-convert"
echo "not ours either" >"$dest$prefix/share/other/file"

DESTDIR=$dest PREFIX=$prefix "$tree" install "$build" >"$work/install.log"
for file in bin/vornak-convert share/man/man1/vornak-convert.1.gz \
  share/doc/vornak-convert/README.md share/doc/vornak-convert/copyright; do
  check "the install put $file under DESTDIR" test -f "$dest$prefix/$file"
done
check "the installed program answers --version" "$dest$prefix/bin/vornak-convert" --version

(cd "$work" && DESTDIR=$dest PREFIX=$prefix "$tree" uninstall >"$work/uninstall.log")
check "the decoy outside DESTDIR is left as it was" \
  test "$(cat "$prefix/bin/vornak-convert")" = "not ours"
check "only what was there before the install is left under DESTDIR: $(contents "$dest$prefix")" \
  test "$(contents "$dest$prefix")" = "$(printf 'share\nshare/other\nshare/other/file')"

# A PREFIX install without DESTDIR, twice over: the uninstall leaves the prefix empty.
plain=$work/plain
PREFIX=$plain "$tree" install "$build" >/dev/null
PREFIX=$plain "$tree" install "$build" >/dev/null
(cd "$work" && PREFIX=$plain "$tree" uninstall >/dev/null)
check "a PREFIX install's uninstall leaves nothing: $(contents "$plain")" \
  test -z "$(contents "$plain")"

# With nothing installed there, the uninstall says so and touches nothing.
check "an uninstall of nothing succeeds" \
  bash -c 'cd "$1" && PREFIX="$2" "$3" uninstall 2>"$1/nothing.err"' _ "$work" "$prefix" "$tree"
check "an uninstall of nothing says so" grep -q "nothing to uninstall" "$work/nothing.err"
check "an uninstall of nothing leaves the prefix as it was" \
  test "$(cat "$prefix/bin/vornak-convert")" = "not ours"

[ "$fail" = 0 ] && echo "install and uninstall touch exactly the install's own files and directories"
exit "$fail"
