#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell around what protects typed text: the
# recovery journal after a kill, Save, and a final commit that another
# program's read transaction blocks. Each run has a copy of the executable with
# its database beside it, a temporary home, a private X server and trayer for a
# system tray; the database is read afterwards (or beside the running program)
# with e2e_dbtool, never by starting Jotwell.
#
# usage: e2e_recovery.sh <Jotwell executable> <e2e_dbtool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin recovery-e2e

# A fresh place: $EXE with a copy of the executable and its database $DB,
# whose session opens one window with the Home topic.
fresh() {
    e2e_fresh "$1"
    DB="$EXE/Jotwell.jdb"
    RUNS=0
    "$DBTOOL" make "$DB" 'session=Home\r\nHome\r\n%\r\n' || fail "cannot make the database"
}

# Starts Jotwell and waits until its session is restored. Each run gets a log
# of its own (the earlier ones are kept as Jotwell.log.<n>), and its standard
# output and error in $T/stdout.<n> and $T/stderr.<n> ($OUT and $ERR).
start_jotwell() {
    RUNS=$((RUNS + 1))
    [ -f "$LOG" ] && mv "$LOG" "$LOG.$((RUNS - 1))"
    OUT="$T/stdout.$RUNS"
    ERR="$T/stderr.$RUNS"
    "$EXE/Jotwell" >"$OUT" 2>"$ERR" &
    JPID=$!
    PIDS+=("$JPID")
    wait_for 20 log_has "Restoring sessing" || fail "Jotwell did not start: $(head -c 500 "$ERR")"
}

expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

# The committed text of the Home topic (empty when there is none).
home_text() { "$DBTOOL" text "$DB" "" Home 2>/dev/null; }
home_text_is() { [ "$(home_text)" = "$1" ]; }
journal_has_entries() { [ "$("$DBTOOL" entries "$DB-recovery")" -gt 0 ]; }

# Types at the end of the Home topic's text.
type_into_home() {
    focus_window "Home" || return 1
    xdotool key ctrl+End
    xdotool type --delay 10 "$1"
}

# The box that says what was recovered: answered, after the log was checked.
answer_recovered_box() {
    wait_for 15 log_has "  Recovered Home" || fail "the log has no 'Recovered Home' line"
    if focus_window "Jotwell"; then
        xdotool key Return
        wait_for 5 bash -c '! xdotool search --onlyvisible --name "^Jotwell$" | grep -q .' ||
            fail "the recovery box did not close"
    else
        fail "no box told what was recovered"
    fi
}

# A clean quit from the tray: status 0, and neither a journal nor a lock is left.
quit_cleanly() {
    quit_from_tray
    wait_exit "$JPID" 20
    expect_eq "$?" 0 "exit status of Quit"
    [ -e "$DB-recovery" ] && fail "a recovery journal was left after a clean quit"
    [ -e "$DB.lock" ] && fail "the lock file was left after a clean quit"
    return 0
}

# hold_reader: another program keeps a read transaction open on the database
# until release_reader.
hold_reader() {
    touch "$T/hold"
    "$DBTOOL" hold "$DB" "$T/hold" >"$T/hold.txt" 2>&1 &
    HOLDPID=$!
    PIDS+=("$HOLDPID")
    wait_for 10 grep -q holding "$T/hold.txt" || fail "the reader did not start: $(cat "$T/hold.txt")"
}
release_reader() {
    rm -f "$T/hold"
    wait_exit "$HOLDPID" 10
}

start_tray

# ---------------------------------------------------------------------------
# 1. Typing pauses, the journal takes the text; a kill loses nothing of it:
#    the next start puts it back and says so.
fresh journal-kill
start_jotwell
type_into_home "kept by the journal"
# The journal is written two seconds after typing pauses.
sleep 3
wait_for 5 journal_has_entries || fail "no journal entry after typing paused"
kill_hard "$JPID"
home_text_is "kept by the journal" && fail "the text was committed without a save"
start_jotwell
answer_recovered_box
# The window shows the recovered text: typing goes on after it.
type_into_home " and more"
quit_cleanly
expect_eq "$(home_text)" "kept by the journal and more" "Home text after the restart"
pass "typed text survives SIGKILL through the journal; a clean quit leaves no journal, no lock"

# ---------------------------------------------------------------------------
# 2. Save commits: once another connection sees the text, a kill keeps it.
fresh save-kill
start_jotwell
type_into_home "made safe by save"
xdotool key ctrl+s
wait_for 10 home_text_is "made safe by save" || fail "Ctrl+S did not commit the text"
kill_hard "$JPID"
expect_eq "$(home_text)" "made safe by save" "Home text after SIGKILL"
pass "Ctrl+S commits: the text survives SIGKILL right after it"

# ---------------------------------------------------------------------------
# 3. Quit while another program reads the database: the commit cannot finish,
#    Jotwell stays up and says so; "Keep running"; once the reader is gone, Quit
#    commits.
fresh reader-quit
start_jotwell
type_into_home "waits for the reader"
hold_reader
quit_from_tray
if wait_for 20 window_exists "Jotwell"; then
    gone "$JPID" && fail "Jotwell ended although the commit failed"
    focus_window "Jotwell"
    xdotool key Escape # the box's escape button is "Keep running"
    wait_for 5 bash -c "grep -q -F ']>Quit failed; Jotwell keeps running: ' '$LOG'" ||
        fail "the log does not say that Quit failed"
    sleep 0.5
    gone "$JPID" && fail "Jotwell ended after 'Keep running'"
    window_exists "Home" || fail "the Home window closed although nothing was saved"
    home_text_is "waits for the reader" && fail "committed while the reader held the database"
else
    fail "no box after the failed Quit"
fi
release_reader
if gone "$JPID"; then
    fail "Jotwell is not running any more"
else
    quit_cleanly
    expect_eq "$(home_text)" "waits for the reader" "Home text after the second Quit"
fi
pass "Quit blocked by a reader: Jotwell keeps running; after the reader, Quit commits"

# The same with SIGTERM: no box waits for anybody, the status is 2, the error
# goes to standard error, and the next start restores the text.
fresh reader-sigterm
start_jotwell
type_into_home "kept for the next start"
# Once the journal has it, the text is in the window: the signal comes after it.
wait_for 10 journal_has_entries || fail "no journal entry after typing paused"
hold_reader
kill -TERM "$JPID"
wait_exit "$JPID" 30
expect_eq "$?" 2 "exit status after SIGTERM with a failed commit"
grep -q '^Jotwell: .*database is locked' "$ERR" ||
    fail "standard error does not tell the error: '$(head -c 500 "$ERR")'"
grep -q -F ']>Got EM_ENDSESSION message, quitting' "$LOG" || fail "the log lacks the quit line"
release_reader
home_text_is "kept for the next start" && fail "committed while the reader held the database"
start_jotwell
answer_recovered_box
quit_cleanly
expect_eq "$(home_text)" "kept for the next start" "Home text after the restart"
pass "SIGTERM blocked by a reader: status 2, no box, the next start restores the text"

stop_tray
if [ $FAILED -ne 0 ]; then
    echo "recovery end-to-end runs FAILED"
    exit 1
fi
echo "all recovery end-to-end runs passed"
