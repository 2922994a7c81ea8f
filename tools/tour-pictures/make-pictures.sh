#!/usr/bin/env bash
# Makes the guided tour's pictures (resources/tour/*.png) with the
# application's own screenshot mode, against the sample market, each from a
# data folder prepared here (its lists.json). Re-run it whenever the views
# change:
#   tools/tour-pictures/make-pictures.sh [build-folder]
# The build folder (default: build) must hold kestrelview, sample-market and
# tour-crop. Pictures of windows that cannot be shown are left as they are.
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
    rm -rf "$work"
}
trap cleanup EXIT

# A fixed moment (a Friday afternoon, the market open) keeps the pictures the same run to run.
"$market" --port-file "$work/port" --now 2026-03-13T19:30:00Z >"$work/market.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "make-pictures: the sample market did not start" >&2; exit 1; }
origin="http://127.0.0.1:$(cat "$work/port")/"

# One list as JSON: list N NAME BENCHMARK PRESET "TICKERS" [SCENARIO]. The
# list numbered 1 was opened last, so it comes first and is shown.
list() {
    local n=$1 name=$2 benchmark=$3 preset=$4 tickers=$5 scenario=${6:-}
    local id
    id=$(printf '00000000-0000-4000-8000-%012d' "$n")
    local accessed=$((1773400000000 - n * 3600000))
    local symbols
    symbols=$(printf '"%s",' $tickers)
    printf '{"id":"%s","name":"%s","tickers":[%s],"benchmark":"%s","preset":"%s",' \
        "$id" "$name" "${symbols%,}" "$benchmark" "$preset"
    printf '"createdAt":1767225600000,"lastModifiedAt":%s,"lastAccessedAt":%s' "$accessed" "$accessed"
    [ -n "$scenario" ] && printf ',"scenario":"%s"' "$scenario"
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

# Captures a window: shoot NAME DATA-FOLDER SIZE WINDOW [VARIABLE=VALUE...].
# Fails softly: a window that never shows leaves no picture.
shoot() {
    local name=$1 data=$2 size=$3 window=$4
    shift 4
    local home=$work/home/$name
    mkdir -p "$home"
    if ! env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        KESTRELVIEW_DATA_DIR="$data" KESTRELVIEW_API="$origin" KESTRELVIEW_WEB="$origin" \
        KESTRELVIEW_SNAPSHOT="$work/$name.png" KESTRELVIEW_SNAPSHOT_SIZE="$size" \
        KESTRELVIEW_SNAPSHOT_WINDOW="$window" KESTRELVIEW_APPEARANCE=light "$@" \
        timeout 60 "$app" >"$work/$name.log" 2>&1; then
        echo "make-pictures: no $window window for $name ($(tail -n 1 "$work/$name.log"))" >&2
        return 1
    fi
}

# Cuts a picture out of a capture: picture NAME CAPTURE X Y W H MAXWIDTH.
picture() {
    local name=$1 capture=$2
    shift 2
    [ -f "$work/$capture.png" ] || return 0
    "$crop" "$work/$capture.png" "$out/$name.png" "$@"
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
scenario=$(folder scenario "$(list 1 "Mega caps" SPY 1Y "$megacaps" covid-crash)")
late=$(folder late "$(list 1 "Semiconductors" SMH 5Y "$semis")")
lots=$(folder many "$(list 1 "Tech and leaders" SPY 1Y "$many")")

# Whole windows first; the pictures are cut from them below.
shoot main "$main" 1320x860 main || true
shoot main-pinned "$main" 1320x860 main KESTRELVIEW_PIN=NVDA,META || true
shoot main-rankings "$main" 1320x860 main KESTRELVIEW_SNAPSHOT_SCROLL=bottom || true
shoot intraday "$intraday" 1320x860 main || true
shoot scenario "$scenario" 1320x860 main || true
shoot late "$late" 1320x860 main || true
shoot many "$lots" 1320x860 main || true
shoot widget "$main" 1320x860 widget KESTRELVIEW_WIDGET=1 || shoot widget "$main" 1320x860 main || true
shoot readout "$main" 1320x860 readout KESTRELVIEW_WIDGET=1 KESTRELVIEW_WIDGET_HOVER=0.7 \
    || shoot readout "$main" 1320x860 main KESTRELVIEW_WIDGET_HOVER=0.7 || true

# The crops, in points of a 1320 x 860 main window (the sidebar is 260 wide).
picture hero main 0 0 0 0 1100
picture sidebar main 0 0 260 0 520
picture workflow-input main 260 0 1060 230 800
picture workflow-chart main 260 200 1060 420 800
picture workflow-rankings main-rankings 260 300 1060 500 800
picture intraday intraday 260 150 1060 470 1000
picture legend main 260 150 1060 600 1000
picture scenario scenario 260 0 1060 620 1000
picture benchmark main 260 60 1060 260 1000
picture table main-rankings 260 200 1060 640 1000
picture highlight main-pinned 260 150 1060 600 1000
picture many many 260 0 1060 860 1000
picture widget widget 0 0 0 0 940
picture readout readout 0 0 0 0 380
picture alignment late 260 100 1060 260 1000

du -ch "$out"/*.png | tail -n 1
