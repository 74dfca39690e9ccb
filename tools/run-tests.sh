#!/usr/bin/env bash
# run-tests.sh <build dir> [--once] [ctest args...]
# Runs CTest headless: private Xvfb servers with Mesa's software GL, SDL's
# dummy audio driver, a fresh XDG data folder and the stand-in dialog program
# first on PATH, so nothing blocks and nothing touches the user's real files.
# Every test that opens windows gets one of the displays to itself (the CTest
# resource "displays"; tests/support reads which one it was given), so such
# tests run side by side, one per display. --once runs each test one time: the test binaries
# whole and the tests that are no gtest binary (label "once"); without it,
# whatever the ctest arguments select. The run ends with the slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
select=()
if [ "${1:-}" = "--once" ]; then
    select=(-L '^once$')
    shift
fi
scratch=$(mktemp -d /tmp/wuvolo-test.XXXXXX)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${servers[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/data"
export XDG_DATA_HOME="$scratch/data"
# Each test process makes its own data folder in there (tests/support).
export WUVOLO_SEPARATE_DATA=1
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export PATH="$PWD/tests/fakebin:$PATH"
export WUVOLO_FAKE_DIALOG_LOG="$scratch/dialogs.log"
# Every skipped test appends its name and reason here (tests/support).
export WUVOLO_SKIP_LOG="$scratch/skips.log"
# Only the sanitizer builds read these.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
jobs=$(nproc 2>/dev/null || echo 2)

# A display for every four jobs, and two from two jobs up
# (WUVOLO_TEST_DISPLAYS overrides): a window test draws with software GL on
# several threads of its own, so more of them at once only starve each
# other and their X servers, while on two cores a single display leaves one
# core waiting behind the window tests. (Three displays on eight cores
# take the tests stage from about 580 s to 370 s, but a game start there
# has twice lost its X11 video and fallen back to a window with no focus.)
# Each server picks a free number and writes it when it is ready to take
# clients.
displays=$(((jobs + 3) / 4))
if [ "$jobs" -ge 2 ] && [ "$displays" -lt 2 ]; then
    displays=2
fi
displays=${WUVOLO_TEST_DISPLAYS:-$displays}
spec="$scratch/displays.json"
entries=()
for i in $(seq "$displays"); do
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display.$i" \
        >"$scratch/xvfb.$i.log" 2>&1 &
    servers+=($!)
done
for i in $(seq "$displays"); do
    for _ in $(seq 200); do
        [ -s "$scratch/display.$i" ] && break
        if ! kill -0 "${servers[$((i - 1))]}" 2>/dev/null; then
            echo "run-tests: Xvfb did not start:"
            cat "$scratch/xvfb.$i.log"
            exit 1
        fi
        sleep 0.05
    done
    number=$(tr -dc '0-9' < "$scratch/display.$i")
    if [ -z "$number" ]; then
        echo "run-tests: Xvfb gave no display number"
        exit 1
    fi
    entries+=("{\"id\": \"$number\", \"slots\": 1}")
done
(
    IFS=,
    echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [${entries[*]}]}]}"
) > "$spec"

cd "$dir"
status=0
# Tests that open no window of their own still find a display here.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 -j "$jobs" --resource-spec-file "$spec" \
    ${select[@]+"${select[@]}"} "$@" | tee "$scratch/ctest.log" || status=$?
# A test that ran alone and again in its binary's whole run counts once.
if [ -s "$WUVOLO_SKIP_LOG" ]; then
    sort -u -t$'\t' -k1,1 "$WUVOLO_SKIP_LOG" > "$scratch/skips.sorted"
    echo "$(wc -l < "$scratch/skips.sorted") tests skipped:"
    sed 's/\t/: /' "$scratch/skips.sorted" | sed 's/^/  /'
else
    echo "0 tests skipped."
fi
echo "The 20 slowest tests:"
# awk reads the whole list: a reader that stops early (head) would end sort
# with SIGPIPE now and then, and pipefail would make that the run's status.
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' \
    "$scratch/ctest.log" | sort -rn | awk 'NR <= 20 { printf "  %8.2f s  %s\n", $1, $2 }'
exit $status
