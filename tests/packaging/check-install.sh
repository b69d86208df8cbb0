#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a scratch prefix with `cmake --install` and
# checks the installed files and that the installed program starts.
# With the source tree's folder, `make install` and `make uninstall` as well.
# Usage: check-install.sh <build dir> <project version> <cmake> [<source tree>]
set -u -o pipefail
BUILD=$1
VERSION=$2
CMAKE=$3
MAKEFILE_DIR=${4:-}
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

need_tools file:file readelf:binutils desktop-file-validate:desktop-file-utils appstreamcli:appstream Xvfb:xvfb xdotool:xdotool

PREFIX=$WORK/prefix
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log" >&2
    fatal "cmake --install failed"
}

EXE=$PREFIX/bin/voltlab
check_file "$EXE" "program" "ELF"
[ -x "$EXE" ] || fail "$EXE is not executable"
check_no_runpath "$EXE"
check_desktop_integration "$PREFIX" share "$VERSION"

# The guide and its pictures, uncompressed where the manual page says.
for f in teachers-guide.md screenshot-title.png screenshot-procedure.png screenshot-experiment.png; do
    check_file "$PREFIX/share/doc/voltlab/$f" "teacher's guide ($f)"
done

# `make install` and `make uninstall` with PREFIX and DESTDIR: the same files
# under the staging folder, and none of them left after.
if [ -n "$MAKEFILE_DIR" ] && command -v make >/dev/null 2>&1; then
    STAGE=$WORK/stage
    make -s -C "$MAKEFILE_DIR" install BUILD_DIR="$BUILD" PREFIX=/usr DESTDIR="$STAGE" \
        >"$WORK/make-install.log" 2>&1 || { cat "$WORK/make-install.log" >&2; fail "make install failed"; }
    (cd "$PREFIX" && find . ! -type d | sort) >"$WORK/cmake-files"
    (cd "$STAGE/usr" 2>/dev/null && find . ! -type d | sort) >"$WORK/make-files"
    diff -u "$WORK/cmake-files" "$WORK/make-files" >&2 ||
        fail "make install DESTDIR=$STAGE PREFIX=/usr did not install what cmake --install does"
    [ -x "$STAGE/usr/bin/voltlab" ] || fail "make install put no program in \$DESTDIR/usr/bin"
    touch "$STAGE/usr/share/doc/keep-me"
    make -s -C "$MAKEFILE_DIR" uninstall BUILD_DIR="$BUILD" PREFIX=/usr DESTDIR="$STAGE" \
        >"$WORK/make-uninstall.log" 2>&1 || { cat "$WORK/make-uninstall.log" >&2; fail "make uninstall failed"; }
    left=$(cd "$STAGE" && find . ! -type d ! -path ./usr/share/doc/keep-me)
    [ -z "$left" ] || fail "make uninstall left: $left"
    [ -f "$STAGE/usr/share/doc/keep-me" ] || fail "make uninstall removed a file it did not install"
    [ ! -d "$STAGE/usr/share/doc/voltlab" ] || fail "make uninstall left the folder share/doc/voltlab"
fi

start_xvfb
[ -x "$EXE" ] && run_window "$EXE" "installed program"
finish
