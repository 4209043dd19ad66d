#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell with topic windows: a copy of the
# executable with its database beside it, a temporary home, a private X server
# and trayer for a system tray. Text is typed and words are double-clicked in
# the real window with xdotool; the database is checked after each run, and
# where windows open is read from the X server.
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

# Starts Jotwell and waits for its session; the log of an earlier run in the
# same place is kept as Jotwell.log.old.
start_jotwell() {
    [ -f "$LOG" ] && mv "$LOG" "$LOG.old"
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
pass "text, link, new topic, windows and tabs survive a quit"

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
pass "everything survives SIGTERM"

# 3. SIGKILL loses what came after the last checkpoint (here: the shutdown of the
#    previous run) and nothing before it.
SCENARIO=sigkill
start_jotwell
focus_window "Ideas"
xdotool type --delay 5 " and more"
sleep 0.3
kill_hard "$JPID"
check_saved "terminated"
pass "the state of the last checkpoint is intact"

# The X window of a topic window (any of the window's names).
topic_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
is_window() { [ "$(topic_window "$1")" = "$2" ]; }
position_of() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X,$Y"
}
on_screen() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ]
}

# 4. A link opens a new window: it takes the keyboard, so what is typed right
#    away lands in the new topic. The new window does not cover the first one.
fresh focus
"$TOOL" make "$DB" "session=$HOME_SESSION" || fail "cannot make the database"
printf 'OpenTopic=window\r\nNamespaceWindows=no\r\n' >"$EXE/Jotwell3.ini"
start_jotwell
if focus_window "Home"; then
    HOMEWIN=$WIN
    type_start
    double_click_editor
    if wait_for 10 window_exists "Ideas"; then
        IDEASWIN=$(window_named "Ideas")
        [ "$IDEASWIN" != "$HOMEWIN" ] || fail "Ideas opened in the Home window, not in a new one"
        wait_for 5 has_focus "$IDEASWIN" || fail "the new window did not get the keyboard"
        xdotool type --delay 5 "typed at once"
        sleep 0.3
        [ "$(position_of "$HOMEWIN")" != "$(position_of "$IDEASWIN")" ] ||
            fail "both windows opened at $(position_of "$HOMEWIN")"
        on_screen "$IDEASWIN" || fail "the new window is not on the screen: $(position_of "$IDEASWIN")"
    else
        fail "double-click opened no window Ideas"
    fi
fi
quit_from_tray
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
expect_eq "$("$TOOL" text "$DB" "" Ideas)" "typed at once" "Ideas text"
"$TOOL" text "$DB" "" Home | grep -q "typed at once" && fail "the typing went into Home"
pass "a link's new window takes the keyboard at once and opens beside the first"

# 5. A word of letters the link rule does not take opens the empty-titled
#    topic as a tab; back on the first tab, the user's typing goes into Home.
fresh empty-title
"$TOOL" make "$DB" "session=$HOME_SESSION" || fail "cannot make the database"
"$TOOL" put "$DB" "" Home "Hello$(printf '\\nПривет%.0s' $(seq 18))" 0 0 0 0 ||
    fail "cannot store Home"
start_jotwell
if focus_window "Home"; then
    HOMEWIN=$WIN
    double_click_editor
    wait_for 10 bash -c '! xdotool search --onlyvisible --name "^Home\$" | grep -q .' ||
        fail "the double-click opened no other topic"
    # Back to the Home tab, the first along the window's bottom edge.
    eval "$(xdotool getwindowgeometry --shell "$HOMEWIN")"
    xdotool mousemove $((X + 20)) $((Y + HEIGHT - 8)) click 1
    wait_for 5 is_window "Home" "$HOMEWIN" || fail "the Home tab did not come back"
    # Into the text, as a user does, and on at its end.
    xdotool mousemove $((X + 300)) $((Y + 100)) click 1
    xdotool key ctrl+End
    xdotool type --delay 5 " typed in Home"
    sleep 0.3
fi
quit_from_tray
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
expect_eq "$(topics)" ": :Home " "topics"
"$TOOL" text "$DB" "" Home | tail -n1 | grep -q -x "Привет typed in Home" ||
    fail "Home does not end with the typing: '$("$TOOL" text "$DB" "" Home | tail -n1)'"
expect_eq "$("$TOOL" text "$DB" "" "")" "" "text of the empty-titled topic"
pass "after the empty-titled topic's tab, the first tab edits its own topic"

# 6. A window saved on a screen that is no longer there opens on this one.
fresh off-screen
"$TOOL" make "$DB" "session=$HOME_SESSION" || fail "cannot make the database"
"$TOOL" put "$DB" "" Home "Far away" 3000 2000 500 300 || fail "cannot store Home"
start_jotwell
if wait_for 15 window_exists "Home"; then
    HOMEWIN=$(window_named "Home")
    on_screen "$HOMEWIN" || fail "the window stayed off the screen: $(position_of "$HOMEWIN")"
    expect_eq "$(position_of "$HOMEWIN")" "524,440" "the window's place"
else
    fail "no Home window"
fi
kill -TERM "$JPID"
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
pass "a window saved off the screen opens on it"

exit $FAILED
