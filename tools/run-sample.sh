#!/usr/bin/env bash
# run-sample.sh <build dir>
# Starts the game in <build dir>/sample. With a display it runs until the
# window is closed; without one it runs for a few seconds under a private
# Xvfb and saves <build dir>/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(cd "$1" && pwd)
game="$dir/wuvolo"
sample="$dir/sample"
mkdir -p "$sample"
if [ -n "${DISPLAY:-}" ]; then
    cd "$sample"
    exec "$game"
fi
export LIBGL_ALWAYS_SOFTWARE=1
: "${SDL_AUDIODRIVER:=dummy}"
export SDL_AUDIODRIVER
seconds="${WUVOLO_SAMPLE_SECONDS:-4}"
echo "No display: running the game for $seconds seconds under Xvfb."
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    set -u
    cd "$1"
    "$2" &
    pid=$!
    sleep "$3"
    "$4" "$5" || echo "Screenshot failed."
    kill -TERM $pid 2>/dev/null || true
    wait $pid
    echo "Game exited with status $?"
' _ "$sample" "$game" "$seconds" "$dir/tools/xshot" "$dir/screenshot.png"
[ -f "$dir/screenshot.png" ] && echo "Screenshot: $dir/screenshot.png"
exit 0
