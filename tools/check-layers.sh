#!/usr/bin/env bash
# Every folder of src/ may include headers from its own level and below, never
# from above: prints each include that runs against the order and fails.
set -euo pipefail
cd "$(dirname "$0")/../src"
# Bash alone, no process per file or include: on a loaded machine each fork
# waits its turn, and a few thousand of them took minutes.
level() {
    case "$1" in
        model) lvl=0 ;;
        platform) lvl=1 ;;
        service) lvl=2 ;;
        account) lvl=3 ;;
        store) lvl=4 ;;
        ui/common) lvl=5 ;;
        ui/chart) lvl=6 ;;
        ui/rankings|ui/tour|ui/floating) lvl=7 ;;
        ui/page) lvl=8 ;;
        ui/shell) lvl=9 ;;
        .) lvl=10 ;;  # main.cpp
        *) echo "unknown folder $1" >&2; exit 2 ;;
    esac
}
include='^#include "([^"]*/[^"]*)"'
bad=0
while IFS= read -r file; do
    dir=${file%/*}; dir=${dir#./}
    level "$dir"; own=$lvl
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ $include ]] || continue
        header=${BASH_REMATCH[1]}
        hdir=${header%/*}
        [ -d "$hdir" ] || continue  # a generated header (BuildInfo.h)
        level "$hdir"; theirs=$lvl
        if [ "$theirs" -gt "$own" ]; then
            echo "$file includes $header, which lies above it"
            bad=1
        elif [ "$theirs" -eq "$own" ] && [ "$hdir" != "$dir" ]; then
            # rankings, tour and floating share a level and stay apart
            echo "$file includes $header, from a folder beside it"
            bad=1
        fi
    done <"$file"
done < <(find . -name '*.h' -o -name '*.cpp')
exit $bad
