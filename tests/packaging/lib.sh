# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the packaging tests: a scratch folder, failure reports, and a run of
# the program on an Xvfb of its own. Sourced by bash.
# shellcheck shell=bash

WORK=$(mktemp -d "${TMPDIR:-/tmp}/voltlab-pkgtest.XXXXXX")
XVFB_PID=
APP_PID=
FAILURES=0

cleanup() {
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill -TERM "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# A check that failed: say so and carry on, so one run lists every fault.
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

# Something later checks depend on is missing: no point going on.
fatal() {
    echo "FAIL: $*" >&2
    exit 1
}

finish() {
    if [ "$FAILURES" -ne 0 ]; then
        echo "$FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# Skips the test (ctest's SKIP_RETURN_CODE) when a tool that install-deps
# provides is not there.
need_tools() {
    local pair tool pkg
    for pair in "$@"; do
        tool=${pair%%:*}
        pkg=${pair#*:}
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (package $pkg; scripts/install-deps installs it)"
            exit 77
        fi
    done
}

# Starts Xvfb on a free display number among :50-:99 (never one a desktop or
# another test uses: a number with a socket or a lock file is passed over, one
# taken meanwhile makes the server exit and the next is tried) and exports
# DISPLAY once the server reports, on -displayfd, that it accepts connections.
start_xvfb() {
    local fdfile="$WORK/displayfd" n i
    for ((n = 50; n < 100; n++)); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        : >"$fdfile"
        Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>"$WORK/xvfb.log" &
        XVFB_PID=$!
        for ((i = 0; i < 300; i++)); do
            grep -q '^[0-9][0-9]*$' "$fdfile" 2>/dev/null && break
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        if grep -q '^[0-9][0-9]*$' "$fdfile"; then
            DISPLAY=":$(cat "$fdfile")"
            export DISPLAY
            mkdir -m 700 "$WORK/runtime"
            export XDG_RUNTIME_DIR="$WORK/runtime"
            return
        fi
        if kill -0 "$XVFB_PID" 2>/dev/null; then
            kill -KILL "$XVFB_PID"
            wait "$XVFB_PID" 2>/dev/null
            XVFB_PID=
            fatal "Xvfb :$n did not report within 30 s"
        fi
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    done
    cat "$WORK/xvfb.log" >&2
    fatal "Xvfb found no free display among :50-:99"
}

# run_window <executable> <label>: starts the program, waits until its main
# window is on the screen, ends it with SIGTERM and checks that it exits.
run_window() {
    local exe=$1 label=$2 log="$WORK/app-$2.log" win='' i rc
    "$exe" >"$log" 2>&1 &
    APP_PID=$!
    for ((i = 0; i < 300; i++)); do
        win=$(xdotool search --pid "$APP_PID" --onlyvisible --name 'Измерение' 2>/dev/null | head -n 1) || true
        [ -n "$win" ] && break
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        if kill -0 "$APP_PID" 2>/dev/null; then
            fail "$label: no window named 'Измерение' within 30 s"
            kill -KILL "$APP_PID"
        else
            wait "$APP_PID"
            fail "$label: the program exited with status $? before its window appeared"
        fi
        wait "$APP_PID" 2>/dev/null
        APP_PID=
        sed 's/^/    /' "$log" >&2
        return
    fi
    echo "$label: window $win is on $DISPLAY"

    kill -TERM "$APP_PID"
    for ((i = 0; i < 100; i++)); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        fail "$label: still running 10 s after SIGTERM"
        kill -KILL "$APP_PID"
        wait "$APP_PID" 2>/dev/null
    else
        wait "$APP_PID" && rc=0 || rc=$?
        # 128 + SIGTERM, whether the program returned it or the signal ended it.
        [ "$rc" -eq 143 ] || fail "$label: exit status $rc after SIGTERM, expected 143"
    fi
    APP_PID=
}

# check_file <path> <what> [<text `file -b` must contain>]
check_file() {
    local path=$1 what=$2 kind=${3:-}
    if [ ! -f "$path" ]; then
        fail "$what: $path is missing"
    elif [ -n "$kind" ] && ! file -b "$path" | grep -qF "$kind"; then
        fail "$what: $path is '$(file -b "$path")', expected '$kind'"
    fi
}

# check_desktop_integration <root> <datadir> <version>: the desktop entry,
# metainfo and icons under <root>/<datadir> are valid and agree with each other
# and with the project's version.
check_desktop_integration() {
    local root=$1 share=$1/$2 version=$3 id=io.github.voltlab.Voltlab
    local desktop metainfo icon exec release
    desktop=$share/applications/$id.desktop
    metainfo=$share/metainfo/$id.metainfo.xml
    check_file "$desktop" "desktop entry"
    check_file "$metainfo" "AppStream metainfo" "XML"
    local size
    for size in 16 22 24 32 48 64 128 256; do
        check_file "$share/icons/hicolor/${size}x$size/apps/voltlab.png" "${size}x$size icon" \
            "PNG image data, $size x $size, 8-bit/color RGBA"
    done
    check_manual "$share/man/man1/voltlab.1" "manual page"
    check_manual "$share/man/ru/man1/voltlab.1" "Russian manual page"
    check_file "$share/icons/hicolor/scalable/apps/voltlab.svg" "scalable icon" "SVG"
    [ -f "$desktop" ] && [ -f "$metainfo" ] || return 0

    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    # The metainfo names <developer> for AppStream 1.0 and <developer_name>
    # beside it for 0.16 (Debian 12), which knows only that: each calls the
    # other's an unknown or a deprecated tag, an info that --strict fails on.
    # The project has no web site, so the metainfo names none, which AppStream
    # 1.0 (Debian 13) warns of.
    local as_opts
    case "$(appstreamcli --version)" in
    *" 0."*) as_opts="--override=unknown-tag=pedantic" ;;
    *) as_opts="--override=url-homepage-missing=pedantic,developer-name-tag-deprecated=pedantic" ;;
    esac
    # shellcheck disable=SC2086
    appstreamcli validate --strict --no-net $as_opts "$metainfo" ||
        fail "appstreamcli --strict rejects $metainfo"
    # Nothing may point to an address no one has: made-up mail hosts.
    local made_up
    made_up=$(grep -EHio '[^[:space:]<>"]*(example\.(org|com|net)|\.example\b)[^[:space:]<>"]*' \
        "$desktop" "$metainfo")
    [ -z "$made_up" ] || fail "made-up addresses: $made_up"
    # The tree check also finds the desktop file the metainfo launches.
    # shellcheck disable=SC2086
    appstreamcli validate-tree --no-net $as_opts "$root" ||
        fail "appstreamcli validate-tree rejects $root"

    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$icon" = voltlab ] || fail "desktop entry: Icon=$icon, expected voltlab"
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    [ "$exec" = voltlab ] || fail "desktop entry: Exec=$exec, expected voltlab"
    grep -q '^Name=Измерение' "$desktop" || fail "desktop entry: the Name is not the Russian title"
    grep -qF "<binary>$exec</binary>" "$metainfo" || fail "metainfo does not provide the binary $exec"
    # What software centres show or filter on, and appstreamcli lets pass when absent.
    for element in '<project_license>GPL-3.0-or-later</project_license>' \
        "<launchable type=\"desktop-id\">$id.desktop</launchable>" '<content_rating type="oars-'; do
        grep -qF "$element" "$metainfo" || fail "metainfo lacks $element"
    done
    # Releases go newest first; a version bump must reach the metainfo too.
    release=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="//; s/"$//')
    [ "$release" = "$version" ] ||
        fail "metainfo: newest release is '$release', the project is $version"
}

# check_manual <page> <what>: a troff page, as installed or gzip-compressed as
# Debian installs it, whose exit status names every signal the program ends
# on with the display put back.
check_manual() {
    local page=$1 what=$2 text sig
    [ -f "$page" ] || [ ! -f "$page.gz" ] || page=$page.gz
    [ -f "$page" ] || { fail "no $what at $1"; return; }
    text=$(zcat -f "$page")
    printf '%s\n' "$text" | file - | grep -q troff || fail "$what $page is not troff"
    for sig in SIGINT SIGTERM SIGHUP SIGQUIT SIGUSR1 SIGPIPE SIGALRM; do
        printf '%s\n' "$text" | grep -q "$sig" || fail "$what $page does not name $sig"
    done
}

# check_no_runpath <executable>: installed programs find their libraries the
# system's way; a RUNPATH ($ORIGIN) is refused by distributions.
check_no_runpath() {
    local found
    found=$(readelf -d "$1" 2>/dev/null | grep -E '\((RPATH|RUNPATH)\)')
    [ -z "$found" ] || fail "$1 has $found"
}

# install_cross_deps <arch> <profiles>: Debian's cross toolchain for <arch> and
# the package's build dependencies for it (multiarch), from the source tree
# copied to $WORK/src. Changes the system's dpkg architectures: root, in a
# throw-away system.
install_cross_deps() {
    local arch=$1 profiles=$2
    dpkg --add-architecture "$arch"
    apt-get update -q >"$WORK/apt.log" 2>&1 || {
        tail -n 20 "$WORK/apt.log" >&2
        fatal "apt-get update failed"
    }
    apt-get install -y -q --no-install-recommends "crossbuild-essential-$arch" dpkg-dev file \
        >>"$WORK/apt.log" 2>&1 || {
        tail -n 20 "$WORK/apt.log" >&2
        fatal "cannot install crossbuild-essential-$arch"
    }
    if [ ! -d "$WORK/src" ]; then
        mkdir "$WORK/src"
        tar -C "$SRC" --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude=./obj-* -cf - . |
            tar -C "$WORK/src" -xf - || fatal "cannot copy the source tree"
    fi
    (cd "$WORK/src" && apt-get build-dep -y -q -a "$arch" -P "$profiles" ./) >>"$WORK/apt.log" 2>&1 || {
        tail -n 30 "$WORK/apt.log" >&2
        fatal "cannot install the build dependencies for $arch"
    }
}
