#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the Debian package for another architecture with Debian's cross
# toolchain and multiarch build dependencies, the program's own font built in
# as `make run` builds it (build profile pkg.voltlab.embedfont); checks that
# the program is for that architecture and carries the font; and, where the
# kernel runs that architecture's programs (qemu-user through binfmt_misc),
# runs the tests that need no X server.
# Usage: tests/packaging/cross-build.sh ARCH      (arm64, armhf, ...)
# Changes the system's dpkg architectures and installs packages: run it as
# root in a throw-away system (.ci/run runs it in a fresh Debian).
set -u -o pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 ARCH" >&2
    exit 2
}
ARCH=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || fatal "must run as root (it installs the cross toolchain)"
export DEBIAN_FRONTEND=noninteractive
PROFILES=cross,pkg.voltlab.embedfont

echo "cross-build: $ARCH: toolchain and build dependencies"
dpkg --add-architecture "$ARCH"
apt-get update -q >"$WORK/apt.log" 2>&1 || {
    tail -n 20 "$WORK/apt.log" >&2
    fatal "apt-get update failed"
}
apt-get install -y -q --no-install-recommends "crossbuild-essential-$ARCH" dpkg-dev file \
    >>"$WORK/apt.log" 2>&1 || {
    tail -n 20 "$WORK/apt.log" >&2
    fatal "cannot install crossbuild-essential-$ARCH"
}

mkdir "$WORK/src"
tar -C "$SRC" --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude=./obj-* -cf - . |
    tar -C "$WORK/src" -xf - || fatal "cannot copy the source tree"
(cd "$WORK/src" && apt-get build-dep -y -q -a "$ARCH" -P "$PROFILES" ./) >>"$WORK/apt.log" 2>&1 || {
    tail -n 30 "$WORK/apt.log" >&2
    fatal "cannot install the build dependencies for $ARCH"
}

# The tests are built (no nocheck) so that they can be run below; the package's
# own check step does not run them when cross-building.
echo "cross-build: dpkg-buildpackage -a$ARCH -P$PROFILES"
(cd "$WORK/src" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" \
    dpkg-buildpackage -us -uc -b -a"$ARCH" -P"$PROFILES") >"$WORK/build.log" 2>&1 || {
    tail -n 60 "$WORK/build.log" >&2
    fatal "dpkg-buildpackage -a$ARCH failed"
}
warnings=$(grep -E ': warning: ' "$WORK/build.log" | grep -v '^dpkg-')
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    fail "the $ARCH build gives warnings"
fi

VERSION=$(cd "$WORK/src" && dpkg-parsechangelog -S Version)
DEB=$WORK/voltlab_${VERSION}_$ARCH.deb
[ -f "$DEB" ] || fatal "no $(basename "$DEB"); made: $(ls "$WORK")"
[ "$(dpkg-deb -f "$DEB" Architecture)" = "$ARCH" ] ||
    fail "the package is for $(dpkg-deb -f "$DEB" Architecture), not $ARCH"
dpkg-deb -x "$DEB" "$WORK/root" || fatal "dpkg-deb -x failed"
EXE=$WORK/root/usr/bin/voltlab
GNU_TYPE=$(dpkg-architecture -a"$ARCH" -qDEB_HOST_GNU_TYPE 2>/dev/null)
file -b "$EXE" | tee "$WORK/file"
case "$ARCH" in
arm64) grep -q 'ARM aarch64' "$WORK/file" || fail "the program is not an arm64 program" ;;
armhf) grep -q 'ELF 32-bit LSB.*ARM,' "$WORK/file" || fail "the program is not a 32-bit ARM program" ;;
*) grep -q 'ELF' "$WORK/file" || fail "the program is not an ELF program" ;;
esac
# The built-in faces are in the program: their name table says Voltlab Sans.
LC_ALL=C grep -c 'Voltlab Sans' "$EXE" >/dev/null ||
    strings -e b "$EXE" | grep -q 'Voltlab Sans' || fail "the program carries no built-in font"

# The tests that need no X server, on this architecture's programs.
BUILD=$(find "$WORK/src" -maxdepth 1 -type d -name "obj-$GNU_TYPE" | head -n 1)
[ -n "$BUILD" ] || fatal "no build folder obj-$GNU_TYPE"
probe=$(find "$BUILD/tests" -type f -name tst_circuitmodel | head -n 1)
if [ -z "$probe" ]; then
    fail "the tests were not built"
elif ! "$probe" -silent >/dev/null 2>&1; then
    echo "cross-build: this kernel does not run $ARCH programs (qemu-user, binfmt_misc): tests not run"
else
    echo "cross-build: the tests without an X server, on $ARCH under qemu-user"
    (cd "$BUILD" && ctest --output-on-failure -j "${JOBS:-$(nproc)}" -E '^(tst_x11|tst_soak|packaging_)') \
        >"$WORK/ctest.log" 2>&1
    status=$?
    grep -E 'tests passed|Failed|Timeout' "$WORK/ctest.log"
    if [ $status -ne 0 ]; then
        tail -n 120 "$WORK/ctest.log" >&2
        fail "tests fail on $ARCH"
    fi
fi
finish
