#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds with the tests and the benchmarks off on a tree where
# neither Qt Test nor Google Benchmark can be found, as on a machine that has
# only what building and running need; with no warning, compiler's or CMake's,
# and without the shared precompiled header, so that a missing include shows.
# Usage: tests/packaging/without-test-libs.sh   (JOBS sets -j, default nproc)
set -u -o pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
JOBS=${JOBS:-$(nproc)}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/voltlab-notestlibs.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
log=$WORK/build.log

# Qt Test comes as the Qt6 package's Test component, so its own package name
# is disabled as well as the top-level one's.
if ! cmake --no-warn-unused-cli -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVOLTLAB_BUILD_BENCHMARKS=OFF -DVOLTLAB_PCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$log" 2>&1 ||
    ! cmake --build "$WORK/build" -j "$JOBS" --target voltlab >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "FAIL: the program does not configure or build without the test libraries" >&2
    exit 1
fi
[ -x "$WORK/build/app/voltlab" ] || { echo "FAIL: no program was built" >&2; exit 1; }
# Neither library was looked for, let alone found.
if grep -Eq '^(Qt6Test|benchmark)_DIR' "$WORK/build/CMakeCache.txt"; then
    grep -E '^(Qt6Test|benchmark)_DIR' "$WORK/build/CMakeCache.txt" >&2
    echo "FAIL: the configure step still looked for a test library" >&2
    exit 1
fi
# Release, -O3, is built here and nowhere else with warnings as errors: no
# warning either. (The two find-package switches go unused, as they should:
# with the tests and benchmarks off nothing looks for either library.)
if grep -Eq 'warning:|CMake Warning|CMake Deprecation Warning' "$log"; then
    grep -E -A6 'warning:|CMake Warning|CMake Deprecation Warning' "$log" >&2
    echo "FAIL: the Release build without the test libraries gives warnings" >&2
    exit 1
fi
echo "without-test-libs: the program builds in Release with no test library and no warning"
