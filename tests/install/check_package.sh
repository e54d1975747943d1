#!/usr/bin/env bash
# Builds the Debian package and the .tar.gz in the build folder and checks the package without
# installing it: its files and fields, and the unpacked program run on a fresh HOME (--version,
# --check-content, a short script). In CI (CI=true, as root) it also installs the package with
# apt-get, runs the installed game, checks `dpkg -L` and removes it again.
#   check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset VELOTRIX_CONTENT_DIR VELOTRIX_DATA_DIR XDG_DATA_HOME XDG_STATE_HOME
export ALSOFT_DRIVERS=null
id=com.korvane.velotrix

(cd "$build" && rm -f velotrix_*.deb velotrix-*.tar.gz && cpack -G "DEB;TGZ" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$build"/velotrix_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one .deb in $build: ${debs[*]}"
deb=${debs[0]}
ls "$build"/velotrix-*.tar.gz >/dev/null || fail "no .tar.gz"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# Its fields: version, section, maintainer, and dependencies found from the linked libraries.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description"
for lib in libsdl2 libopenal libtinygltf libc6; do
  grep -q "$lib" <<<"$(field Depends)" || fail "Depends lacks $lib: $(field Depends)"
done

# Its files.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/velotrix ./usr/bin/velotrix-balance ./usr/share/velotrix/content/scenes.json
  ./usr/share/velotrix/content/models/pipit_hatch.glb
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml"
  ./usr/share/man/man6/velotrix.6 ./usr/share/doc/velotrix/README.md ./usr/share/doc/velotrix/LICENSE)
for size in 16 32 48 64 128 256 512; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for f in "${expected[@]}"; do grep -qxF "$f" <<<"$listing" || fail "the package lacks $f"; done

# The unpacked program plays on a fresh HOME: its data folder is created under it.
dpkg-deb -x "$deb" "$work/root"
run_game() { # PROGRAM HOME ARGS...
  local program=$1 home=$2
  shift 2
  mkdir -p "$home"
  HOME=$home timeout 60 "$program" "$@"
}
check_game() { # PROGRAM: the checks an installed or unpacked copy passes
  local program=$1 home=$work/home-$RANDOM out
  out=$(run_game "$program" "$home" --version) || fail "$program --version"
  grep -qE "^velotrix $version( \(commit [0-9a-f]+(-dirty)?\))?$" <<<"$out" || fail "--version said: $out"
  out=$(run_game "$program" "$home" --check-content 2>&1) || fail "--check-content: $out"
  out=$(run_game "$program" "$home" --headless --script "$source/tests/scripts/car_shop.txt" 2>&1) ||
    fail "the script: $out"
  [ -f "$home/.local/share/velotrix/GameData.json" ] || fail "no save file under the fresh HOME: $out"
}
check_game "$work/root/usr/bin/velotrix"
echo "package checks passed: $(basename "$deb")"

# CI only: install it as a player would, run it, and remove it (whatever happens).
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  remove() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velotrix >/dev/null 2>&1 || true; }
  trap 'remove; rm -rf "$work"' EXIT
  cp "$deb" "$work/"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$work/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -5 "$work/apt.log")"
  [ "$(command -v velotrix)" = /usr/bin/velotrix ] || fail "velotrix is not on the PATH"
  check_game velotrix
  installed=$(dpkg -L velotrix)
  for f in "${expected[@]}"; do grep -qxF "${f#.}" <<<"$installed" || fail "dpkg -L lacks ${f#.}"; done
  remove
  [ ! -e /usr/bin/velotrix ] || fail "/usr/bin/velotrix is still there after the removal"
  echo "installed, ran and removed the package"
fi
