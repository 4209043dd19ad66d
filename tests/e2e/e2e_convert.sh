#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real JotwellConvert beside the real Jotwell: a
# pre-3.0 folder of three topics converted through the window and through the
# command line; the settings file names the database, Jotwell starts on it and
# shows Home, and the topics are in the database with their positions. Also:
# the command line without a display, its errors, and First Launch's
# "Conversion Tool" button.
#
# usage: e2e_convert.sh <Jotwell> <JotwellConvert> <e2e_dbtool>
set -u

JOTWELL_BUILT=$(readlink -f "$1")
CONVERT_BUILT=$(readlink -f "$2")
DBTOOL=$(readlink -f "$3")

. "$(dirname "$0")/e2e_lib.sh"
e2e_enter_x "$@"
e2e_begin convert

fresh() {
    e2e_fresh "$1"
    cp "$CONVERT_BUILT" "$EXE/JotwellConvert"
    TOOLLOG="$EXE/JotwellConvert.log"
}

# old_folder <dir>: a pre-3.0 installation with three topics; Plan has a
# position file, spelt in another letter case as a folder from Windows may be.
old_folder() {
    mkdir -p "$1/Topics/Pos"
    printf '{\\rtf1\\ansi Welcome home.\\par\r\n}' >"$1/Topics/Home.rtf"
    printf '{\\rtf1\\ansi Ideas to try.\\par\r\n}\r\n' >"$1/Topics/Ideas.rtf"
    printf '{\\rtf1\\ansi The plan.\\par\r\n}\r\n' >"$1/Topics/Plan.RTF"
    printf '[Pos]\r\nl=50\r\nt=60\r\nw=400\r\nh=300\r\n' >"$1/Topics/Pos/plan.ini"
}

# The log lines of converting old_folder <dir> (before what the options add).
conversion_lines() {
    local t="$1/Topics" name
    CONVERSION=("Creating NotesStore" "Transfering topics")
    local id=1
    for name in Home Ideas Plan; do
        CONVERSION+=("  $name" "  $t/$name: $t/$name" "    Loading pos: $t/Pos/$([ $name = Plan ] && echo plan || echo $name).ini"
            "    Saving as TopicID $id")
        id=$((id + 1))
    done
    CONVERSION+=("Creating default session" "Setting default options" "Closing store"
        "Conversion finished")
}

