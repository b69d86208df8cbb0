#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What each make target asks scripts/install-deps for, read from `make -n`:
# plain `make` and `make run` only what building and running need, never the
# test tools; `make test` and `make check` those as well, `make package` the
# packaging set.
# Usage: make-targets.sh <source tree>
set -u -o pipefail
SRC=$(cd "$1" && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

need_tools make:make

# target (all: plain make), then the install-deps line its dry run must show
while read -r target want; do
    # A build folder of its own, so that the dry run configures afresh.
    out=$(make -n -C "$SRC" BUILD_DIR="$WORK/build" "$target" 2>&1) ||
        { echo "$out" >&2; fail "make -n $target failed"; continue; }
    got=$(echo "$out" | grep -E '(^|[ /])install-deps( |$)' | sed 's|.*scripts/install-deps|install-deps|')
    [ "$got" = "$want" ] || fail "make -n $target runs '${got:-nothing}', expected '$want'"
    if [ "$want" = install-deps ] && echo "$out" | grep -q -- '-DBUILD_TESTING=ON'; then
        fail "make -n $target configures the tests"
    fi
done <<'TABLE'
all install-deps
run install-deps
program install-deps
test install-deps --test
check install-deps --test
package install-deps --package
deps-remove install-deps --remove
TABLE
finish
