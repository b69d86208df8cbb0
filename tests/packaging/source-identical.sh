#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source package is the same, byte for byte, whatever was built in the
# tree: made from the tracked files alone (as a fresh clone has them) and from
# the same files beside what `make test`, a package build and Python leave
# (build folders with a CMake cache, obj-*, byte code), the upstream tarball,
# the Debian tarball and the .dsc are identical, and none of it is packed.
# Usage: source-identical.sh <source tree>   (a git checkout)
set -u -o pipefail
SRC=$(cd "$1" && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

need_tools git:git dpkg-buildpackage:dpkg-dev dh:debhelper xz:xz-utils
if ! git -C "$SRC" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: $SRC is not a git checkout, so there is no list of its source files to compare with"
    exit 77
fi
VERSION=$(sed -n 's/^project(voltlab VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")

DEBVERSION=$(cd "$SRC" && dpkg-parsechangelog -S Version)

# copy_tracked <dir>: the files git keeps (tracked, or new and not ignored) as
# the working tree has them: what a clone of them would hold.
copy_tracked() {
    mkdir -p "$1/voltlab-$VERSION"
    (cd "$SRC" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$1/voltlab-$VERSION" -xf - || fatal "cannot copy the tracked files"
}

# source_package <dir>: the upstream tarball and the source package, in <dir>.
source_package() {
    local tree=$1/voltlab-$VERSION
    "$tree/scripts/make-orig" "$1" >"$1/orig.log" 2>&1 || { cat "$1/orig.log" >&2; fatal "make-orig failed in $1"; }
    (cd "$tree" && dpkg-buildpackage -S -us -uc -d) >"$1/build.log" 2>&1 ||
        { tail -n 30 "$1/build.log" >&2; fatal "dpkg-buildpackage -S failed in $1"; }
}

copy_tracked "$WORK/clean"
copy_tracked "$WORK/built"
# Cloned at another time: other file times.
find "$WORK/built" -exec touch -d '2027-01-01 12:00:00' {} +
# What a build in the tree leaves: make's and the sanitizer's build folders,
# debhelper's, an editor's cache, and byte code wherever Python loaded a script.
T=$WORK/built/voltlab-$VERSION
mkdir -p "$T/build/app" "$T/build-asan" "$T/obj-x86_64-linux-gnu" "$T/.cache/clangd" \
    "$T/scripts/__pycache__" "$T/tests/packaging/__pycache__"
echo 'CMAKE_HOME_DIRECTORY:INTERNAL=/src' >"$T/build/CMakeCache.txt"
head -c 4096 /dev/urandom >"$T/build/app/voltlab"
echo 'CMAKE_HOME_DIRECTORY:INTERNAL=/src' >"$T/build-asan/CMakeCache.txt"
echo x >"$T/obj-x86_64-linux-gnu/CMakeCache.txt"
echo x >"$T/.cache/clangd/index"
echo '[]' >"$T/compile_commands.json"
head -c 512 /dev/urandom >"$T/scripts/__pycache__/bake-pictures.cpython-311.pyc"
head -c 512 /dev/urandom >"$T/tests/packaging/__pycache__/helper.cpython-313.pyc"
head -c 512 /dev/urandom >"$T/scripts/stray.pyc"

source_package "$WORK/clean"
source_package "$WORK/built"

for f in "voltlab_$VERSION.orig.tar.xz" "voltlab_$DEBVERSION.debian.tar.xz" "voltlab_$DEBVERSION.dsc"; do
    [ -f "$WORK/clean/$f" ] || { fail "the clean tree made no $f: $(ls "$WORK/clean")"; continue; }
    a=$(sha256sum <"$WORK/clean/$f")
    b=$(sha256sum <"$WORK/built/$f" 2>/dev/null)
    echo "$f: ${a%% *}"
    [ "$a" = "$b" ] || fail "$f differs after a build in the tree"
done
for tarball in "$WORK"/built/voltlab_*.tar.*; do
    packed=$(tar -tf "$tarball" | grep -E '(^|/)(build[^/]*|obj-[^/]*|\.cache|__pycache__)/|\.pyc$|CMakeCache\.txt$|compile_commands\.json$')
    [ -z "$packed" ] || fail "$(basename "$tarball") packs what the build left: $(echo "$packed" | head -n 5)"
done
# The developer's own build folder is still there: the package's clean step
# takes away only what the package's build makes.
[ -f "$T/build/CMakeCache.txt" ] || fail "dpkg-buildpackage removed the tree's build/"
finish
