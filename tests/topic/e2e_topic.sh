#!/usr/bin/env bash
# End-to-end runs of the real Jotwell with topic windows: a copy of the
# executable with its database beside it, a temporary home, a private X server
# and trayer for a system tray. Text is typed and words are double-clicked in
# the real window with xdotool; the database is checked after each run.
#
# usage: e2e_topic.sh <Jotwell executable> <e2e_topictool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
TOOL=$(readlink -f "$2")

if [ -z "${JOTWELL_E2E_INNER:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed (apt-get install xvfb xauth); no end-to-end runs."
        exit 77
    fi
    for tool in xdotool trayer xauth; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "FAIL: $tool is missing (apt-get install xdotool trayer xauth)" >&2
            exit 1
        fi
    done
    export JOTWELL_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
unset QT_LOGGING_RULES SESSION_MANAGER
ROOT=$(mktemp -d /tmp/jotwell-topic-e2e.XXXXXX)
PIDS=()
FAILED=0
SCENARIO=""

cleanup() {
    local p
    for p in "${PIDS[@]}"; do
        kill "$p" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$SCENARIO]: $*" >&2
    FAILED=1
}

wait_for() {
    local limit=$(($1 * 10)) i=0
    shift
    while ! "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -ge $limit ] && return 1
        sleep 0.1
    done
    return 0
}

gone() { ! kill -0 "$1" 2>/dev/null; }
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
window_exists() { [ -n "$(window_named "$1")" ]; }
log_has() { grep -q -F -- "]>$1"$'\r' "$EXE/Jotwell.log" 2>/dev/null; }

# A fresh place: $EXE with a copy of the executable and its database $DB.
fresh() {
    SCENARIO=$1
    T="$ROOT/$1"
    EXE="$T/exe"
    DB="$EXE/Jotwell.jdb"
    mkdir -p "$EXE" "$T/home/Documents" "$T/run"
    chmod 700 "$T/run"
    cp "$JOTWELL_BUILT" "$EXE/Jotwell"
    export HOME="$T/home" XDG_RUNTIME_DIR="$T/run" XDG_DATA_HOME="$T/home/.local/share" \
        XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache"
}

start_jotwell() {
    "$EXE/Jotwell" >>"$T/stdout.txt" 2>&1 &
    JPID=$!
    PIDS+=("$JPID")
    wait_for 20 log_has "Restoring sessing" || fail "Jotwell did not start: $(head -c 500 "$T/stdout.txt")"
}

wait_exit() {
    if ! wait_for "$2" gone "$1"; then
        kill -9 "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        return 124
    fi
    wait "$1" 2>/dev/null
}

start_tray() {
    trayer --edge top --align left --widthtype pixel --width 200 --height 24 \
        --SetDockType true --expand false >"$ROOT/trayer.txt" 2>&1 &
    TRAYPID=$!
    PIDS+=("$TRAYPID")
    wait_for 5 bash -c "xdotool search --class trayer | grep -q ." || fail "trayer did not start"
}

# Right-clicks our icon in the tray and chooses "&Quit" by its mnemonic.
quit_from_tray() {
    local tray
    tray=$(xdotool search --class trayer | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$tray")"
    xdotool mousemove $((X + 12)) $((Y + 12)) click 3
    sleep 0.8
    xdotool key q
}

# focus_window <title>: waits for the window and gives it the keyboard focus.
focus_window() {
    wait_for 15 window_exists "$1" || { fail "no window '$1'"; return 1; }
    WIN=$(window_named "$1")
    xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"
    sleep 0.3
}

# Double-clicks inside the editor of the focused window, left of the middle:
# the text is made of lines holding one word, so any line there is that word.
double_click_editor() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    xdotool mousemove $((X + 20)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 80 1
    sleep 0.5
}

expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

topics() { "$TOOL" topics "$DB" | sort | tr '\n' ' '; }

HOME_SESSION='Home\r\nHome\r\n%\r\n'
# "Hello", then "Ideas" on each of the following lines.
type_start() {
    xdotool type Hello
    for _ in $(seq 18); do
        xdotool key Return
        xdotool type Ideas
    done
}

# Types into the Home window and double-clicks "Ideas"; the new topic opens as
# a tab of the same window and gets text of its own.
write_and_link() {
    focus_window "Home" || return
    # Away from the tray panel in the top left corner.
    xdotool windowmove --sync "$WIN" 100 150
    type_start
    double_click_editor
    wait_for 10 window_exists "Ideas" || { fail "double-click opened no topic Ideas"; return; }
    focus_window "Ideas" || return
    xdotool type --delay 5 "$1"
    sleep 0.3
}

# Checks the database after a run that ended by shutting down.
check_saved() {
    expect_eq "$(topics)" ":Home :Ideas " "topics"
    local home
    home=$("$TOOL" text "$DB" "" Home)
    case "$home" in Hello$'\n'Ideas*) ;; *) fail "Home text: '$home'" ;; esac
    [ -n "$("$TOOL" links "$DB" "" Home | grep -x Ideas)" ] || fail "no link formatting on Ideas"
    expect_eq "$("$TOOL" text "$DB" "" Ideas)" "$1" "Ideas text"
    expect_eq "$("$TOOL" meta "$DB" session | tr -d '\r' | tr '\n' ' ')" "Ideas Home Ideas % " "session"
}

# After a restart: the same window with the same tabs, Ideas current.
check_restored() {
    wait_for 15 window_exists "Ideas" || fail "the window did not come back with Ideas current"
    expect_eq "$(xdotool search --onlyvisible --name '^(Home|Ideas)$' | wc -l)" 1 "topic windows"
}

start_tray

# 1. Write, link, quit from the tray; restart and find everything.
fresh quit
"$TOOL" make "$DB" "session=$HOME_SESSION" || fail "cannot make the database"
start_jotwell
write_and_link "from the first run"
quit_from_tray
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
check_saved "from the first run"
start_jotwell
check_restored
expect_eq "$("$TOOL" meta "$DB" properties | tr -d '\r' | grep '^active.window=')" "active.window=Ideas" "active.window"
quit_from_tray
wait_exit "$JPID" 20
check_saved "from the first run"
[ $FAILED -eq 0 ] && echo "ok   [quit] text, link, new topic, windows and tabs survive a quit"

# 2. The same with SIGTERM in place of Quit.
fresh sigterm
"$TOOL" make "$DB" "session=$HOME_SESSION" || fail "cannot make the database"
start_jotwell
write_and_link "terminated"
kill -TERM "$JPID"
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status after SIGTERM"
check_saved "terminated"
start_jotwell
check_restored
kill -TERM "$JPID"
wait_exit "$JPID" 20
[ $FAILED -eq 0 ] && echo "ok   [sigterm] everything survives SIGTERM"

# 3. SIGKILL loses what came after the last checkpoint (here: the shutdown of the
#    previous run) and nothing before it.
SCENARIO=sigkill
start_jotwell
focus_window "Ideas"
xdotool type --delay 5 " and more"
sleep 0.3
kill -KILL "$JPID"
wait "$JPID" 2>/dev/null
check_saved "terminated"
[ $FAILED -eq 0 ] && echo "ok   [sigkill] the state of the last checkpoint is intact"

exit $FAILED
