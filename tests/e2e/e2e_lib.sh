# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared harness of the end-to-end scripts, sourced by them: a private X server,
# temporary folders per scenario, waiting for processes and windows, trayer for
# a system tray, and failure reporting.

# e2e_enter_x "$@": re-runs the calling script inside xvfb-run (once). Exits 77
# (skipped) when no X server can be had, 1 when another tool is missing.
e2e_enter_x() {
    [ -n "${JOTWELL_E2E_INNER:-}" ] && return 0
    if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed (apt-get install xvfb xauth); no end-to-end runs."
        exit 77
    fi
    local tool
    for tool in xdotool trayer xauth; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "FAIL: $tool is missing (apt-get install xdotool trayer xauth)" >&2
            exit 1
        fi
    done
    export JOTWELL_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
}

# e2e_begin <name>: the run's temporary root and the clean-up at exit.
e2e_begin() {
    export QT_QPA_PLATFORM=xcb
    unset QT_LOGGING_RULES SESSION_MANAGER
    FAILED=0
    FAILS=0
    SCENARIO_FAILS=0
    SCENARIO=""
    ROOT=$(mktemp -d "/tmp/jotwell-$1.XXXXXX")
    PIDS=()
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    local p
    for p in "${PIDS[@]}"; do
        kill "$p" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$ROOT"
}

fail() {
    echo "FAIL [$SCENARIO]: $*" >&2
    FAILED=1
    FAILS=$((FAILS + 1))
}

# Reports a part of a scenario: ok when nothing failed since the last report.
pass() {
    if [ $FAILS -eq $SCENARIO_FAILS ]; then
        echo "ok   [$SCENARIO] $*"
    else
        echo "not ok [$SCENARIO] $*"
    fi
    SCENARIO_FAILS=$FAILS
}

# e2e_fresh <scenario>: a fresh place for one scenario: $EXE (a copy of the
# executable $JOTWELL_BUILT), $HOME with a Documents folder ($DOCS), private
# runtime and data folders; $LOG is the activity log beside the executable.
e2e_fresh() {
    SCENARIO=$1
    T="$ROOT/$1"
    EXE="$T/exe"
    mkdir -p "$EXE" "$T/home/Documents" "$T/run"
    chmod 700 "$T/run"
    cp "$JOTWELL_BUILT" "$EXE/Jotwell"
    export HOME="$T/home" XDG_RUNTIME_DIR="$T/run" XDG_DATA_HOME="$T/home/.local/share" \
        XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache"
    LOG="$EXE/Jotwell.log"
    DOCS="$T/home/Documents"
}

# wait_for <seconds> <command...>: polls until the command succeeds.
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

log_has() { grep -q -F -- "]>$1"$'\r' "$LOG" 2>/dev/null; }
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
window_exists() { [ -n "$(window_named "$1")" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# wait_exit <pid> <seconds>: the exit status, or 124 after the time is up.
wait_exit() {
    if ! wait_for "$2" gone "$1"; then
        kill -9 "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        return 124
    fi
    wait "$1" 2>/dev/null
}

# Kills the process at once, as a crash or a power cut would end it.
kill_hard() {
    kill -KILL "$1" 2>/dev/null
    { wait "$1"; } 2>/dev/null
}

# The tray panel sits at the bottom right, away from the top-left corner where
# the first topic window opens.
start_tray() {
    trayer --edge bottom --align right --widthtype pixel --width 200 --height 24 \
        --SetDockType true --expand false >"$ROOT/trayer.txt" 2>&1 &
    TRAYPID=$!
    PIDS+=("$TRAYPID")
    wait_for 5 bash -c "xdotool search --onlyvisible --class trayer | grep -q ." ||
        fail "trayer did not start: $(cat "$ROOT/trayer.txt")"
}

stop_tray() {
    kill "$TRAYPID" 2>/dev/null
    wait "$TRAYPID" 2>/dev/null
}

visible_jotwell_windows() { xdotool search --onlyvisible --class Jotwell 2>/dev/null | sort | tr '\n' ' '; }
windows_changed() { [ "$(visible_jotwell_windows)" != "$1" ]; }

# Right-clicks our icon in the tray (the only one, at the right end of the
# panel) and, once the menu shows, chooses "&Quit" by its mnemonic.
quit_from_tray() {
    local panel before
    panel=$(xdotool search --onlyvisible --class trayer | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$panel")"
    before=$(visible_jotwell_windows)
    xdotool mousemove $((X + WIDTH - 12)) $((Y + HEIGHT / 2)) click 3
    wait_for 5 windows_changed "$before" || true
    sleep 0.3
    xdotool key q
}

# focus_window <title>: waits for the window, gives it the keyboard focus and
# sets $WIN to it.
focus_window() {
    wait_for 15 window_exists "$1" || { fail "no window '$1'"; return 1; }
    WIN=$(window_named "$1")
    xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"
    sleep 0.3
}

# The X window that has the keyboard focus is $1.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
