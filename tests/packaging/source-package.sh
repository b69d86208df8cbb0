#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages from a copy of the source tree
# as a distribution's build service would (dpkg-buildpackage -us -uc, tests in
# its check step), then checks them: lintian with no error and no warning on
# the .dsc, the .deb and the .changes, Debian's hardening in the program, no
# RUNPATH, the project's version.
# Usage: tests/packaging/source-package.sh [OUT]   (JOBS sets the build's parallel=, default nproc)
# With OUT, the package is kept there as scripts/make-package lays it out
# (OUT/voltlab_<version>_<arch>.deb, the source package and the build's log in
# OUT/package/), for make test's packaging check to take with
# VOLTLAB_PACKAGE_BUILT=OUT instead of building it again.
# Run by .ci/run, outside ctest, since it makes a build of its own.
set -u -o pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

need_tools dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian readelf:binutils

# The upstream tarball made from the tree and the tree unpacked from it with
# debian/ beside it, named as dpkg-source expects an unpacked source package.
VERSION=$(sed -n 's/^project(voltlab VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
TREE=$WORK/voltlab-$VERSION
mkdir "$TREE"
"$SRC/scripts/make-orig" "$WORK" >/dev/null || fatal "scripts/make-orig failed"
tar -C "$TREE" --strip-components=1 -xJf "$WORK/voltlab_$VERSION.orig.tar.xz" &&
    tar -C "$SRC" -cf - debian | tar -C "$TREE" -xf - || fatal "cannot unpack the source tree"

CHANGELOG_VERSION=$(cd "$TREE" && dpkg-parsechangelog -S Version)
[ "${CHANGELOG_VERSION%-*}" = "$VERSION" ] ||
    fail "debian/changelog is at $CHANGELOG_VERSION, the project at $VERSION"

echo "source-package: dpkg-buildpackage -us -uc (log in the build's output on failure)"
(cd "$TREE" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -us -uc) \
    >"$WORK/build.log" 2>&1 || {
    tail -n 80 "$WORK/build.log" >&2
    fatal "dpkg-buildpackage failed"
}
grep -E '^ *[0-9]+% tests passed' "$WORK/build.log" || fail "the check step ran no tests"
# With Debian's own flags (-O2, FORTIFY, -Wformat-security) the compiler has nothing to say either.
warnings=$(grep -E ': warning: ' "$WORK/build.log" | grep -v '^dpkg-')
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    fail "the package's build gives warnings"
fi

ARCH=$(dpkg --print-architecture)
DEB=$WORK/voltlab_${CHANGELOG_VERSION}_$ARCH.deb
CHANGES=$WORK/voltlab_${CHANGELOG_VERSION}_$ARCH.changes
[ -f "$DEB" ] || fatal "no $(basename "$DEB"); made: $(ls "$WORK")"

# Every tag lintian shows, overridden ones with their reasons, so nothing hides;
# no error or warning that the package does not override.
# The source package on its own as well: the .changes names it, the .dsc is it.
DSC=$WORK/voltlab_${CHANGELOG_VERSION}.dsc
[ -f "$DSC" ] || fatal "no $(basename "$DSC")"
for what in "$DSC" "$CHANGES"; do
    lintian --display-info --show-overrides "$what" >"$WORK/lintian.log" 2>&1
    cat "$WORK/lintian.log"
    # An overridden warning counts for --fail-on when shown: the verdict without.
    lintian --fail-on error,warning "$what" >/dev/null 2>&1
    status=$?
    [ $status -eq 0 ] || fail "lintian reports errors or warnings on $(basename "$what")"
done

# Hardening, read from the program itself.
dpkg-deb -x "$DEB" "$WORK/root" || fatal "dpkg-deb -x failed"
EXE=$WORK/root/usr/bin/voltlab
readelf -d "$EXE" >"$WORK/dynamic" || fatal "readelf cannot read $EXE"
readelf -lW "$EXE" >"$WORK/segments"
readelf -sW --dyn-syms "$EXE" >"$WORK/symbols"
grep -Eq '\((RPATH|RUNPATH)\)' "$WORK/dynamic" && fail "the program has a $(grep -E 'R(UN)?PATH' "$WORK/dynamic")"
grep -q 'BIND_NOW' "$WORK/dynamic" || fail "not linked with -z now (no BIND_NOW)"
grep -q 'GNU_RELRO' "$WORK/segments" || fail "no RELRO segment"
grep -q 'Type:.*DYN' <(readelf -h "$EXE") || fail "not a position-independent executable"
grep -q '__stack_chk_fail' "$WORK/symbols" || fail "no stack protector"
grep -Eq '__[a-z_]+_chk@' "$WORK/symbols" || fail "no FORTIFY_SOURCE functions"
dpkg-deb -f "$DEB" Recommends | grep -q 'gnome-calculator' || fail "no calculator recommended"
for page in usr/share/man/man1/voltlab.1.gz usr/share/man/ru/man1/voltlab.1.gz \
    usr/share/doc/voltlab/copyright usr/share/doc/voltlab/changelog.Debian.gz \
    usr/share/doc/voltlab/teachers-guide.md usr/share/doc/voltlab/screenshot-experiment.png; do
    [ -f "$WORK/root/$page" ] || fail "the package lacks /$page"
done
if [ -n "${1:-}" ] && [ "$FAILURES" -eq 0 ]; then
    mkdir -p "$1/package" || fatal "cannot make $1/package"
    find "$WORK" -maxdepth 1 -type f -exec cp {} "$1/package/" \; &&
        cp "$DEB" "$1/" || fatal "cannot keep the package in $1"
    echo "source-package: kept in $1"
fi
finish
