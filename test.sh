#!/usr/bin/env bash
# Builds Jotwell and runs every test headless; the exit status tells.
set -eu
JOTWELL_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$JOTWELL_ROOT/tools/deps.sh"

jotwell_install_packages
extra=()
if [ "${CI:-}" = "true" ]; then
    extra+=(-DJOTWELL_WERROR=ON)
fi
jotwell_build "$JOTWELL_ROOT/build/test" "${extra[@]}"

cd "$JOTWELL_ROOT/build/test"
ctest --output-on-failure --parallel 2 --timeout 600
