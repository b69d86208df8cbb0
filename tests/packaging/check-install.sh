#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a scratch prefix with `cmake --install` and
# checks the installed files and that the installed program starts.
# Usage: check-install.sh <build dir> <project version> <cmake>
set -u -o pipefail
BUILD=$1
VERSION=$2
CMAKE=$3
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

start_xvfb
[ -x "$EXE" ] && run_window "$EXE" "installed program"
finish
