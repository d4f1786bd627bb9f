#!/usr/bin/env bash
# Builds and starts the viewer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cd "$top"
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target Velmora Brenthal Quillet
viewer="$top/build/viewer/Velmora"
# Velmora is a desktop program: without a display it cannot open its window.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Velmora is built, but there is no display to show it on: neither DISPLAY (X11) nor" >&2
  echo "WAYLAND_DISPLAY (Wayland) is set. Start it from a desktop session, or on a virtual" >&2
  echo "X server: xvfb-run -a scripts/run.sh [file]" >&2
  exit 1
fi
exec "$viewer" "$@"
