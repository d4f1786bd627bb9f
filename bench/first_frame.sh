#!/bin/bash
# SPDX-License-Identifier: MIT
# Time to the first frame: the viewer started with a model under Xvfb (Mesa's
# software GL), against f3d rendering the same file to an image and, when a
# second build folder is given, against the viewer of that build, in one run.
# A first start of the viewer with the model is watched until the display
# differs from the viewer's empty window in more than 1.5% of the pixels and
# stops changing: the pixels that differ are where the model shows. The
# viewer's time then runs from its start until a screenshot differs from the
# empty window in more than a quarter of those pixels and in hardly any other
# (0.2% of the screen). Screenshots are taken back to back (xwd when there is
# one: it takes about half as long as import), each stamped when it starts; the
# model appeared between the start of the last screenshot without it and the
# start of the first with it, and the time is the middle of that interval, so
# it is off by at most half a screenshot either way. f3d's time is its whole
# process with --output. Best of three each, printed with the ratios (below 1:
# ours comes first). Needs Xvfb and ImageMagick (import, compare, convert);
# f3d and xwd are optional.
#
#   bench/first_frame.sh [build folder] [model file] [baseline build folder]
# OV_FIRST_FRAME_SHOT=file.png keeps the picture of the model shown.
# Without a model file the 2,000,000-triangle benchmark torus is written as
# binary STL (by ov_peer_bench) to a temporary folder.
set -u
build=${1:-build}
model=${2:-}
baseline=${3:-}
viewer=$build/viewer/Velmora
rounds=3
width=1280
height=1024
threshold=$((width * height * 15 / 1000))

for tool in Xvfb import compare; do
    if ! command -v "$tool" > /dev/null; then
        echo "first frame: $tool is not available"
        exit 0
    fi
done
if [ ! -x "$viewer" ]; then
    echo "first frame: $viewer is not built"
    exit 0
fi
baseline_viewer=
if [ -n "$baseline" ]; then
    baseline_viewer=$baseline/viewer/Velmora
    if [ ! -x "$baseline_viewer" ]; then
        echo "first frame: $baseline_viewer is not built"
        exit 0
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ovframe-XXXXXX")
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$model" ]; then
    "$build/bench/ov_peer_bench" --write "$work" 1000 1000 stl > /dev/null || exit 1
    model=$work/torus.stl
fi

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 "${width}x${height}x24" -br -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
done
export DISPLAY=:$display
# The viewer keeps its settings in a folder of this run, emptied before every
# start so that each start looks the same (window layout, recent files).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
# Starts the viewer $program with the arguments.
program=$viewer
start_viewer() {
    rm -rf "$HOME"
    mkdir -p "$XDG_CONFIG_HOME"
    "$program" "$@" > /dev/null 2>&1 &
}

now() { date +%s.%N; }
# Whether $2 is a number above $1 (compare may print 1.2e+06).
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b + 0 > a + 0 && b != "") }'; }
# $1 - $2 in seconds, or $1 / $2.
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
if command -v xwd > /dev/null; then
    shot_type=xwd
    shot() { xwd -root -silent > "$1" 2> /dev/null; }
else
    shot_type=ppm
    shot() { import -window root "$1" 2> /dev/null; }
