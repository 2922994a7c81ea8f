#!/usr/bin/env bash
# Runs one test executable in a throw-away home: the real user's settings,
# data and keyring are never touched.
set -euo pipefail
mode=$1; shift
case "$mode" in
  kept)
    # Under the keeper started below.
    mode=$1; shift
    tmp=$KV_TEST_HOME ;;
  *-session)
    # Inside the X server or the bus started below: the same throw-away home.
    tmp=$KV_TEST_HOME ;;
  *)
    # Whatever the test starts (a bus daemon, the X server, the window
    # manager, a keyring, the application) ends with it, however it ends:
    # by itself, killed by ctest at its limit, or interrupted with ctest.
    # kv-test-session runs it under a keeper of its own and removes the home
    # (see tests/runner/test-session.cpp); it is built beside the tests.
    keeper=${KV_TEST_SESSION:-$(dirname "$(command -v "$1" || echo "$1")")/kv-test-session}
    if [ ! -x "$keeper" ]; then
        echo "no kv-test-session at $keeper: build it, or name it in KV_TEST_SESSION" >&2
        exit 2
    fi
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/kv-test.XXXXXX")
    export KV_TEST_HOME=$tmp
    exec "$keeper" --remove "$tmp" -- "$0" kept "$mode" "$@" ;;
esac
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset KESTRELVIEW_API KESTRELVIEW_SESSION_API KESTRELVIEW_WEB KESTRELVIEW_DATA_DIR \
      KESTRELVIEW_BETA KESTRELVIEW_INTERNAL KESTRELVIEW_SNAPSHOT KESTRELVIEW_APPEARANCE
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# An X server of the test's own. Xvfb takes the first display number that no
# other server holds (binding its socket is the test of that, so two servers
# never share one, whatever else runs on the machine) and writes the number
# back once it accepts clients; a client needs the test's cookie. The server
# ends with the test (the keeper ends whatever the test leaves).
start_x() {
    local cookie display="$tmp/x-display"
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    # The server takes every cookie in its file, whatever display it names.
    : >"$tmp/x-server-auth"
    xauth -q -f "$tmp/x-server-auth" add :0 . "$cookie"
    Xvfb -displayfd 3 -auth "$tmp/x-server-auth" -nolisten tcp -screen 0 1600x1000x24 \
        3>"$display" >"$tmp/xvfb.log" 2>&1 &
    local server=$!
    for _ in $(seq 1200); do
        grep -q '^[0-9][0-9]*$' "$display" 2>/dev/null && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    if ! grep -q '^[0-9][0-9]*$' "$display" 2>/dev/null; then
        cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1
    fi
    export DISPLAY=":$(cat "$display")" XAUTHORITY="$tmp/Xauthority" QT_QPA_PLATFORM=xcb
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
}

# Runs the test program; with KV_TEST_PART=k/n set, only the k-th of n
# shares of its test functions (every n-th, from the k-th on), so that one
# long program runs as several ctest entries, each well inside its limit.
run_test() {
    if [ -z "${KV_TEST_PART:-}" ]; then exec "$@"; fi
    local k=${KV_TEST_PART%/*} n=${KV_TEST_PART#*/} i=0 listed
    local functions=()
    listed=$(QT_QPA_PLATFORM=offscreen "$1" -functions) || { echo "cannot list the functions of $1" >&2; exit 1; }
    while read -r name; do
        name=${name%"()"}
        [ -n "$name" ] || continue
        [ $((i % n + 1)) -eq "$k" ] && functions+=("$name")
        i=$((i + 1))
    done <<<"$listed"
    if [ ${#functions[@]} -eq 0 ]; then echo "part $KV_TEST_PART of $1 holds no function" >&2; exit 1; fi
    exec "$@" "${functions[@]}"
}

# A test's own bus listens inside its home, so that a killed daemon's socket
# goes with the home.
bus=$tmp/session-bus.conf
case "$mode" in
  keyring|atspi|x11)
    sed "s|<listen>.*</listen>|<listen>unix:dir=$XDG_RUNTIME_DIR</listen>|" \
        "$(dirname "$0")/private-session-bus.conf" >"$bus" ;;
esac
case "$mode" in
  # Nothing of the desktop's session bus (its portal's dark setting, its
  # keyring) answers a test that does not bring its own.
  plain) unset DBUS_SESSION_BUS_ADDRESS; run_test "$@" ;;
  keyring)
    # The keyring takes its name on the bus after its start has returned
    # (under load, seconds after), and this bus starts nothing on demand:
    # the test starts once the name is taken.
    exec dbus-run-session --config-file="$bus" -- sh -c '
        echo testpw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
        for _ in $(seq 1200); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true" && exec "$@"
            sleep 0.05
        done
        echo "the keyring took no name on the bus" >&2; exit 1' sh "$0" keyring-session "$@" ;;
  keyring-session) run_test "$@" ;;
  atspi)
    # What a screen reader reads: Qt's AT-SPI bridge needs X, and the test
    # makes its own private session bus the accessibility bus.
    exec dbus-run-session --config-file="$bus" -- "$0" atspi-session "$@" ;;
  atspi-session) start_x; run_test "$@" ;;
  x11)
    # A bus of its own: one autolaunched by the test's first D-Bus call
    # would fork away from the test.
    exec dbus-run-session --config-file="$bus" -- "$0" x11-session "$@" ;;
  x11-session)
    start_x
    # Inside the X server, under a real window manager, so that moves,
    # resizes, desktops and focus behave as on a desktop: openbox with two
    # desktops and no switch popup. The test starts once openbox has taken
    # the screen (it runs --startup after setting _NET_SUPPORTING_WM_CHECK).
    mkdir -p "$XDG_CONFIG_HOME/openbox"
    sed -e 's|<number>[0-9]*</number>|<number>2</number>|' -e 's|<popupTime>[0-9]*</popupTime>|<popupTime>0</popupTime>|' \
        /etc/xdg/openbox/rc.xml >"$XDG_CONFIG_HOME/openbox/rc.xml"
    openbox --sm-disable --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 600); do [ -e "$tmp/wm-ready" ] && break; sleep 0.05; done
    if [ ! -e "$tmp/wm-ready" ]; then cat "$tmp/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; fi
    status=0
    (run_test "$@") || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status" ;;
  *) echo "unknown test mode $mode" >&2; exit 2 ;;
esac
