#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Jotwell and runs every test headless; the exit status tells.
# With CI=true it also checks the formatting of the C++ sources, treats
# warnings as errors, and runs the unit tests once more in a second build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
JOTWELL_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$JOTWELL_ROOT/tools/deps.sh"

ci=false
[ "${CI:-}" = "true" ] && ci=true

# Runs a step and says how long it took.
step() {
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    "$@"
    echo "=== $name: $((SECONDS - start)) s"
}

if $ci; then
    # shellcheck disable=SC2086
    step "packages" jotwell_install_packages $JOTWELL_TEST_PACKAGES $JOTWELL_CI_PACKAGES
    step "formatting" jotwell_check_format
    extra=(-DJOTWELL_WERROR=ON)
else
    # shellcheck disable=SC2086
    step "packages" jotwell_install_packages $JOTWELL_TEST_PACKAGES
    extra=()
fi

step "build" jotwell_build "$JOTWELL_ROOT/build/test" "${extra[@]}"
step "tests" ctest --test-dir "$JOTWELL_ROOT/build/test" --output-on-failure --parallel 2 \
    --timeout 600

if $ci; then
    # The end-to-end scripts need the real program under Xvfb and have run
    # above; here the unit tests, fuzz regressions included, run sanitized.
    step "sanitizer build" jotwell_build "$JOTWELL_ROOT/build/sanitize" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOTWELL_WERROR=ON -DJOTWELL_SANITIZE=ON
    step "sanitizer tests" ctest --test-dir "$JOTWELL_ROOT/build/sanitize" --output-on-failure \
        --parallel 2 --timeout 600 --label-exclude e2e
fi
