#!/usr/bin/env bash
# make-sample-sounds.sh sounds <dir>   writes the sample's short sound effects
#                                      (committed in tools/sample/sounds)
# make-sample-sounds.sh music <dir>    writes the sample's 20 music files
#                                      under the game's names (build time)
# Everything is synthesised with sox and oggenc; nothing comes from the game.
set -euo pipefail
what="$1"
out="$2"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
q() { sox -q -D -R "$@"; }

case "$what" in
sounds)
    q -n -r 22050 -c 1 -b 16 "$out/click.wav" synth 0.04 square 1200 fade 0 0.04 0.03 gain -12
    q -n -r 22050 -c 1 -b 16 "$out/pop.wav" synth 0.08 sine 900-300 fade 0 0.08 0.06 gain -6
    q -n -r 22050 -c 1 -b 16 "$out/move.wav" synth 0.06 triangle 330 fade 0 0.06 0.05 gain -8
    q -n -r 22050 -c 1 -b 16 "$out/undo.wav" synth 0.06 triangle 440-220 fade 0 0.06 0.05 gain -8
    q -n -r 22050 -c 1 -b 16 "$out/confirm.wav" synth 0.12 sine 660 sine 990 remix 1,2 fade 0 0.12 0.08 gain -8
    q -n -r 22050 -c 1 -b 16 "$out/restart.wav" synth 0.15 sine 220-880 fade 0 0.15 0.1 gain -8
    q -n -r 22050 -c 1 -b 16 "$out/push.wav" synth 0.09 brownnoise lowpass 900 fade 0 0.09 0.06 gain -2
    q -n -r 22050 -c 1 -b 16 "$out/win.wav" synth 0.5 pluck 523 pluck 659 pluck 784 remix 1-3 \
        fade 0 0.5 0.3 gain -6
    q -n -r 22050 -c 1 -b 16 "$out/confirm_short.wav" synth 0.06 sine 880 fade 0 0.06 0.04 gain -8
    for i in 2 3 4 5; do
        q -n -r 22050 -c 1 -b 16 "$out/click_$i.wav" synth 0.04 square $((1000 + 100 * i)) \
            fade 0 0.04 0.03 gain -12
    done
    ;;
music)
    i=0
    for name in tuvo burn cave crystal editor editorsong ending factory float forest \
                garden map menu mountain noise nothing rain ruin space stars; do
        i=$((i + 1))
        f1=$((110 + 20 * i))
        f2=$((f1 * 3 / 2))
        if [ "$name" = nothing ]; then
            q -n -r 44100 -c 1 -b 16 "$tmp/$name.wav" synth 1.02 sine 0 gain -60
        else
            q -n -r 44100 -c 2 -b 16 "$tmp/$name.wav" synth 8 sine "$f1" sine "$f2" \
                tremolo 2 40 gain -14
        fi
        oggenc -Q --serial "$i" -q 0 -o "$out/$name.ogg" "$tmp/$name.wav"
    done
    ;;
*)
    echo "usage: $0 sounds|music <dir>" >&2
    exit 2
    ;;
esac
