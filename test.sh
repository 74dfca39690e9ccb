#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless:
# Xvfb with Mesa's software OpenGL, SDL's dummy audio driver and a fresh
# user data folder, so no test touches the real one. Each test runs once
# (in its binary's whole run); the log ends with each stage's time.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
stages=()
stage() {
    local name="$1"
    shift
    local start=$SECONDS status=0
    "$@" || status=$?
    stages+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
    return $status
}
report() {
    echo "Stage times:"
    for s in "${stages[@]}"; do
        echo "  $s"
    done
}
trap report EXIT
stage "install" wuvolo_install
stage "programs" tools/check-programs.sh
stage "build" wuvolo_build build
stage "tree check" tools/check-tree.sh
stage "tests" tools/run-tests.sh build --once
# Every benchmark, briefly, its figure beside its goal: where each stands,
# not a verdict (a figure over its goal does not fail the run).
stage "benchmarks" python3 tools/run-bench.py build
# Loaders of outside data and the game itself under AddressSanitizer and
# UBSan, threaded code and the game under ThreadSanitizer: only the tests
# labelled for them (and the game their play-throughs run) are built there.
stage "asan build" wuvolo_build build-asan -DWUVOLO_SANITIZE=address
stage "asan tests" tools/run-tests.sh build-asan --once --no-tests=error
stage "tsan build" wuvolo_build build-tsan -DWUVOLO_SANITIZE=thread
stage "tsan tests" tools/run-tests.sh build-tsan --once --no-tests=error
echo "All tests passed."
