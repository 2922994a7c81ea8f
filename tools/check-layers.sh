#!/usr/bin/env bash
# Every folder of src/ may include headers from its own level and below, never
# from above: prints each include that runs against the order and fails.
set -euo pipefail
cd "$(dirname "$0")/../src"
level() {
    case "$1" in
        model) echo 0 ;;
        platform) echo 1 ;;
        service) echo 2 ;;
        account) echo 3 ;;
        store) echo 4 ;;
        ui/common) echo 5 ;;
        ui/chart) echo 6 ;;
        ui/rankings|ui/tour|ui/floating) echo 7 ;;
        ui/page) echo 8 ;;
        ui/shell) echo 9 ;;
        .) echo 10 ;;  # main.cpp
        *) echo "unknown folder $1" >&2; exit 2 ;;
    esac
}
bad=0
while IFS= read -r file; do
    dir=$(dirname "$file"); dir=${dir#./}
    own=$(level "$dir")
    while IFS= read -r header; do
        hdir=$(dirname "$header")
        [ -d "$hdir" ] || continue  # a generated header (BuildInfo.h)
        theirs=$(level "$hdir")
        if [ "$theirs" -gt "$own" ]; then
            echo "$file includes $header, which lies above it"
            bad=1
        elif [ "$theirs" -eq "$own" ] && [ "$hdir" != "$dir" ]; then
            # rankings, tour and floating share a level and stay apart
            echo "$file includes $header, from a folder beside it"
            bad=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp')
exit $bad
