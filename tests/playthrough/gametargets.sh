#!/usr/bin/env bash
# gametargets.sh <source dir> <build dir>
# What ./run.sh builds (tools/setup.sh, WUVOLO_GAME_TARGETS) is the game, its
# sample and the screenshot tool: none of it is built from a test or
# benchmark source, nor links GoogleTest or Google Benchmark.
set -uo pipefail
cd "$1"
. tools/setup.sh
inputs=$(ninja -C "$2" -t inputs "${WUVOLO_GAME_TARGETS[@]}") || {
    echo "gametargets: ninja knows not all of: ${WUVOLO_GAME_TARGETS[*]}"
    exit 1
}
stray=$(grep -E '(^|/)(tests|bench)/|gtest|gmock|libbenchmark' <<<"$inputs")
if [ -n "$stray" ]; then
    echo "gametargets: the game's build takes test or benchmark inputs:"
    echo "$stray" | head -20
    exit 1
fi
echo "gametargets: ${WUVOLO_GAME_TARGETS[*]}: $(wc -l <<<"$inputs") inputs, none of tests or benchmarks"
