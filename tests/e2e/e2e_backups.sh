#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell on a damaged notes file: the box at
# start-up and each of its three ways on, then the session's topics in their
# windows, the files left beside the notes, and the backup made at the end.
# Each run has a copy of the executable with its database beside it, a
# temporary home, a private X server and trayer for a system tray.
#
# usage: e2e_backups.sh <Jotwell executable> <e2e_dbtool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin backups-e2e

# A fresh place whose database $DB holds 200 topics and a session that opens
# Topic 1 and Topic 200, with a page in the middle of the topics damaged; the
# damaged file as it was is kept in $T/damaged.jdb.
fresh() {
    e2e_fresh "$1"
    DB="$EXE/Jotwell.jdb"
    "$DBTOOL" notes "$DB" 200 || fail "cannot make the database"
    [ "${2:-}" = with-backup ] && mkdir -p "$EXE/backups" &&
        cp "$DB" "$EXE/backups/Jotwell 2026-01-02 10.00.00.jdb"
    "$DBTOOL" damage "$DB" topic || fail "cannot damage the database"
    cp "$DB" "$T/damaged.jdb"
}

start_jotwell() {
    "$EXE/Jotwell" >"$T/stdout.txt" 2>&1 &
    JPID=$!
    PIDS+=("$JPID")
}

box_shown() { window_exists "Jotwell"; }
box_gone() { ! window_exists "Jotwell"; }

# Waits for the box about the damaged file and presses a key in it.
answer_damaged_box() {
    if wait_for 20 box_shown && focus_window "Jotwell"; then
        wait_for 10 log_has "Restoring sessing" || fail "no start-up in the log"
        grep -q -F "The notes file is damaged: " "$LOG" || fail "the log lacks what SQLite said"
        xdotool key "$1"
    else
        fail "no box about the damaged file: $(head -c 500 "$T/stdout.txt")"
    fi
}

# The box that says what was done: answered with Return.
answer_done_box() {
    wait_for 10 box_gone || true
    if wait_for 20 box_shown && focus_window "Jotwell"; then
        xdotool key Return
        wait_for 10 box_gone || fail "the box did not close"
    else
        fail "no box told what was done"
    fi
}

topic_text_has() { "$DBTOOL" text "$DB" "" "$1" 2>/dev/null | grep -q -F "$2"; }

quit_and_check() {
    quit_from_tray
    wait_exit "$JPID" 30
    local status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    [ -e "$DB.lock" ] && fail "the lock file was left"
    return 0
}

start_tray

# ---------------------------------------------------------------------------
# 1. No backup: recover what can be read. The session's topics open from the
#    new file, the damaged file is kept as it was, and the end of the run
#    makes the first backup.
fresh recover
start_jotwell
answer_damaged_box Return # "Recover what can be read" is the default without a backup
answer_done_box
wait_for 20 window_exists "Topic 1" || fail "the session's window did not open"
grep -q -E "]>    Recovered 19[0-9] topics, [1-9] lost; the damaged file was kept as $DB.damaged"$'\r' "$LOG" ||
    fail "the log does not say what was recovered"
cmp -s "$DB.damaged" "$T/damaged.jdb" || fail "the damaged file was not kept as it was"
topic_text_has "Topic 200" "Text of topic 200." || fail "Topic 200 is not in the recovered file"
topic_text_has "Topic 1" "Text of topic 1." || fail "Topic 1 is not in the recovered file"
quit_and_check
log_has "Backup to $EXE/backups..." || fail "no backup at the end of the run"
ls "$EXE/backups/Jotwell "*.jdb >/dev/null 2>&1 || fail "no backup file"
pass "recover what can be read"

# ---------------------------------------------------------------------------
# 2. With a backup: open the latest one. The notes become a copy of it; the
#    backup itself and the damaged file stay as they were.
fresh backup with-backup
cp "$EXE/backups/Jotwell 2026-01-02 10.00.00.jdb" "$T/backup.jdb"
start_jotwell
answer_damaged_box Return # "Open the latest backup" is the default
answer_done_box
wait_for 20 window_exists "Topic 1" || fail "the session's window did not open"
log_has "    Opening a copy of the backup $EXE/backups/Jotwell 2026-01-02 10.00.00.jdb" ||
    fail "the log does not name the backup"
cmp -s "$DB.damaged" "$T/damaged.jdb" || fail "the damaged file was not kept as it was"
cmp -s "$EXE/backups/Jotwell 2026-01-02 10.00.00.jdb" "$T/backup.jdb" ||
    fail "the backup itself was changed"
topic_text_has "Topic 100" "Text of topic 100." || fail "the backup's topics are not there"
quit_and_check
pass "open the latest backup"

# ---------------------------------------------------------------------------
# 3. Quit: nothing is touched.
fresh quit
start_jotwell
answer_damaged_box Escape
wait_exit "$JPID" 20
status=$?
[ "$status" = 0 ] || fail "exit status $status after Quit"
cmp -s "$DB" "$T/damaged.jdb" || fail "the damaged file was changed"
[ -e "$DB.damaged" ] && fail "the file was moved aside"
[ -e "$DB.lock" ] && fail "the lock file was left"
pass "quit"

stop_tray
if [ $FAILED -ne 0 ]; then
    echo "end-to-end runs FAILED"
    exit 1
fi
echo "all end-to-end runs passed"
