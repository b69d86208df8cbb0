#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb as `make package` does (scripts/make-package: debian/ in a
# copy of the tree), lints it and its source package, unpacks it and checks
# its files, its control fields, its desktop integration, and that its
# program starts.
# Usage: check-deb.sh <build dir> <project version> <make-package script>
set -u -o pipefail
BUILD=$1
VERSION=$2
MAKE_PACKAGE=$3
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

need_tools dpkg-deb:dpkg dpkg-buildpackage:dpkg-dev dh:debhelper dpkg-shlibdeps:dpkg-dev file:file \
    readelf:binutils desktop-file-validate:desktop-file-utils appstreamcli:appstream Xvfb:xvfb \
    xdotool:xdotool lintian:lintian

# Its own package folder, so a `make package` in the build tree is not disturbed.
if [ -n "${VOLTLAB_PACKAGE_BUILT:-}" ]; then
    # Just built from this tree, with its check step, by source-package.sh (CI):
    # checked here rather than built a second time.
    mkdir "$WORK/out" && cp -a "$VOLTLAB_PACKAGE_BUILT/." "$WORK/out/" ||
        fatal "cannot copy the package from $VOLTLAB_PACKAGE_BUILT"
    echo "the package built in $VOLTLAB_PACKAGE_BUILT"
else
    "$MAKE_PACKAGE" "$WORK/out" >"$WORK/package.log" 2>&1 || {
        cat "$WORK/package.log" >&2
        fatal "make-package failed"
    }
fi
ARCH=$(dpkg --print-architecture)
# The project's version with the Debian revision after it (1.0.0-1).
DEBVERSION=$(cd "$(dirname "$MAKE_PACKAGE")/.." && dpkg-parsechangelog -S Version)
[ "${DEBVERSION%-*}" = "$VERSION" ] || fail "debian/changelog is at $DEBVERSION, the project at $VERSION"
[ "$DEBVERSION" != "$VERSION" ] || fail "debian/changelog's $DEBVERSION has no Debian revision"
DEB=$WORK/out/voltlab_${DEBVERSION}_${ARCH}.deb
if [ ! -f "$DEB" ]; then
    ls -l "$WORK/out" >&2
    fatal "make-package made no $(basename "$DEB")"
fi
echo "built $(basename "$DEB")"

# The package and its source package: no error or warning that is not overridden.
for what in "$DEB" "$WORK/out/package/voltlab_$DEBVERSION.dsc" "$WORK/out/package/voltlab_${DEBVERSION}_$ARCH.changes"; do
    # Shown with the overridden tags and their reasons; an overridden warning
    # still counts for --fail-on when shown, hence the second run.
    lintian --display-info --show-overrides "$what" >"$WORK/lintian.log" 2>&1
    lintian --fail-on error,warning "$what" >/dev/null 2>&1 ||
        { cat "$WORK/lintian.log" >&2; fail "lintian reports errors or warnings on $(basename "$what")"; }
done
# Debian's hardening, as the package's build sets it, and no warnings as errors.
grep -Eq -- '-D_FORTIFY_SOURCE=[23]' "$WORK/out/package/build.log" || fail "the package is built without FORTIFY_SOURCE"
grep -Eq -- '-Werror( |$)' "$WORK/out/package/build.log" && fail "the package is built with warnings as errors"

dpkg-deb -x "$DEB" "$WORK/root" || fatal "dpkg-deb -x failed"
dpkg-deb -e "$DEB" "$WORK/control" || fatal "dpkg-deb -e failed"

# Control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = voltlab ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$DEBVERSION" ] || fail "Version is '$(field Version)', debian/changelog's is $DEBVERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture is '$(field Architecture)', expected $ARCH"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)', expected education"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
DEPENDS=$(field Depends)
echo "Depends: $DEPENDS"
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libxrandr2 fonts-liberation2 qt6-qpa-plugins qt6-translations-l10n; do
    # Whole names only: libqt6widgets6-dev or a "| alternative" would not do;
    # Debian 13 renamed some libraries for 64-bit time_t (libqt6core6t64).
    echo "$DEPENDS" | tr ',' '\n' | grep -Eq "^ *$pkg(t64)?( \(|$)" || fail "Depends lacks $pkg"
done
# "Калькулятор" needs a calculator: recommended, so apt installs one by default.
RECOMMENDS=$(field Recommends)
for calc in gnome-calculator kcalc mate-calc galculator qalculate-gtk xcalc; do
    echo "$RECOMMENDS" | tr ',|' '\n\n' | grep -Eq "^ *$calc *$" || fail "Recommends lacks $calc"
done
DESCRIPTION=$(field Description)
SYNOPSIS=$(echo "$DESCRIPTION" | head -n 1)
[ -n "$SYNOPSIS" ] || fail "no Description synopsis"
[ "$(echo "$DESCRIPTION" | wc -l)" -gt 1 ] || fail "Description has no long text under the synopsis"
echo "$DESCRIPTION" | grep -q 'Измерение напряжения' || fail "Description has no Russian text"
[ -f "$WORK/control/md5sums" ] || fail "no md5sums in the control archive"

# Everything lives under /usr, nothing from the build machine leaks in.
dpkg-deb -c "$DEB" | awk '{ print $NF }' >"$WORK/contents"
stray=$(grep -Ev '^\./(usr/?|usr/bin/.*|usr/share/.*)?$' "$WORK/contents")
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"

EXE=$WORK/root/usr/bin/voltlab
check_file "$EXE" "program" "ELF"
[ -x "$EXE" ] || fail "$EXE is not executable"
check_no_runpath "$EXE"
check_desktop_integration "$WORK/root/usr" share "$VERSION"
# The teacher's guide as the manual page names it (not compressed), its pictures beside it.
for f in teachers-guide.md screenshot-title.png screenshot-procedure.png screenshot-experiment.png; do
    check_file "$WORK/root/usr/share/doc/voltlab/$f" "teacher's guide ($f)"
done
zcat "$WORK/root/usr/share/man/man1/voltlab.1.gz" | grep -q '/usr/share/doc/voltlab/teachers\\-guide.md' ||
    fail "the manual page does not point to /usr/share/doc/voltlab/teachers-guide.md"

# Every dependency exists in this system's package set (a misspelt or missing
# package makes apt refuse); the run is a simulation, nothing is installed.
if command -v apt-get >/dev/null 2>&1; then
    apt-get install --simulate --no-install-recommends "$DEB" >"$WORK/apt.log" 2>&1 ||
        { sed 's/^/    /' "$WORK/apt.log" >&2; fail "apt cannot satisfy the package's dependencies"; }
fi

start_xvfb
[ -x "$EXE" ] && run_window "$EXE" "unpacked .deb"
finish
