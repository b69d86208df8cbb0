#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the program (and the benchmarks) in each CMake build
# type, as a packager would, with warnings not turned into errors, and fails
# when any build type gives a warning: the compiler's or CMake's own. Without
# the shared precompiled header, so that a missing include of Qt's shows.
# Usage: tests/packaging/build-types.sh [build type…]   (JOBS sets -j, default nproc)
# With build types named, only those are built and the rest of the four are
# configured only (CMake's own warnings): .ci/run names the two that no other
# step builds with warnings as errors (make test builds RelWithDebInfo, make
# sanitize Debug). Run by .ci/run, outside ctest, since it makes builds of its own.
set -u -o pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
JOBS=${JOBS:-$(nproc)}
ALL=(Release RelWithDebInfo Debug MinSizeRel)
TYPES=("$@")
[ ${#TYPES[@]} -gt 0 ] || TYPES=("${ALL[@]}")
for t in "${TYPES[@]}"; do
    case " ${ALL[*]} " in *" $t "*) ;; *) echo "build-types: unknown build type $t" >&2; exit 2 ;; esac
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/voltlab-buildtypes.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

bad=0
for type in "${ALL[@]}"; do
    dir=$WORK/$type
    log=$WORK/$type.log
    build=no
    for t in "${TYPES[@]}"; do [ "$t" = "$type" ] && build=yes; done
    echo "build-types: $type ($([ $build = yes ] && echo built || echo configured only))"
    if ! cmake -S "$SRC" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF \
        -DBUILD_TESTING=OFF -DVOLTLAB_BUILD_BENCHMARKS=ON -DVOLTLAB_PCH=OFF >"$log" 2>&1 ||
        { [ $build = yes ] && ! cmake --build "$dir" -j "$JOBS" >>"$log" 2>&1; }; then
        tail -n 40 "$log" >&2
        echo "FAIL: $type does not build" >&2
        bad=1
        continue
    fi
    if grep -Eq 'warning:|CMake Warning|CMake Deprecation Warning' "$log"; then
        grep -E -A6 'warning:|CMake Warning|CMake Deprecation Warning' "$log" >&2
        echo "FAIL: $type builds with warnings" >&2
        bad=1
    fi
    rm -rf "$dir"
done
[ $bad -eq 0 ] && echo "build-types: ${TYPES[*]} build with no warning, ${ALL[*]} configure with none"
exit $bad
