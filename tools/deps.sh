# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by run.sh and test.sh: makes sure the Debian packages that the build
# and the tests need are installed, and configures and builds the project.
# shellcheck shell=bash

JOTWELL_PACKAGES="cmake g++ make qt6-base-dev qt6-svg-dev libsqlite3-dev fonts-dejavu-core xvfb xauth trayer xdotool"
# What the tests need besides: the desktop's validators of the installed
# desktop entries and AppStream file, and dpkg-shlibdeps for the package test.
JOTWELL_TEST_PACKAGES="desktop-file-utils appstream dpkg-dev"
# What CI needs besides: the formatting check. (The sanitizer runtimes come
# with g++.)
JOTWELL_CI_PACKAGES="clang-format"

# jotwell_missing_packages PACKAGE...
jotwell_missing_packages() {
    local missing=() p
    command -v dpkg-query >/dev/null 2>&1 || return 0
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[*]}"
}

# jotwell_install_packages [PACKAGE...]: JOTWELL_PACKAGES and the ones named.
jotwell_install_packages() {
    local missing
    # shellcheck disable=SC2086
    missing=$(jotwell_missing_packages $JOTWELL_PACKAGES "$@")
    [ -z "$missing" ] && return 0
    echo "Installing missing packages: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "These Debian packages are missing. Please run, as root:" >&2
            echo "  apt-get install --no-install-recommends $missing" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq || return 1
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq --no-install-recommends $missing || return 1
}

# jotwell_build BUILD_DIR [extra cmake args...]
jotwell_build() {
    local dir=$1
    shift
    cmake -S "$JOTWELL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" || return 1
    cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)" || return 1
}

# jotwell_check_format: every C++ file of the project is as clang-format (with
# the project's .clang-format) would write it; lists the files that are not.
jotwell_check_format() {
    local files
    files=$(cd "$JOTWELL_ROOT" && find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)
    # shellcheck disable=SC2086
    (cd "$JOTWELL_ROOT" && clang-format --dry-run --Werror $files)
}
