#!/usr/bin/env bash
# run-tests.sh <build dir> [ctest args...]
# Runs CTest headless: a private Xvfb with Mesa's software GL, SDL's dummy
# audio driver, a fresh XDG data folder and the stand-in dialog program first
# on PATH, so nothing blocks and nothing touches the user's real files.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
scratch=$(mktemp -d /tmp/wuvolo-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data"
export XDG_DATA_HOME="$scratch/data"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export PATH="$PWD/tests/fakebin:$PATH"
export WUVOLO_FAKE_DIALOG_LOG="$scratch/dialogs.log"
# Every skipped test appends its name and reason here (tests/support).
export WUVOLO_SKIP_LOG="$scratch/skips.log"
# Only the sanitizer build reads this.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$dir"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?
# A test runs alone and again in its binary's whole run: count it once.
if [ -s "$WUVOLO_SKIP_LOG" ]; then
    sort -u -t$'\t' -k1,1 "$WUVOLO_SKIP_LOG" > "$scratch/skips.sorted"
    echo "$(wc -l < "$scratch/skips.sorted") tests skipped:"
    sed 's/\t/: /' "$scratch/skips.sorted" | sed 's/^/  /'
else
    echo "0 tests skipped."
fi
exit $status
