#!/usr/bin/env bash
# Installs what is missing, builds the game and its sample data (no tests),
# and starts the game on the sample data.
# Without a display the game runs for a few seconds under a private Xvfb and
# a screenshot is written to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
wuvolo_install
wuvolo_build_game build
exec tools/run-sample.sh build
