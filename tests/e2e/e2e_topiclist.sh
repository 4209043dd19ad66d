#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell with the topic list and the Rename / Move
# dialog: Ctrl+T in a topic window shows the list, typing narrows it and a
# double-click opens a topic; F2 renames that topic into a new namespace, and
# after Quit the database holds the same record under its new name.
#
# usage: e2e_topiclist.sh <Jotwell executable> <e2e_dbtool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin topiclist-e2e

expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

start_jotwell() {
    "$EXE/Jotwell" >>"$T/stdout.txt" 2>&1 &
    JPID=$!
    PIDS+=("$JPID")
    wait_for 20 log_has "Restoring sessing" || fail "Jotwell did not start: $(head -c 500 "$T/stdout.txt")"
}

# Double-clicks the first entry of the topic list: the list begins below the
# filter panel (89 pixels) and the filter line (about 21).
double_click_first_entry() {
    local list
    list=$(window_named "Topics")
    eval "$(xdotool getwindowgeometry --shell "$list")"
    xdotool mousemove $((X + 40)) $((Y + 89 + 21 + 8)) click --repeat 2 --delay 80 1
}

start_tray

e2e_fresh list-and-rename
DB="$EXE/Jotwell.jdb"
"$DBTOOL" make "$DB" 'session=Home\r\nHome\r\n%\r\n' || fail "cannot make the database"
"$DBTOOL" put "$DB" "" Home "home text" || fail "dbtool put"
"$DBTOOL" put "$DB" Work Plan "the plan, unchanged" || fail "dbtool put"
"$DBTOOL" put "$DB" Work Other "other text" || fail "dbtool put"
PLAN_ID=$("$DBTOOL" topics "$DB" | grep '|Work|Plan$' | cut -d'|' -f1)
[ -n "$PLAN_ID" ] || fail "no record Work:Plan"
start_jotwell

focus_window "Home"
xdotool key ctrl+t
wait_for 10 window_exists "Topics" || fail "Ctrl+T showed no topic list"
focus_window "Topics"
# Activating the list refreshes it (the second "ListOptions" line after the
# one of its creation); typing narrows it to one entry.
refreshed() { [ "$(grep -c ']>ListOptions ' "$LOG")" -ge 2 ]; }
wait_for 5 refreshed || fail "the list was not refreshed when activated"
xdotool type --delay 30 "plan"
sleep 0.5
double_click_first_entry
wait_for 10 window_exists "Work:Plan" || fail "the double-click opened no topic Work:Plan"
pass "Ctrl+T shows the topic list, a double-click opens a topic"

focus_window "Work:Plan"
xdotool key F2
wait_for 10 window_exists "Rename / Move Note" || fail "F2 showed no Rename / Move dialog"
focus_window "Rename / Move Note"
# The title field has the focus; then the namespace field.
xdotool key ctrl+a
xdotool type --delay 20 "Plan & 100%"
xdotool key Tab ctrl+a
xdotool type --delay 20 "Projects"
xdotool key Return
wait_for 10 window_exists "Projects:Plan & 100%" || fail "the renamed topic did not open"
window_exists "Work:Plan" && fail "the old reference is still shown"
pass "F2 renames the topic into a new namespace"

quit_from_tray
wait_exit "$JPID" 20
expect_eq "$?" 0 "exit status"
expect_eq "$("$DBTOOL" topics "$DB" | grep "^$PLAN_ID|")" "$PLAN_ID|Projects|Plan & 100%" "renamed record"
expect_eq "$("$DBTOOL" topics "$DB" | grep -c '|Work|Plan$')" 0 "records named Work:Plan"
expect_eq "$("$DBTOOL" text "$DB" Projects "Plan & 100%")" "the plan, unchanged" "content"
props=$("$DBTOOL" meta "$DB" properties | tr -d '\r')
grep -qx 'list.visible=True' <<<"$props" || fail "list.visible not True: $props"
grep -qx 'list.namespaces.all=True' <<<"$props" || fail "list.namespaces.all not True: $props"
pass "after Quit: the same record with its new title and namespace and its content"

if [ $FAILED -ne 0 ]; then
    echo "end-to-end runs FAILED"
    exit 1
fi
echo "all end-to-end runs passed"
