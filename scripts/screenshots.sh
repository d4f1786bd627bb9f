#!/usr/bin/env bash
# Pictures of the viewer as a user sees it, for a person to look at: the real
# Velmora on a virtual X server with a window manager, driven from the
# keyboard. Writes PNG files into the folder given (default: screenshots/ in
# the build folder) and Velmora's stderr beside them.
#
#   scripts/screenshots.sh [build folder] [output folder]
#
# Needs Xvfb, openbox, xdotool, xwd and ImageMagick's convert (all in
# scripts/packages.txt).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/screenshots}
program=$build/viewer/Velmora
model=/usr/share/assimp/models/OBJ/spider.obj
[[ -x "$program" ]] || { echo "screenshots: no $program; build first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
display=
cleanup() {
  [[ -n "${velmora:-}" ]] && kill "$velmora" 2>/dev/null || true
  [[ -n "${wm:-}" ]] && kill "$wm" 2>/dev/null || true
  [[ -n "${server:-}" ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number: the first without a lock file.
for n in $(seq 90 140); do
  [[ -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# A fresh settings folder: the first start of a new user. No session bus runs
# here, so the toolkit keeps its own settings in memory.
export XDG_CONFIG_HOME=$work/config
export GSETTINGS_BACKEND=memory

shot() {
  sleep "${2:-1}"
  xwd -root -silent | convert xwd:- "$out/$1.png"
  echo "$out/$1.png"
}

# Waits for a window whose title matches and gives it the keyboard.
window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [[ -n "$id" ]] && break
    sleep 0.2
  done
  [[ -n "$id" ]] || { echo "screenshots: no window \"$1\"" >&2; return 1; }
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  echo "$id"
}

keys() {
  xdotool key --clearmodifiers --delay 150 "$@"
}

run() {
  "$program" "$@" 2>>"$out/stderr.txt" &
  velmora=$!
}

stop() {
  xdotool key --clearmodifiers alt+F4 || true
  for _ in $(seq 50); do kill -0 "$velmora" 2>/dev/null || break; sleep 0.2; done
  kill "$velmora" 2>/dev/null || true
  wait "$velmora" 2>/dev/null || true
  velmora=
}

: >"$out/stderr.txt"

# The first start: an empty, untitled document.
run
window "Untitled - Velmora" >/dev/null
shot start 2
stop

# A model on the command line, then each render mode from the keyboard
# (Alt+V opens the Velmora page's commands).
run "$model"
window "spider.obj - Velmora" >/dev/null
shot open 3
for mode in b:bounding-box p:points w:wireframe h:hidden-lines l:flat-lines f:flat; do
  keys alt+v r "${mode%%:*}"
  shot "mode-${mode#*:}"
done

# The file dialogs, opened with their accelerators and cancelled.
keys ctrl+o
window "^Open$" >/dev/null
shot open-dialog
keys Escape
keys ctrl+s
window "^Save As$" >/dev/null
xdotool type --delay 50 "part"
shot save-as-dialog
keys Escape
stop

echo "stderr of the runs: $out/stderr.txt ($(wc -l <"$out/stderr.txt") lines)"
