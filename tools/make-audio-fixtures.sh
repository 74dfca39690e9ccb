#!/usr/bin/env bash
# make-audio-fixtures.sh <out dir>
# Synthesises the sound fixtures of the audio tests and benchmarks with sox
# and oggenc. Everything is a pure tone or a sweep, so it is deterministic
# and recognisable in the mixed output.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
q() { sox -q -D "$@"; }

# WAV: 16-bit PCM.
q -n -r 44100 -c 1 -b 16 mono.wav synth 0.5 sine 440 gain -6
q -n -r 44100 -c 2 -b 16 stereo.wav synth 0.5 sine 440 sine 660 gain -6
q -n -r 48000 -c 1 -b 16 rate48k.wav synth 0.5 sine 1000 gain -6
q -n -r 22050 -c 1 -b 16 rate22k.wav synth 0.5 sine 440 gain -6
# Larger than the in-memory limit of WAV sounds (209,716 bytes).
q -n -r 44100 -c 2 -b 16 large.wav synth 2 sine 300 sine 500 gain -6
# A rising sweep longer than the four seconds of a stream's ring: a repeat
# or a gap shows up as a jump in frequency or silence.
q -n -r 44100 -c 1 -b 16 "$tmp/sweep.wav" synth 6 sine 200-2000 gain -6
cp "$tmp/sweep.wav" sweep.wav

# Ogg Vorbis.
q -n -r 44100 -c 1 -b 16 "$tmp/m.wav" synth 1 sine 440 gain -6
q -n -r 44100 -c 2 -b 16 "$tmp/s.wav" synth 1 sine 440 sine 660 gain -6
q -n -r 48000 -c 2 -b 16 "$tmp/r.wav" synth 1 sine 1000 sine 500 gain -6
q -n -r 44100 -c 6 -b 16 "$tmp/6.wav" synth 1 sine 200 sine 300 sine 400 sine 500 sine 600 sine 700 gain -6
q -n -r 44100 -c 2 -b 16 "$tmp/music.wav" synth 10 pinknoise sine 300 gain -12
oggenc -Q --serial 1 -o mono.ogg "$tmp/m.wav"
oggenc -Q --serial 2 -o stereo.ogg "$tmp/s.wav"
oggenc -Q --serial 3 -o rate48k.ogg "$tmp/r.wav"
oggenc -Q --serial 4 -o six.ogg "$tmp/6.wav"
oggenc -Q --serial 5 -o music.ogg "$tmp/music.wav"
oggenc -Q --serial 6 -o sweep.ogg "$tmp/sweep.wav"
touch stamp
