#!/usr/bin/env bash
# check_no_hooks.sh <game binary> <test binary>
# Fails when the game binary holds one of the hooks through which tests
# observe the sheet, or when the test binary lacks them (then the symbol
# names read here are wrong and the first check proves nothing).
set -euo pipefail
hooks='^(event_observer|walk_observer|group_hook|loop_hook)$'
symbols() { nm -C --defined-only "$1" | awk '{print $NF}'; }
if symbols "$1" | grep -E "$hooks"; then
    echo "test hooks in $1"
    exit 1
fi
found=$(symbols "$2" | grep -cE "$hooks" || true)
if [ "$found" -ne 4 ]; then
    echo "$2 holds $found of the 4 hooks"
    exit 1
fi
echo "no test hooks in $1; all 4 in $2"
