#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Jotwell (Release) and starts it.
set -eu
JOTWELL_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$JOTWELL_ROOT/tools/deps.sh"

jotwell_install_packages
jotwell_build "$JOTWELL_ROOT/build/release"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Jotwell is built (build/release/Jotwell), but there is no display to show it on." >&2
    echo "Start it from a desktop session, or set DISPLAY." >&2
    exit 1
fi
exec "$JOTWELL_ROOT/build/release/Jotwell"