fi
# A screenshot kept as PNG (not timed).
shot_png() { shot "$work/shot.$shot_type" && convert "$work/shot.$shot_type" "$1"; }
# Pixels that differ between two screenshots (beyond a little noise).
differing() { compare -metric AE -fuzz 1% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Starts the viewer (with the arguments after the first two) and keeps as $1
# the first picture that differs from the black display, and from the empty
# window once that is known, in more than $2 pixels and that the next
# screenshot repeats; false when none comes within two minutes.
settle() {
    local out=$1 limit=$2 previous='' i pid
    shift 2
    start_viewer "$@"
    pid=$!
    for i in $(seq 480); do
        sleep 0.25
        shot_png "$work/settle-$i.png" || continue
        if [ -n "$previous" ] && above "$limit" "$(differing "$work/black.png" "$previous")" &&
            { [ ! -e "$work/empty.png" ] || above "$limit" "$(differing "$work/empty.png" "$previous")"; } &&
            ! above 0 "$(differing "$previous" "$work/settle-$i.png")"; then
            cp "$previous" "$out"
            break
        fi
        previous=$work/settle-$i.png
    done
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    rm -f "$work"/settle-*
    [ -e "$out" ]
}

# The empty window: the viewer without a file. Then the model as the viewer
# shows it: a start with the model, once the display differs from the empty
# window and stops changing.
shot_png "$work/black.png"
if ! settle "$work/empty.png" 0; then
    echo "first frame: the viewer's empty window never settled"
    exit 0
fi
if ! settle "$work/shown.png" "$threshold" "$model"; then
    echo "first frame: the viewer never showed the model"
    exit 0
fi
[ -n "${OV_FIRST_FRAME_SHOT:-}" ] && cp "$work/shown.png" "$OV_FIRST_FRAME_SHOT"

# Where the model shows: the pixels in which the settled picture differs from
# the empty window (the model's colour may change from start to start, its
# place does not).
compare -metric AE -fuzz 1% "$work/shown.png" "$work/empty.png" -compose src -highlight-color white \
    -lowlight-color black "$work/mask.png" 2> /dev/null
masked=$(differing "$work/shown.png" "$work/empty.png")
close=$((width * height * 2 / 1000))
# Whether a screenshot shows the model: more than a quarter of the model's
# pixels differ from the empty window (a model whose colour is near the
# background's in places still counts) and hardly any other pixel does (a
# window not yet mapped or not yet painted differs everywhere).
is_shown() {
    local all inside
    all=$(differing "$1" "$work/empty.png")
    convert "$work/empty.png" "$1" "$work/mask.png" -composite "$work/inside.ppm"
    inside=$(differing "$work/inside.ppm" "$work/empty.png")
    above $((masked / 4)) "$inside" && ! above "$close" "$(minus "$all" "$inside")"
}

# One start of the viewer $program with the model: seconds from the start to
# the first screenshot that shows the model (the middle of the interval between
# its start and the start of the screenshot before it). Screenshots are taken
# back to back and only every fourth is looked at while the viewer runs; the
# earlier ones are looked at once the model shows.
viewer_run() {
    local start pid i=0 found='' first='' j seconds=failed before
    rm -f "$work"/s-*
    start=$(now)
    start_viewer "$model"
    pid=$!
    while kill -0 "$pid" 2> /dev/null; do
        i=$((i + 1))
        now > "$work/s-$i.t"
        shot "$work/s-$i.$shot_type" || { i=$((i - 1)); continue; }
        if [ $((i % 4)) = 0 ] && is_shown "$work/s-$i.$shot_type"; then
            found=$i
            break
        fi
        above 120 "$(minus "$(now)" "$start")" && break
    done
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    if [ -n "$found" ]; then
        first=$found
        for j in $((found - 3)) $((found - 2)) $((found - 1)); do
            if [ "$j" -gt 0 ] && is_shown "$work/s-$j.$shot_type"; then
                first=$j
                break
            fi
        done
        before=$start
        [ "$first" -gt 1 ] && before=$(cat "$work/s-$((first - 1)).t")
        seconds=$(awk -v a="$before" -v b="$(cat "$work/s-$first.t")" -v s="$start" \
            'BEGIN { printf "%.3f", (a + b) / 2 - s }')
    fi
    rm -f "$work"/s-*
    echo "$seconds"
}

f3d_run() {
    local start end
    rm -f "$work/f3d.png"
    start=$(now)
    if f3d --output="$work/f3d.png" --resolution="$width,$height" "$model" > /dev/null 2>&1 &&
        [ -s "$work/f3d.png" ]; then
        end=$(now)
        minus "$end" "$start"
    else
        echo failed
    fi
}

best() { # the smallest number among the arguments, or "failed"
    printf '%s\n' "$@" | grep -v failed | sort -g | head -1 | grep . || echo failed
}

# The rounds take turns: this build, the baseline build, f3d.
ours=()
based=()
theirs=()
has_f3d=$(command -v f3d > /dev/null && echo yes || echo no)
for _ in $(seq "$rounds"); do
    program=$viewer
    ours+=("$(viewer_run)")
    if [ -n "$baseline_viewer" ]; then
        program=$baseline_viewer
        based+=("$(viewer_run)")
    fi
    [ "$has_f3d" = yes ] && theirs+=("$(f3d_run)")
done
# A ratio of two best times, or nothing when either failed.
ratio() { [ "$1" != failed ] && [ "$2" != failed ] && divide "$1" "$2"; }
ours_best=$(best "${ours[@]}")
printf 'first frame of %s (best of %d; Xvfb %dx%d, Mesa software GL)\n' "$(basename "$model")" "$rounds" "$width" "$height"
printf '  %-34s %s s  (runs: %s)  %s\n' "Velmora, start to model shown" "$ours_best" "${ours[*]}" "$build"
if [ -n "$baseline_viewer" ]; then
    based_best=$(best "${based[@]}")
    printf '  %-34s %s s  (runs: %s)  %s\n' "Velmora (baseline build)" "$based_best" "${based[*]}" "$baseline"
    printf '  ratio ours / baseline: %sx\n' "$(ratio "$ours_best" "$based_best")"
fi
if [ "$has_f3d" = no ]; then
    printf '  %-34s not available\n' "f3d --output"
    exit 0
fi
theirs_best=$(best "${theirs[@]}")
printf '  %-34s %s s  (runs: %s)\n' "f3d --output, whole process" "$theirs_best" "${theirs[*]}"
printf '  ratio ours / f3d: %sx (goal: at most 1x)\n' "$(ratio "$ours_best" "$theirs_best")"
if [ -n "$baseline_viewer" ]; then
    printf '  ratio baseline / f3d: %sx\n' "$(ratio "$based_best" "$theirs_best")"
fi
