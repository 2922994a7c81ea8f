#!/usr/bin/env bash
# Runs one test executable in a throw-away home: the real user's settings,
# data and keyring are never touched.
set -euo pipefail
mode=$1; shift
case "$mode" in
  *-session)
    # Inside the X server or the bus started below: the same throw-away home.
    tmp=$KV_TEST_HOME ;;
  *)
    # Whatever the test starts (a bus daemon, the X server, the window
    # manager, a keyring, the application) ends with it, also when ctest
    # kills it at its limit: the test runs in a process group of its own,
    # and once its first process has ended, however it ended, a watcher
    # kills what is left of the group and removes the home. The watcher
    # stands outside the test's process tree, where ctest's kill of that
    # tree does not reach it, in a session of its own.
    # The process group from /proc (after the command's name: state, parent, group).
    read -r stat </proc/$$/stat
    read -r _ _ group _ <<<"${stat##*) }"
    if [ "$group" != "$$" ]; then
        exec setsid -w "$0" "$mode" "$@"
    fi
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/kv-test.XXXXXX")
    export KV_TEST_HOME=$tmp
    ( setsid bash -c 'tail -s 0.2 --pid="$1" -f /dev/null; kill -KILL -- "-$1" 2>/dev/null; rm -rf "$2"' \
          group-watcher $$ "$tmp" </dev/null >/dev/null 2>&1 & ) ;;
esac
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset KESTRELVIEW_API KESTRELVIEW_SESSION_API KESTRELVIEW_WEB KESTRELVIEW_DATA_DIR \
      KESTRELVIEW_BETA KESTRELVIEW_INTERNAL KESTRELVIEW_SNAPSHOT KESTRELVIEW_APPEARANCE
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
case "$mode" in
  # Nothing of the desktop's session bus (its portal's dark setting, its
  # keyring) answers a test that does not bring its own.
  plain) unset DBUS_SESSION_BUS_ADDRESS; exec "$@" ;;
  keyring)
    exec dbus-run-session -- sh -c 'echo testpw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@" ;;
  atspi)
    # What a screen reader reads: Qt's AT-SPI bridge needs X, and the test
    # makes its own private session bus the accessibility bus.
    exec dbus-run-session --config-file="$(dirname "$0")/private-session-bus.conf" -- \
         xvfb-run -a -s "-screen 0 1600x1000x24" "$0" atspi-session "$@" ;;
  atspi-session) export QT_QPA_PLATFORM=xcb; exec "$@" ;;
  x11)
    unset DBUS_SESSION_BUS_ADDRESS
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" x11-session "$@" ;;
  x11-session)
    # Inside the X server, under a real window manager, so that moves,
    # resizes, desktops and focus behave as on a desktop: openbox with two
    # desktops and no switch popup. The test starts once openbox has taken
    # the screen (it runs --startup after setting _NET_SUPPORTING_WM_CHECK).
    export QT_QPA_PLATFORM=xcb
    mkdir -p "$XDG_CONFIG_HOME/openbox"
    sed -e 's|<number>[0-9]*</number>|<number>2</number>|' -e 's|<popupTime>[0-9]*</popupTime>|<popupTime>0</popupTime>|' \
        /etc/xdg/openbox/rc.xml >"$XDG_CONFIG_HOME/openbox/rc.xml"
    openbox --sm-disable --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 600); do [ -e "$tmp/wm-ready" ] && break; sleep 0.05; done
    if [ ! -e "$tmp/wm-ready" ]; then cat "$tmp/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; fi
    status=0
    "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status" ;;
  *) echo "unknown test mode $mode" >&2; exit 2 ;;
esac
