#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end run of the real Jotwell with the search window: a word typed into
# a new topic is found with Ctrl+Shift+F, and Enter opens the topic with the
# word selected (Escape leaves the selection in the text, and what is typed
# then replaces it, which the database shows after Quit). The index is a file
# of its own in the cache folder.
#
# usage: e2e_search.sh <Jotwell executable> <e2e_dbtool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin search-e2e

expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

start_tray

e2e_fresh type-search-open
DB="$EXE/Jotwell.jdb"
# The session opens "Fresh", which is not in the file yet: a new topic.
"$DBTOOL" make "$DB" 'session=Fresh\r\nFresh\r\n%\r\n' || fail "cannot make the database"
"$DBTOOL" put "$DB" "" Home "home text" || fail "dbtool put"
"$DBTOOL" put "$DB" Work Plan "the plan, without that word" || fail "dbtool put"
"$EXE/Jotwell" >>"$T/stdout.txt" 2>&1 &
JPID=$!
PIDS+=("$JPID")
wait_for 20 log_has "Restoring sessing" || fail "Jotwell did not start: $(head -c 500 "$T/stdout.txt")"

focus_window "Fresh"
xdotool key ctrl+End
xdotool type --delay 20 "Notes about the quokka today"
xdotool key ctrl+shift+f
wait_for 10 window_exists "Search" || fail "Ctrl+Shift+F showed no search window"
focus_window "Search"
xdotool type --delay 30 "quokka"
sleep 1
xdotool key Return
wait_for 10 has_focus "$(window_named "Fresh")" || fail "Enter did not bring the topic forward"
pass "Ctrl+Shift+F finds the word just typed, Enter opens its topic"

# The find bar holds the focus; Escape gives the text its focus back with the
# match still selected, and typing replaces it.
sleep 0.5
xdotool key Escape
xdotool type --delay 20 "wombat"
quit_from_tray
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
expect_eq "$("$DBTOOL" text "$DB" "" Fresh)" "Notes about the wombat today" "the topic's text"
expect_eq "$("$DBTOOL" text "$DB" Work Plan)" "the plan, without that word" "another topic"
ls "$HOME/.cache/jotwell/"Jotwell-*.search >/dev/null 2>&1 || fail "no index in the cache folder"
pass "the match was selected: what was typed replaced it"

if [ $FAILED -ne 0 ]; then
    echo "end-to-end runs FAILED"
    exit 1
fi
echo "all end-to-end runs passed"
