#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program: `cmake --install` of the build into a temporary
# prefix; the desktop entries and the AppStream file pass the desktop's own
# validators; every file is where desktops and the program look for it; and
# the installed Jotwell, started with an empty home, copies the starter
# database from <prefix>/share/jotwell at its first start, opens the welcome
# Home, and opens the release notes from there.
#
# usage: e2e_install.sh <build folder> <e2e_dbtool executable> <1 when JotwellConvert is built>
set -u

BUILD=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")
WITH_CONVERT=$3

. "$(dirname "$0")/../e2e/e2e_lib.sh"
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (apt-get install desktop-file-utils appstream)" >&2
        exit 1
    fi
done
e2e_enter_x "$@"
e2e_begin install

# ---------------------------------------------------------------------------
SCENARIO=install
PREFIX="$ROOT/prefix"
if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$ROOT/install.txt" 2>&1; then
    fail "cmake --install failed: $(tail -n 5 "$ROOT/install.txt")"
    exit 1
fi
expected=(bin/Jotwell share/applications/example.jotwell.Jotwell.desktop
    share/metainfo/example.jotwell.Jotwell.metainfo.xml
    share/icons/hicolor/scalable/apps/jotwell.svg
    share/jotwell/Default.jdb share/jotwell/ReleaseNotes.html
    share/doc/jotwell/README.md share/doc/jotwell/copyright)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/jotwell.png")
done
if [ "$WITH_CONVERT" = 1 ]; then
    expected+=(bin/JotwellConvert share/applications/example.jotwell.JotwellConvert.desktop)
fi
for f in "${expected[@]}"; do
    [ -s "$PREFIX/$f" ] || fail "not installed: $f"
done
[ -x "$PREFIX/bin/Jotwell" ] || fail "bin/Jotwell is not executable"
for size in 16 22 24 32 48 64 128 256; do
    png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/jotwell.png"
    # The PNG header holds width and height as 32-bit big-endian numbers.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
pass "files in place"