# expect_lines <file> <line>...: the file holds exactly these lines (CR removed).
expect_lines() {
    local file=$1 actual expected i=0
    shift
    mapfile -t actual < <(sed -e 's/\r$//' "$file")
    for expected in "$@"; do
        [ "${actual[$i]-<none>}" = "$expected" ] ||
            fail "$(basename "$file") line $((i + 1)): expected '$expected', got '${actual[$i]-<none>}'"
        i=$((i + 1))
    done
    [ ${#actual[@]} -eq $i ] || fail "$(basename "$file") has ${#actual[@]} lines, expected $i"
}

expect_settings() {
    local want
    want=$(printf '%s\r\n' "${@:2}")
    [ "$(cat "$1" 2>/dev/null)" = "$want" ] || fail "settings file $1: got $(cat -A "$1" 2>&1 | tr '\n' ' ')"
}

# The process running the executable $1 (a path of this run alone), found
# through /proc so that no process tools are needed.
pid_of_exe() {
    local p
    for p in /proc/[0-9]*; do
        if [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ]; then
            echo "${p#/proc/}"
            return 0
        fi
    done
    return 1
}

# The Jotwell the tool started (not our child).
jotwell_pid() { pid_of_exe "$EXE/Jotwell"; }
jotwell_running() { [ -n "$(jotwell_pid)" ]; }

# Jotwell runs on the converted database and shows Home; it is then ended
# the orderly way, and the three topics are checked.
expect_jotwell_on() {
    local db=$1 jpid
    if ! wait_for 15 jotwell_running; then
        fail "Jotwell was not started"
        return
    fi
    jpid=$(jotwell_pid)
    PIDS+=("$jpid")
    wait_for 15 window_exists "Home" || fail "Jotwell shows no Home window"
    wait_for 10 log_has "Attempting to open NotesStore at $db" || fail "Jotwell did not open $db"
    kill -TERM "$jpid"
    wait_for 15 gone "$jpid" || { fail "Jotwell did not end"; kill -9 "$jpid"; }
    # Home's window may have been moved by Jotwell; the other two keep theirs.
    local topics
    topics=$("$DBTOOL" positions "$db" | grep -v '^1 Home ' | tr '\n' '|')
    [ "$topics" = "2 Ideas 0 0 0 0|3 Plan 50 60 400 300|" ] || fail "topics of $db: $topics"
    "$DBTOOL" positions "$db" | grep -q '^1 Home ' || fail "no topic Home in $db"
    [ "$("$DBTOOL" text "$db" "" Plan)" = "The plan." ] || fail "Plan's text: $("$DBTOOL" text "$db" "" Plan)"
}

# ---------------------------------------------------------------------------
# 1. The window with its defaults: the old folder beside the tool, the new
#    database in the documents folder, both options ticked; Alt+C converts.
fresh window
old_folder "$EXE"
"$EXE/JotwellConvert" >"$T/stdout.txt" 2>&1 &
CPID=$!
PIDS+=("$CPID")
if wait_for 15 window_exists "Jotwell Converter"; then
    xdotool windowfocus --sync "$(window_named "Jotwell Converter")" 2>/dev/null
    sleep 0.3
    xdotool key alt+c
    wait_exit "$CPID" 20
    status=$?
    [ "$status" = 0 ] || fail "the tool ended with $status: $(cat "$T/stdout.txt")"
    conversion_lines "$EXE"
    expect_lines "$TOOLLOG" "${CONVERSION[@]}" "Closing tool and starting Jotwell" "END"
    expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes" \
        "database=$DOCS/Jotwell.jdb"
    expect_jotwell_on "$DOCS/Jotwell.jdb"
    expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes" \
        "database=$DOCS/Jotwell.jdb"
    pass "window: converted, database set, Jotwell started on it"
else
    fail "the tool's window did not open: $(cat "$T/stdout.txt")"
fi

# ---------------------------------------------------------------------------
# 2. The same through the command line, the log on standard output.
fresh cli
old_folder "$T/old"
"$EXE/JotwellConvert" --source "$T/old" --target "$DOCS/cli.jdb" >"$T/stdout.txt" 2>"$T/stderr.txt"
status=$?
[ "$status" = 0 ] || fail "exit status $status: $(cat "$T/stderr.txt")"
conversion_lines "$T/old"
expect_lines "$T/stdout.txt" "${CONVERSION[@]}" "Closing tool and starting Jotwell" "END"
expect_lines "$TOOLLOG" "${CONVERSION[@]}" "Closing tool and starting Jotwell" "END"
expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes" "database=$DOCS/cli.jdb"
expect_jotwell_on "$DOCS/cli.jdb"
pass "command line: converted, database set, Jotwell started on it"

# ---------------------------------------------------------------------------
# 3. The command line needs no display; its errors are plain and change nothing.
fresh cli-headless
old_folder "$T/old"
env -u DISPLAY -u QT_QPA_PLATFORM "$EXE/JotwellConvert" --source "$T/old" --target "$T/x.jdb" \
    --no-set-user-db --no-launch >"$T/stdout.txt" 2>"$T/stderr.txt"
status=$?
[ "$status" = 0 ] || fail "exit status $status without a display: $(cat "$T/stderr.txt")"
conversion_lines "$T/old"
expect_lines "$T/stdout.txt" "${CONVERSION[@]}" "Skip setting user's database" "END"
expect_settings "$DOCS/Jotwell3.ini" "OpenTopic=tab" "NamespaceWindows=yes"
jotwell_running && fail "Jotwell was started with --no-launch"

env -u DISPLAY "$EXE/JotwellConvert" --source "$T/nothing" --target "$T/y.jdb" >"$T/stdout.txt" 2>"$T/stderr.txt"
status=$?
[ "$status" = 2 ] || fail "no Topics folder: exit status $status"
expect_lines "$T/stderr.txt" "This is not a valid path for a pre-3.0" \
    "Jotwell installation. Please check the path:" "" "$T/nothing"
[ -e "$T/y.jdb" ] && fail "a database was made for a source without Topics"

env -u DISPLAY "$EXE/JotwellConvert" --source "$T/old" --target "$T/none/y.jdb" >"$T/stdout.txt" 2>"$T/stderr.txt"
[ $? = 2 ] || fail "target in a missing folder: wrong exit status"
expect_lines "$T/stderr.txt" "The file selected for output is in a " \
    "nonexistent folder. Please select a file in a valid folder." "" "$T/none"

env -u DISPLAY "$EXE/JotwellConvert" --help >"$T/stdout.txt" 2>&1
[ $? = 0 ] || fail "--help: wrong exit status"
head -n1 "$T/stdout.txt" | grep -q -F -- "Usage: JotwellConvert --source DIR --target FILE [--no-set-user-db] [--no-launch]" ||
    fail "--help: $(head -n1 "$T/stdout.txt")"

# Jotwell missing beside the tool (and not installed, where the tool would
# find it): converted, but a clear message and status 4.
if [ ! -x "${JOTWELL_INSTALLED:-/nonexistent}" ]; then
    rm "$EXE/Jotwell"
    env -u DISPLAY "$EXE/JotwellConvert" --source "$T/old" --target "$T/z.jdb" --no-set-user-db \
        >"$T/stdout.txt" 2>"$T/stderr.txt"
    status=$?
    [ "$status" = 4 ] || fail "Jotwell missing: exit status $status"
    grep -q -F "Jotwell could not be started: there is no program \"$EXE/Jotwell\"." "$T/stderr.txt" ||
        fail "Jotwell missing: $(cat "$T/stderr.txt")"
fi
pass "command line without a display, its errors, --help"

# ---------------------------------------------------------------------------
# 4. First Launch's "Conversion Tool" starts the tool beside Jotwell and ends.
fresh first-launch
"$EXE/Jotwell" >"$T/stdout.txt" 2>&1 &
JPID=$!
PIDS+=("$JPID")
if wait_for 15 window_exists "Jotwell 3.0 First Launch"; then
    xdotool windowfocus --sync "$(window_named "Jotwell 3.0 First Launch")" 2>/dev/null
    sleep 0.3
    xdotool key alt+c
    wait_exit "$JPID" 15
    status=$?
    [ "$status" = 0 ] || fail "Jotwell ended with $status"
    if wait_for 15 window_exists "Jotwell Converter"; then
        if tool=$(pid_of_exe "$EXE/JotwellConvert"); then
            PIDS+=("$tool")
            kill -TERM "$tool"
        else
            fail "no JotwellConvert process beside the window"
        fi
    else
        fail "the conversion tool did not open"
    fi
else
    fail "the First Launch dialog did not open"
fi
pass "First Launch starts the conversion tool"

if [ $FAILED -ne 0 ]; then
    echo "end-to-end runs FAILED"
    exit 1
fi
echo "all end-to-end runs passed"
