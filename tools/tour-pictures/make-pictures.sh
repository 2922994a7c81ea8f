#!/usr/bin/env bash
# Makes the guided tour's pictures (resources/tour/*.png) with the
# application's own screenshot mode, against the sample market, each from a
# data folder prepared here (its lists.json). Every window is captured at
# twice its size (two device pixels a point), so that the pictures stay sharp
# on a screen of twice the density; the tour shows them at half their pixel
# size or smaller. Re-run it whenever the views change:
#   tools/tour-pictures/make-pictures.sh [build-folder]
# The build folder (default: build) must hold kestrelview, sample-market and
# tour-crop. When a capture fails, the script stops with an error and leaves
# the pictures it has not yet made as they were.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
app=$build/src/kestrelview
market=$build/tools/sample-market/sample-market
crop=$build/tools/tour-pictures/tour-crop
out=$root/resources/tour
for tool in "$app" "$market" "$crop"; do
    [ -x "$tool" ] || { echo "make-pictures: $tool is missing; build first" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    # TOUR_PICTURES_KEEP=FOLDER keeps the whole-window captures, for choosing crops.
    [ -n "${TOUR_PICTURES_KEEP:-}" ] && mkdir -p "$TOUR_PICTURES_KEEP" && cp "$work"/*.png "$TOUR_PICTURES_KEEP"/ 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A fixed moment (a Friday afternoon, the market open) keeps the pictures the same run to run.
"$market" --port-file "$work/port" --now 2026-03-13T19:30:00Z >"$work/market.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "make-pictures: the sample market did not start" >&2; exit 1; }
origin="http://127.0.0.1:$(cat "$work/port")/"

# One list as JSON: list N NAME BENCHMARK PRESET "TICKERS" [SCENARIO FROM TO]. The
# list numbered 1 was opened last, so it comes first and is shown.
list() {
    local n=$1 name=$2 benchmark=$3 preset=$4 tickers=$5 scenario=${6:-} from=${7:-} to=${8:-}
    local id
    id=$(printf '00000000-0000-4000-8000-%012d' "$n")
    local accessed=$((1773400000000 - n * 3600000))
    local symbols
    symbols=$(printf '"%s",' $tickers)
    printf '{"id":"%s","name":"%s","tickers":[%s],"benchmark":"%s","preset":"%s",' \
        "$id" "$name" "${symbols%,}" "$benchmark" "$preset"
    printf '"createdAt":1767225600000,"lastModifiedAt":%s,"lastAccessedAt":%s' "$accessed" "$accessed"
    [ -n "$scenario" ] && printf ',"scenario":"%s","rangeStart":"%s","rangeEnd":"%s"' "$scenario" "$from" "$to"
    printf '}'
}

# A fresh data folder holding these lists: folder NAME LIST...
folder() {
    local dir=$work/data/$1
    shift
    mkdir -p "$dir"
    local IFS=,
    printf '[%s]' "$*" >"$dir/lists.json"
    echo "$dir"
}

# Device pixels per point of every capture.
scale=2

# Captures a window: shoot NAME DATA-FOLDER SIZE WINDOW [VARIABLE=VALUE...].
# The web origin is the sample market's unless the arguments say
# KESTRELVIEW_WEB= (the built-in address). A window that never shows, or a
# picture that is not written, stops the script.
shoot() {
    local name=$1 data=$2 size=$3 window=$4
    shift 4
    local home=$work/home/$name
    mkdir -p "$home/config/Kestrelview"
    # The one-time tip about the widgets' hot key is not part of the pictures.
    printf '[General]\nwidgetShortcutTipSeen=true\n' >"$home/config/Kestrelview/Kestrelview.ini"
    local web=(KESTRELVIEW_WEB="$origin") extra=() arg
    for arg in "$@"; do
        if [ "$arg" = KESTRELVIEW_WEB= ]; then web=(); else extra+=("$arg"); fi
    done
    if ! env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
        QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale LANG=C.UTF-8 \
        KESTRELVIEW_DATA_DIR="$data" KESTRELVIEW_API="$origin" "${web[@]}" \
        KESTRELVIEW_SNAPSHOT="$work/$name.png" KESTRELVIEW_SNAPSHOT_SIZE="$size" \
        KESTRELVIEW_SNAPSHOT_WINDOW="$window" KESTRELVIEW_APPEARANCE=light "${extra[@]}" \
        timeout 60 "$app" >"$work/$name.log" 2>&1 || [ ! -s "$work/$name.png" ]; then
        echo "make-pictures: no $window window for $name ($(tail -n 1 "$work/$name.log"))" >&2
        exit 1
    fi
}

# Cuts a picture out of a capture: picture NAME CAPTURE X Y W H MAXWIDTH,
# all in points.
picture() {
    local name=$1 capture=$2
    shift 2
    "$crop" "$work/$capture.png" "$out/$name.png" "$scale" "$@"
    echo "resources/tour/$name.png"
}

megacaps="AAPL MSFT NVDA AMZN GOOGL META AVGO TSLA"
semis="NVDA AVGO AMD ARM QCOM TXN MU INTC"
many="AAPL MSFT NVDA AVGO ORCL CRM ADBE AMD CSCO ACN IBM INTU TXN QCOM NOW AMAT MU INTC LRCX KLAC ADI PANW CRWD SNPS CDNS AMZN GOOGL META TSLA JPM V MA UNH XOM LLY JNJ WMT PG HD COST"

main=$(folder main \
    "$(list 1 "Mega caps" SPY 1Y "$megacaps")" \
    "$(list 2 "Semiconductors" SMH 3Y "$semis")" \
    "$(list 3 "Dividend ideas" SPY 5Y "JNJ PG KO PEP XOM CVX")" \
    "$(list 4 "Cloud software" QQQ 2Y "CRM NOW ADBE ORCL INTU SNPS")" \
    "$(list 5 "Watchlist" QQQ YTD "PANW CRWD AMD MU")")
intraday=$(folder intraday "$(list 1 "Mega caps" SPY 1D "$megacaps")")
scenario=$(folder scenario "$(list 1 "Mega caps" SPY 1Y "$megacaps" covid-crash 2020-02-19 2020-03-23)")
late=$(folder late "$(list 1 "Semiconductors" SMH 5Y "$semis")")
lots=$(folder many "$(list 1 "Tech and leaders" SPY 1Y "$many")")

# Whole windows first; the pictures are cut from them below. Charts want a
# taller window, so that the whole chart is on screen.
tall=1320x1300
shoot main "$main" 1320x860 main
shoot main-tall "$main" $tall main
shoot main-pinned "$main" $tall main KESTRELVIEW_PIN=NVDA,META
shoot main-rankings "$main" 1320x860 main KESTRELVIEW_SNAPSHOT_SCROLL=bottom
shoot intraday "$intraday" $tall main
shoot scenario "$scenario" $tall main
shoot late "$late" 1320x860 main
shoot many "$lots" 1320x1600 main
shoot widget "$main" 1320x860 widget KESTRELVIEW_WIDGET=1
shoot readout "$main" 1320x860 readout KESTRELVIEW_WIDGET=1 KESTRELVIEW_WIDGET_HOVER=0.7
# The hero shows the page as a user sees it, with the built-in web address;
# the curated lists come from the catalogue the captures above have cached.
[ -s "$main/collections.json" ] || { echo "make-pictures: no cached catalogue for the hero" >&2; exit 1; }
shoot hero "$main" 1320x860 main KESTRELVIEW_WEB=

# The crops, in points of the captures (the sidebar is 260 wide, the page's
# column starts at 276).
# Each crop takes whole rows of controls; the widget is cut to its panel,
# whose rounded corners stay transparent. MAXWIDTH scales only the hero down.
picture hero hero 0 0 0 0 1100
picture sidebar main 0 54 260 474 0
picture workflow-input main 276 50 1018 145 0
picture workflow-chart main-tall 276 515 1018 755 0
picture workflow-rankings main-rankings 276 296 1018 400 0
picture intraday intraday 276 480 1018 790 0
picture legend main 276 200 1018 100 0
picture scenario scenario 276 300 1018 962 0
picture benchmark main 276 398 1018 115 0
picture table main-rankings 276 296 1018 540 0
picture highlight main-pinned 276 505 1018 765 0
picture many many 276 570 1018 940 0
picture widget widget 15 14 350 231 0
picture readout readout 0 0 0 0 0
picture alignment late 276 390 1018 56 0
du -ch "$out"/*.png | tail -n 1