for d in "$PREFIX"/share/applications/*.desktop; do
    out=$(desktop-file-validate "$d" 2>&1) || fail "desktop-file-validate $(basename "$d"): $out"
    [ -z "$out" ] || fail "desktop-file-validate $(basename "$d") warns: $out"
done
out=$(appstreamcli validate --no-net "$PREFIX/share/metainfo/example.jotwell.Jotwell.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
# The whole tree: the metainfo's desktop entry and icon are found as installed.
out=$(appstreamcli validate-tree --no-net "$PREFIX" 2>&1) || fail "appstreamcli validate-tree: $out"
pass "desktop entries and AppStream data validate"

# ---------------------------------------------------------------------------
# The installed Jotwell with an empty home: the First Launch dialog asks, the
# answer is a new file, and the starter database is copied there.
SCENARIO=first-start
T="$ROOT/run"
mkdir -p "$T/home/Documents" "$T/run" "$T/bin"
chmod 700 "$T/run"
export HOME="$T/home" XDG_RUNTIME_DIR="$T/run" XDG_DATA_HOME="$T/home/.local/share" \
    XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache"
DOCS="$T/home/Documents"
# The desktop's "open": a stand-in that notes what it was asked to open.
cat >"$T/bin/xdg-open" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$1" >>"$HOME/opened.txt"
SCRIPT
chmod +x "$T/bin/xdg-open"
export PATH="$T/bin:$PATH"
# The prefix is writable here, so the log is beside the installed executable.
LOG="$PREFIX/bin/Jotwell.log"

start_tray
"$PREFIX/bin/Jotwell" >"$T/stdout.txt" 2>&1 &
JPID=$!
PIDS+=("$JPID")
if wait_for 15 window_exists "Jotwell 3.0 First Launch"; then
    xdotool windowfocus --sync "$(window_named "Jotwell 3.0 First Launch")" 2>/dev/null
    xdotool key Return # "Select..."
    if wait_for 10 window_exists "Select Jotwell Database"; then
        xdotool windowfocus --sync "$(window_named "Select Jotwell Database")" 2>/dev/null
        sleep 0.3
        xdotool key ctrl+a
        xdotool type --delay 5 "$DOCS/Jotwell.jdb"
        xdotool key Return
    else
        fail "the file dialog did not open"
    fi
else
    fail "the First Launch dialog did not open"
fi
if wait_for 15 window_exists "Home"; then
    log_has "Database does not exist, copying Default.jdb to the new database file." ||
        fail "the starter database was not copied: $(tr '\r' ' ' <"$LOG")"
    text=$("$DBTOOL" text "$DOCS/Jotwell.jdb" "" Home)
    case "$text" in
    "Welcome to Jotwell"*) ;;
    *) fail "Home does not welcome: $(head -c 200 <<<"$text")" ;;
    esac
    pass "the starter database is copied and its Home opens"

    # The release notes, from the tray menu: the installed copy opens.
    panel=$(xdotool search --onlyvisible --class trayer | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$panel")"
    before=$(visible_jotwell_windows)
    xdotool mousemove $((X + WIDTH - 12)) $((Y + HEIGHT / 2)) click 3
    wait_for 5 windows_changed "$before" || true
    sleep 0.3
    xdotool key r
    wait_for 10 test -s "$HOME/opened.txt" || fail "nothing was opened"
    opened=$(head -n1 "$HOME/opened.txt" 2>/dev/null)
    [ "$opened" = "file://$PREFIX/share/jotwell/ReleaseNotes.html" ] ||
        fail "the release notes opened as '$opened'"
    pass "the release notes open from <prefix>/share/jotwell"

    quit_from_tray
    wait_exit "$JPID" 15
    status=$?
    [ "$status" = 0 ] || fail "exit status $status: $(head -c 500 "$T/stdout.txt")"
    log_has "Session End" || fail "no clean shutdown"
else
    fail "no Home window: $(tr '\r' ' ' <"$LOG" 2>/dev/null)"
    kill "$JPID" 2>/dev/null
fi
pass "quit"
stop_tray

# ---------------------------------------------------------------------------
# The same again without a system tray: Home comes back from the session, and
# the menu button at the right end of its toolbar holds the tray menu, whose
# Quit ends Jotwell with the whole shutdown.
SCENARIO=no-tray
: >"$LOG"
"$PREFIX/bin/Jotwell" >"$T/stdout.txt" 2>&1 &
JPID=$!
PIDS+=("$JPID")
# open_program_menu: clicks the menu button at the right end of Home's toolbar.
open_program_menu() {
    WIN=$(window_named "Home")
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    before=$(visible_jotwell_windows)
    xdotool mousemove $((X + WIDTH - 14)) $((Y + 13)) click 1
    wait_for 5 windows_changed "$before" || fail "no menu opened under the menu button"
    sleep 0.3
}
home_hidden() { ! window_exists "Home"; }
if wait_for 15 window_exists "Home" && wait_for 10 log_has "Restoring sessing"; then
    sleep 0.5
    # Hide (the fifth item: Home, Topic List, Search, Tag Manager, Hide), then
    # the way back without a tray: starting Jotwell again.
    open_program_menu
    xdotool key Down Down Down Down Down Return
    wait_for 5 home_hidden || fail "Hide left Home on the screen"
    "$PREFIX/bin/Jotwell" >"$T/second.txt" 2>&1
    status=$?
    [ "$status" = 0 ] || fail "the second start ended with $status: $(head -c 300 "$T/second.txt")"
    wait_for 10 window_exists "Home" || fail "starting Jotwell again did not bring Home back"
    pass "after Hide, starting Jotwell again brings Home back"
    sleep 0.5
    open_program_menu
    xdotool key q
    wait_exit "$JPID" 15
    status=$?
    [ "$status" = 0 ] || fail "exit status $status: $(head -c 500 "$T/stdout.txt")"
    log_has "Session End" || fail "no clean shutdown: $(tr '\r' ' ' <"$LOG")"
else
    fail "no Home window without a tray: $(tr '\r' ' ' <"$LOG" 2>/dev/null)"
    kill "$JPID" 2>/dev/null
fi
pass "the menu button's Quit ends Jotwell"
exit $FAILED
