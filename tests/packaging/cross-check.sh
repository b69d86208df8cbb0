#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests of the answer check and of the circuit model (plain C++, no
# widgets, no X server: quick even under an emulator) for another architecture
# with Debian's cross toolchain, and runs them there under qemu-user, so that a
# verdict or a deflection that depends on the machine fails here.
# Usage: tests/packaging/cross-check.sh ARCH      (arm64, armhf, ...)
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
TESTS='^(tst_answercheck|tst_circuitmodel)$'

echo "cross-check: $ARCH: toolchain, build dependencies and qemu-user"
install_cross_deps "$ARCH" cross
# Debian 12 has the emulators in qemu-user-static only; Debian 13 in qemu-user too.
apt-get install -y -q --no-install-recommends qemu-user-static >>"$WORK/apt.log" 2>&1 ||
    fatal "cannot install qemu-user-static"
GNU_TYPE=$(dpkg-architecture -a"$ARCH" -qDEB_HOST_GNU_TYPE 2>/dev/null)
CPU=$(dpkg-architecture -a"$ARCH" -qDEB_HOST_GNU_CPU 2>/dev/null)
case "$CPU" in
arm*) QEMU_CPU=arm ;;
*) QEMU_CPU=$CPU ;;
esac
QEMU=$(command -v "qemu-$QEMU_CPU-static" || command -v "qemu-$QEMU_CPU") ||
    fatal "no qemu-$QEMU_CPU to run $ARCH programs with"

# As debhelper configures a cross build; ctest runs each test through qemu,
# so the kernel needs no binfmt_misc for it.
echo "cross-check: configure for $GNU_TYPE, tests run by $QEMU"
cmake -S "$WORK/src" -B "$WORK/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$CPU" \
    -DCMAKE_C_COMPILER="$GNU_TYPE-gcc" -DCMAKE_CXX_COMPILER="$GNU_TYPE-g++" \
    -DPKG_CONFIG_EXECUTABLE="/usr/bin/$GNU_TYPE-pkg-config" -DQT_HOST_PATH=/usr \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$QEMU" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DBUILD_TESTING=ON -DVOLTLAB_BUILD_BENCHMARKS=OFF -DVOLTLAB_EMBED_FONTS=OFF \
    >"$WORK/configure.log" 2>&1 || {
    tail -n 40 "$WORK/configure.log" >&2
    fatal "cmake cannot configure the $ARCH build"
}
cmake --build "$WORK/build" -j "${JOBS:-$(nproc)}" --target tst_answercheck tst_circuitmodel \
    >"$WORK/build.log" 2>&1 || {
    grep -E 'error|warning' "$WORK/build.log" >&2
    tail -n 30 "$WORK/build.log" >&2
    fatal "the $ARCH tests do not build"
}
for t in check/tst_answercheck bench/tst_circuitmodel; do
    file -b "$WORK/build/tests/$t" >"$WORK/file"
    case "$ARCH" in
    arm64) grep -q 'ARM aarch64' "$WORK/file" || fail "$t is not an arm64 program" ;;
    armhf) grep -q 'ELF 32-bit LSB.*ARM,' "$WORK/file" || fail "$t is not a 32-bit ARM program" ;;
    esac
done
(cd "$WORK/build" && ctest --output-on-failure -R "$TESTS") || fail "the tests fail on $ARCH"
finish
