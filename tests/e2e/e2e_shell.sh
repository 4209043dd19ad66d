#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell: a copy of the executable in a temporary
# folder, a temporary home, runtime and data folders, a private X server, and
# trayer for a system tray. Each scenario checks the files afterwards: the
# settings file, the log lines in order, the database's meta values.
#
# usage: e2e_shell.sh <Jotwell executable> <e2e_dbtool executable>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
DBTOOL=$(readlink -f "$2")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin e2e

fresh() { e2e_fresh "$1"; }

start_jotwell() {
    "$EXE/Jotwell" >"$T/stdout.txt" 2>&1 &
    JPID=$!
    PIDS+=("$JPID")
}

# The log's messages (what follows "]>"), CR removed; without the lines of
# the backup made at the end of a run that changed the notes (e2e_backups.sh
# looks at those).
log_messages() {
    sed -e 's/\r$//' -e 's/^\[[^]]*\]>//' -e '/^Backup to .*\.\.\.$/d' \
        -e '/^Backup finished: /d' "$LOG"
}

# expect_log <line>...: the log holds exactly these messages, in this order.
# "@SERIAL" stands for the volume serial line (8 hex digits, or empty).
expect_log() {
    local expected actual i=0 line
    mapfile -t actual < <(log_messages)
    for expected in "$@"; do
        line=${actual[$i]-<none>}
        if [ "$expected" = "@SERIAL" ]; then
            [[ "$line" =~ ^([0-9A-F]{8})?$ ]] || fail "log line $((i + 1)): '$line' is no volume serial"
        elif [ "$line" != "$expected" ]; then
            fail "log line $((i + 1)): expected '$expected', got '$line'"
        fi
        i=$((i + 1))
    done
    [ ${#actual[@]} -eq $i ] || fail "log has ${#actual[@]} lines, expected $i"
    grep -q -v $'\r$' "$LOG" && fail "log lines must end with CR LF"
    grep -q -v '^\[[^]]*\]>' "$LOG" && fail "a log line lacks the [time]> prefix"
    return 0
}

# expect_settings <file> <line>...: the settings file holds exactly these lines (CR LF).
expect_settings() {
    local file=$1
    shift
    [ -f "$file" ] || { fail "no settings file $file"; return; }
    local want
    want=$(printf '%s\r\n' "$@")
    [ "$(cat "$file")" = "$want" ] || fail "settings file $file: got $(cat -A "$file" | tr '\n' ' ')"
}

expect_meta() {
    local got
    got=$("$DBTOOL" meta "$1" "$2")
    [ "$got" = "$3" ] || fail "meta value $2 of $1: expected '$3', got '$got'"
}

expect_status() {
    [ "$1" = "$2" ] || fail "exit status $1, expected $2 (stdout/stderr: $(head -c 500 "$T/stdout.txt"))"
}

START_LINES=("========= Jotwell starting up =========")
# The topic list is made once the store is open: its items and stored selection.
LIST_LINES=("ListOptions Default" "CheckOptions ")
# The properties of a run that never showed the topic list.
LIST_PROPERTIES=$'list.visible=False\r\nlist.l=0\r\nlist.t=0\r\nlist.w=155\r\nlist.h=337\r\nlist.namespaces.all=False\r'
started_up() { log_has "Restoring sessing" && sleep 0.3; }

SHUTDOWN=("Jotwell shutting down" "Close open windows" "Commit finished" "Session End")
END_SESSION="Got EM_ENDSESSION message, quitting"

# ---------------------------------------------------------------------------
# 1. First start: no database anywhere. First Launch asks; the test answers it
#    with a new file name typed into the file dialog; quit from the tray menu.
fresh first-launch
start_tray
start_jotwell
if wait_for 15 window_exists "Jotwell 3.0 First Launch"; then
    w=$(window_named "Jotwell 3.0 First Launch")
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key Return # "Select..." is the default button
    if wait_for 10 window_exists "Select Jotwell Database"; then
        f=$(window_named "Select Jotwell Database")
        xdotool windowfocus --sync "$f" 2>/dev/null
        sleep 0.3
        xdotool key ctrl+a
        xdotool type --delay 5 "$DOCS/mynotes"
        xdotool key Return
    else
        fail "the file dialog did not open"
    fi
else
    fail "the First Launch dialog did not open"
fi
if wait_for 15 started_up; then
    quit_from_tray
    wait_exit "$JPID" 15
    expect_status $? 0
    expect_log "${START_LINES[@]}" "Database value needs to be set" \
        "    Setting database to $DOCS/mynotes" @SERIAL \
        "Attempting to open NotesStore at $DOCS/mynotes" "${LIST_LINES[@]}" "Restoring sessing" "${SHUTDOWN[@]}"
    expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes" \
        "database=$DOCS/mynotes"
    expect_meta "$DOCS/mynotes" properties "$LIST_PROPERTIES"
    expect_meta "$DOCS/mynotes" session ""
    [ "$("$DBTOOL" tables "$DOCS/mynotes" | tr '\n' ' ')" = "meta_value namespace tag tag_link topic 1 " ] ||
        fail "the new database lacks the schema"
    pass "First Launch answered, database made, quit from the tray"
else
    fail "start-up did not finish: $(cat "$LOG" 2>/dev/null)"
    kill "$JPID" 2>/dev/null
fi
stop_tray

# ---------------------------------------------------------------------------
# 1b. First Launch quit: the program ends, the settings file is still written.
fresh first-launch-quit
start_jotwell
if wait_for 15 window_exists "Jotwell 3.0 First Launch"; then
    xdotool windowfocus --sync "$(window_named "Jotwell 3.0 First Launch")" 2>/dev/null
    xdotool key Escape
    wait_exit "$JPID" 10
    expect_status $? 0
    expect_log "${START_LINES[@]}" "Database value needs to be set" "    User canceled select dialog"
    expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes"
    pass "First Launch quit ends the program"
else
    fail "the First Launch dialog did not open"
fi

# SIGTERM while First Launch asks: the dialog closes, the same clean end.
fresh first-launch-sigterm
start_jotwell
if wait_for 15 window_exists "Jotwell 3.0 First Launch"; then
    kill -TERM "$JPID"
    wait_exit "$JPID" 10
    expect_status $? 0
    expect_log "${START_LINES[@]}" "Database value needs to be set" "$END_SESSION" \
        "    User canceled select dialog"
    expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes"
    pass "SIGTERM during First Launch ends the program cleanly"
else
    fail "the First Launch dialog did not open"
fi

# ---------------------------------------------------------------------------
# 2. A database beside the executable wins; the settings key is left as it is.
fresh beside-exe
"$DBTOOL" make "$EXE/Jotwell.jdb" "properties=list.visible=False\\r\\n" || fail "dbtool make"
printf 'database=%s\r\nOpenTopic=window\r\n' "$T/elsewhere.jdb" >"$EXE/Jotwell3.ini"
start_jotwell
if wait_for 15 started_up; then
    kill -TERM "$JPID"
    wait_exit "$JPID" 15
    expect_status $? 0
    expect_log "${START_LINES[@]}" @SERIAL "Attempting to open NotesStore at $EXE/Jotwell.jdb" \
        "${LIST_LINES[@]}" "Restoring sessing" "$END_SESSION" "${SHUTDOWN[@]}"
    expect_settings "$EXE/Jotwell3.ini" "database=$T/elsewhere.jdb" "OpenTopic=window" \
        "NamespaceWindows=yes"
    [ -e "$T/elsewhere.jdb" ] && fail "the settings key's file was made"
    expect_meta "$EXE/Jotwell.jdb" properties "$LIST_PROPERTIES"
    pass "database beside the executable, SIGTERM"
else
    fail "start-up did not finish"
fi

# ---------------------------------------------------------------------------
# 3. The settings key names a missing file, Default.jdb is beside us: copied.
fresh default-copy
"$DBTOOL" make "$EXE/Default.jdb" "marker=from Default.jdb" || fail "dbtool make"
printf 'database=%s\r\n' "$T/data/notes.jdb" >"$DOCS/Jotwell3.ini"
mkdir -p "$T/data"
start_jotwell
if wait_for 15 started_up; then
    kill -INT "$JPID"
    wait_exit "$JPID" 15
    expect_status $? 0
    expect_log "${START_LINES[@]}" @SERIAL "Attempting to open NotesStore at $T/data/notes.jdb" \
        "Database does not exist, copying Default.jdb to the new database file." \
        "${LIST_LINES[@]}" "Restoring sessing" "$END_SESSION" "${SHUTDOWN[@]}"
    expect_meta "$T/data/notes.jdb" marker "from Default.jdb"
    expect_meta "$EXE/Default.jdb" properties "<missing>"
    expect_settings "$DOCS/Jotwell3.ini" "database=$T/data/notes.jdb" "OpenTopic=tab" \
        "NamespaceWindows=yes"
    pass "Default.jdb copied to the missing database, SIGINT"
else
    fail "start-up did not finish"
fi
# Second run on the same files: the existing database is not overwritten.
"$DBTOOL" make "$T/data/notes.jdb" "marker=mine" || fail "dbtool make"
rm -f "$LOG"
start_jotwell
if wait_for 15 started_up; then
    kill -HUP "$JPID"
    wait_exit "$JPID" 15
    expect_status $? 0
    log_has "Database does not exist, copying Default.jdb to the new database file." &&
        fail "copied over an existing database"
    expect_meta "$T/data/notes.jdb" marker "mine"
    pass "an existing database is never overwritten, SIGHUP"
else
    fail "start-up did not finish"
fi

# ---------------------------------------------------------------------------
# 4. The settings key names a missing file, no Default.jdb: a new database.
fresh new-database
printf 'database=%s\r\n' "$T/fresh.jdb" >"$DOCS/Jotwell3.ini"
start_jotwell
if wait_for 15 started_up; then
    kill -TERM "$JPID"
    wait_exit "$JPID" 15
    expect_status $? 0
    log_has "Database does not exist, copying Default.jdb to the new database file." &&
        fail "copy logged without Default.jdb"
    [ "$("$DBTOOL" tables "$T/fresh.jdb" | tr '\n' ' ')" = "meta_value namespace tag tag_link topic 1 " ] ||
        fail "the new database lacks the schema"
    expect_meta "$T/fresh.jdb" properties "$LIST_PROPERTIES"
    pass "new empty database with the schema"
else
    fail "start-up did not finish"
fi

# ---------------------------------------------------------------------------
# 5. A start-up step fails (database in a missing folder): the error box, then
#    a clean end with the settings file written.
fresh startup-error
printf 'database=%s\r\n' "$T/no-such-folder/x.jdb" >"$DOCS/Jotwell3.ini"
start_jotwell
if wait_for 15 window_exists "Jotwell"; then
    xdotool windowfocus --sync "$(window_named "Jotwell")" 2>/dev/null
    xdotool key Return
    wait_exit "$JPID" 10
    expect_status $? 1
    expect_log "${START_LINES[@]}" @SERIAL "Attempting to open NotesStore at $T/no-such-folder/x.jdb"
    expect_settings "$DOCS/Jotwell3.ini" "database=$T/no-such-folder/x.jdb" "OpenTopic=tab" \
        "NamespaceWindows=yes"
    pass "failed start-up: error box, clean end"
else
    fail "no error box: $(cat "$T/stdout.txt")"
    kill "$JPID" 2>/dev/null
fi

# ---------------------------------------------------------------------------
# 6. A second instance, with a tray: the message box; the first runs on.
#    Without a tray: no box, the running instance is asked to come forward.
fresh second-instance
printf 'database=%s\r\n' "$T/notes.jdb" >"$DOCS/Jotwell3.ini"
start_tray
start_jotwell
FIRST=$JPID
if wait_for 15 started_up; then
    start_jotwell
    SECOND=$JPID
    if wait_for 10 window_exists "Information"; then
        xdotool windowfocus --sync "$(window_named "Information")" 2>/dev/null
        xdotool key Return
        wait_exit "$SECOND" 10
        expect_status $? 0
        gone "$FIRST" && fail "the first instance ended"
        pass "second instance with a tray: message box"
    else
        fail "the second instance showed no message box"
        kill "$SECOND" 2>/dev/null
    fi
    # A termination signal while the box is up closes it and ends the second
    # instance the normal way: it writes the settings file (removed here so
    # that the write shows) and exits with 0.
    for sig in TERM INT HUP; do
        start_jotwell
        SECOND=$JPID
        if wait_for 10 window_exists "Information"; then
            rm -f "$DOCS/Jotwell3.ini"
            kill -"$sig" "$SECOND"
            wait_exit "$SECOND" 5
            expect_status $? 0
            expect_settings "$DOCS/Jotwell3.ini" "database=$T/notes.jdb" "OpenTopic=tab" \
                "NamespaceWindows=yes"
            gone "$FIRST" && fail "the first instance ended"
            pass "second instance's box, SIG$sig: a clean end"
        else
            fail "the second instance showed no message box"
            kill "$SECOND" 2>/dev/null
        fi
        wait_for 5 bash -c '! xdotool search --onlyvisible --name "^Information$" | grep -q .' ||
            fail "the box stayed after SIG$sig"
    done
    stop_tray
    sleep 0.5
    start_jotwell
    SECOND=$JPID
    wait_exit "$SECOND" 10
    expect_status $? 0
    window_exists "Information" && fail "a message box without a tray"
    gone "$FIRST" && fail "the first instance ended"
    pass "second instance without a tray: asks the running one, no box"
    kill -TERM "$FIRST"
    wait_exit "$FIRST" 15
    expect_status $? 0
    # The request from the second start opened Home, so shutdown closes its window.
    expect_log "${START_LINES[@]}" @SERIAL "Attempting to open NotesStore at $T/notes.jdb" \
        "${LIST_LINES[@]}" "Restoring sessing" "$END_SESSION" "Jotwell shutting down" "Close open windows" \
        "  Close :Home" "Save note:  Home" "Commit finished" "Session End"
else
    fail "start-up did not finish"
    stop_tray
fi

if [ $FAILED -ne 0 ]; then
    echo "end-to-end runs FAILED"
    exit 1
fi
echo "all end-to-end runs passed"
