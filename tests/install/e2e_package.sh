#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` of the build makes a .deb that holds the
# programs, the desktop entries, the icons, the AppStream file and the shipped
# data, and whose Depends (from dpkg-shlibdeps) names the Qt and SQLite
# libraries.
#
# usage: e2e_package.sh <build folder> <1 when JotwellConvert is built>
set -u
BUILD=$(readlink -f "$1")
WITH_CONVERT=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (apt-get install dpkg-dev)" >&2
        exit 1
    fi
done
OUT=$(mktemp -d /tmp/jotwell-package.XXXXXX)
trap 'rm -rf "$OUT"' EXIT
FAILED=0
fail() {
    echo "FAIL: $*" >&2
    FAILED=1
}

if ! cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$OUT" >"$OUT/cpack.txt" 2>&1; then
    cat "$OUT/cpack.txt" >&2
    exit 1
fi
debs=("$OUT"/jotwell_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { fail "no single jotwell_*.deb: ${debs[*]}"; exit 1; }
DEB=${debs[0]}
echo "package: $(basename "$DEB")"

files=$(dpkg-deb -c "$DEB" | awk '{print $6}')
expected=(./usr/bin/Jotwell ./usr/share/applications/example.jotwell.Jotwell.desktop
    ./usr/share/metainfo/example.jotwell.Jotwell.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/jotwell.svg
    ./usr/share/jotwell/Default.jdb ./usr/share/jotwell/ReleaseNotes.html
    ./usr/share/doc/jotwell/copyright)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/jotwell.png")
done
if [ "$WITH_CONVERT" = 1 ]; then
    expected+=(./usr/bin/JotwellConvert ./usr/share/applications/example.jotwell.JotwellConvert.desktop)
fi
for f in "${expected[@]}"; do
    grep -qxF -- "$f" <<<"$files" || fail "not in the package: $f"
done

[ "$(dpkg-deb -f "$DEB" Package)" = jotwell ] || fail "package name: $(dpkg-deb -f "$DEB" Package)"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 libsqlite3-0; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends does not name $lib"
done
[ $FAILED = 0 ] && echo "ok: the package holds what it should and depends on Qt and SQLite"
exit $FAILED
