#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the Debian package for another architecture with Debian's cross
# toolchain and multiarch build dependencies, the program's own font built in
# as `make run` builds it (build profile pkg.voltlab.embedfont), with the
# package's own tests under qemu-user where they can run; checks that the
# program is for that architecture and carries the font.
# Usage: tests/packaging/cross-build.sh ARCH [--no-tests]   (arm64, armhf, ...)
# Changes the system's dpkg architectures and installs packages: run it as
# root in a throw-away system (.ci/run runs it in a fresh Debian).
set -u -o pipefail
[ $# -ge 1 ] && [ $# -le 2 ] && [ "${2:---no-tests}" = --no-tests ] || {
    echo "usage: $0 ARCH [--no-tests]" >&2
    exit 2
}
ARCH=$1
TESTS=yes
[ $# -eq 2 ] && TESTS=no
SRC=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || fatal "must run as root (it installs the cross toolchain)"
export DEBIAN_FRONTEND=noninteractive
PROFILES=cross,pkg.voltlab.embedfont

echo "cross-build: $ARCH: toolchain and build dependencies"
install_cross_deps "$ARCH" "$PROFILES"

# The package's own check step runs the tests that need no X server, on this
# architecture's programs, where the kernel runs them (qemu-user through
# binfmt_misc) and the run asks for it; otherwise they are not built.
GNU_TYPE=$(dpkg-architecture -a"$ARCH" -qDEB_HOST_GNU_TYPE 2>/dev/null)
BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}"
echo 'int main(void) { return 0; }' | "$GNU_TYPE-gcc" -x c - -o "$WORK/probe" ||
    fatal "the $GNU_TYPE compiler cannot build a program"
if [ "$TESTS" = no ]; then
    echo "cross-build: tests not asked for"
    BUILD_OPTIONS="$BUILD_OPTIONS nocheck"
elif ! "$WORK/probe" 2>/dev/null; then
    echo "cross-build: this kernel does not run $ARCH programs (qemu-user, binfmt_misc): no tests"
    BUILD_OPTIONS="$BUILD_OPTIONS nocheck"
else
    echo "cross-build: the tests without an X server run on $ARCH under qemu-user"
    # Tells debhelper that this machine runs the cross-built programs.
    BUILD_OPTIONS="$BUILD_OPTIONS crossbuildcanrunhostbinaries"
fi

echo "cross-build: dpkg-buildpackage -a$ARCH -P$PROFILES ($BUILD_OPTIONS)"
(cd "$WORK/src" && DEB_BUILD_OPTIONS="$BUILD_OPTIONS" \
    dpkg-buildpackage -us -uc -b -a"$ARCH" -P"$PROFILES") >"$WORK/build.log" 2>&1 || {
    grep -E '^(FAIL!|   Loc:|   Actual|   Expected|QWARN)' "$WORK/build.log" >&2
    tail -n 60 "$WORK/build.log" >&2
    fatal "dpkg-buildpackage -a$ARCH failed"
}
grep -E '^ *[0-9]+% tests passed' "$WORK/build.log"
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
file -b "$EXE" | tee "$WORK/file"
case "$ARCH" in
arm64) grep -q 'ARM aarch64' "$WORK/file" || fail "the program is not an arm64 program" ;;
armhf) grep -q 'ELF 32-bit LSB.*ARM,' "$WORK/file" || fail "the program is not a 32-bit ARM program" ;;
*) grep -q 'ELF' "$WORK/file" || fail "the program is not an ELF program" ;;
esac
# The built-in faces are in the program: their name tables (UTF-16, big-endian
# whatever the architecture) say Voltlab Sans.
strings -e b "$EXE" >"$WORK/strings"
grep -q 'Voltlab Sans' "$WORK/strings" || fail "the program carries no built-in font"

finish
