#!/usr/bin/env bash
# Measures the levels again: plays runs 0-31 of every timed level with each of the content play
# test's autopilot profiles (release build), keeps the skilled profile's runs (their times,
# tallies, food mix, food on screen and whether the idea showed) in
# assets/tests/autopilot_runs.txt, the newcomer's times in assets/tests/newcomer_runs.txt and the
# practised player's in assets/tests/practised_runs.txt, and rewrites the levels, their medal
# times and DESIGN.md from them. Needs a configured release build: build/release (or the folder
# given as the first argument). A second argument, a gtest filter such as '*/city*_timed',
# measures only those levels and keeps the other levels' records as they are. QF_MEASURE_SHARDS
# sets how many processes play side by side (default: one a core; fewer while others need the
# machine).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
filter=${2:-*_timed}
# The levels as the design table has them now (the medal times follow once the runs are in).
python3 tools/levelgen/levelgen.py assets
cmake --build "$build" -j "${QF_MEASURE_SHARDS:-$(nproc)}" --target content_play_tests
# The logs stay in the build folder for reading afterwards ("offer", "lost" and "newcomers" lines).
work="$build/measure"
rm -rf "$work"
mkdir -p "$work"
shards=${QF_MEASURE_SHARDS:-$(nproc)}
measure() {  # measure <environment variable> <log prefix>
    for ((i = 0; i < shards; ++i)); do
        env "$1=32" GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
            QF_SOURCE_DIR="$PWD" QF_BINARY_DIR="$PWD/$build" \
            "$build/bin/content_play_tests" --gtest_filter="$filter" >"$work/$2$i.log" 2>&1 &
    done
    wait
}
measure QF_MEDAL_RUNS skilled
measure QF_NEWCOMER_RUNS newcomer
measure QF_PRACTISED_RUNS practised
# keep(file, tags, logs): the measured lines of those tags, and the recorded lines of the levels
# not measured this time, sorted by level.
keep() {
    local out=$1 tags=$2
    shift 2
    local measured
    measured=$(cat "$@" | grep -a "^\($tags\) " || true)
    {
        grep '^#' "$out"
        {
            echo "$measured"
            { grep -v '^#' "$out" || true; } | while read -r tag level rest; do
                # (a here-string, not a pipe: grep -q stops reading at its first match, and an echo
                # still writing would die of the broken pipe and count as no match)
                grep -q " $level " <<<"$measured" || echo "$tag $level $rest"
            done
        } | grep -v '^$' | sort -k2,2 -k1,1
    } >"$out.new" && mv "$out.new" "$out"
}
keep assets/tests/autopilot_runs.txt 'runs\|tally\|mix\|peak\|at20\|first\|idea\|lean' "$work"/skilled*.log
keep assets/tests/newcomer_runs.txt 'newcomer' "$work"/newcomer*.log
keep assets/tests/practised_runs.txt 'practised' "$work"/practised*.log
grep -ah '^medals \|^food \|^offer \|^players \|^lost ' "$work"/*.log | sort -k2
python3 tools/levelgen/levelgen.py assets
echo "$(grep -c '^runs ' assets/tests/autopilot_runs.txt) levels recorded in assets/tests/autopilot_runs.txt"
