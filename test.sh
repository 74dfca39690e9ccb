#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless:
# Xvfb with Mesa's software OpenGL, SDL's dummy audio driver and a fresh
# user data folder, so no test touches the real one.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
wuvolo_install
tools/check-programs.sh
wuvolo_build build
tools/check-tree.sh
tools/run-tests.sh build
# Loaders of outside data under AddressSanitizer and UBSan, threaded code
# under ThreadSanitizer: only the tests labelled for them are built there.
wuvolo_build build-asan -DWUVOLO_SANITIZE=address
tools/run-tests.sh build-asan --no-tests=error
wuvolo_build build-tsan -DWUVOLO_SANITIZE=thread
tools/run-tests.sh build-tsan --no-tests=error
echo "All tests passed."
