#!/usr/bin/env bash
# The installed game, as a player gets it: `cmake --install` into a fresh prefix, the prefix moved
# elsewhere (so neither the build folder nor the checkout can be what it plays from), then the
# program run from there; the desktop files checked with their validators; a copy of the checkout
# that plays from the copy; and a program alone, with no content anywhere, that says so.
#   check_install.sh BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail
build=$1 source=$2 id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset VELOTRIX_CONTENT_DIR VELOTRIX_DATA_DIR
export ALSOFT_DRIVERS=null

cmake --install "$build" --prefix "$work/p" >/dev/null
mv "$work/p" "$work/moved"
p=$work/moved

# The program holds no path of the checkout it was built in, and plays from the moved tree.
if grep -qaF "$source/content" "$p/bin/velotrix"; then fail "the program names its build-time content folder"; fi
out=$(timeout 60 "$p/bin/velotrix" --headless --frames 60 --data-dir "$work/data" 2>&1) || fail "run: $out"
grep -qxF "content folder: $p/share/velotrix/content" <<<"$out" || fail "content folder not named: $out"
out=$(timeout 60 "$p/bin/velotrix" --check-content 2>&1) || fail "installed content: $out"
[ -x "$p/bin/velotrix-balance" ] || fail "no velotrix-balance"
for stray in README.md sounds/test_tone_440.wav; do
  [ ! -e "$p/share/velotrix/content/$stray" ] || fail "content/$stray is installed"
done
for f in README.md LICENSE; do [ -s "$p/share/doc/velotrix/$f" ] || fail "no doc/$f"; done

# Desktop entry and metainfo: no error and no warning from their validators.
out=$(desktop-file-validate "$p/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
if grep -qE '^[EW]:' <<<"$out"; then fail "appstreamcli: $out"; fi

# Every icon size is a PNG of that size (width and height from its header).
for size in 16 32 48 64 128 256 512; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no $size px icon"
  header=$(od -An -tx1 -j0 -N24 "$icon" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
    fail "$icon is not $size x $size"
done

# The man page: renders without warnings, names every option of --help and the exit codes.
man=$p/share/man/man6/velotrix.6
warnings=$(groff -man -ww -z "$man" 2>&1) || fail "groff: $warnings"
[ -z "$warnings" ] || fail "groff: $warnings"
text=$(groff -man -Tutf8 "$man" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
for option in $("$p/bin/velotrix" --help | grep -oE '^ +--[a-z-]+' | tr -d ' '); do
  grep -qF -- "$option" <<<"$text" || fail "the man page does not name $option"
done
grep -q "EXIT STATUS" <<<"$text" || fail "the man page has no exit status"

# A checkout copied after its build plays from the copy: the build folder finds the copy's content.
copy=$work/copy
mkdir -p "$copy/build/release"
cp -a "$source/CMakeLists.txt" "$source/content" "$copy/"
cp -a "$build/velotrix" "$build/CMakeCache.txt" "$copy/build/release/"
out=$(timeout 60 "$copy/build/release/velotrix" --headless --frames 10 --data-dir "$work/data" 2>&1) ||
  fail "copied checkout: $out"
grep -qxF "content folder: $copy/content" <<<"$out" || fail "copied checkout's content not used: $out"

# With no content anywhere: exit code 1 and one line that says where it looked and what to do.
mkdir "$work/alone"
cp "$build/velotrix" "$work/alone/"
set +e
out=$(timeout 60 "$work/alone/velotrix" --headless --frames 1 --data-dir "$work/data" 2>&1 >/dev/null)
code=$?
set -e
[ $code -eq 1 ] || fail "no content: exit code $code: $out"
line=$(grep "no content folder found" <<<"$out") || fail "no content: $out"
for part in "$work/share/velotrix/content" "--content DIR" VELOTRIX_CONTENT_DIR; do
  grep -qF -- "$part" <<<"$line" || fail "no content: the line does not name $part: $line"
done
echo "install checks passed"
