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

. "$(dirname "$0")/../e2e/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin topic-e2e

# A fresh place: $EXE with a copy of the executable and its database $DB.
fresh() {
    e2e_fresh "$1"
    DB="$EXE/Jotwell.jdb"
}

start_jotwell() {
    "$EXE/Jotwell" >>"$T/stdout.txt" 2>&1 &
    JPID=$!
    PIDS+=("$JPID")
    wait_for 20 log_has "Restoring sessing" || fail "Jotwell did not start: $(head -c 500 "$T/stdout.txt")"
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
