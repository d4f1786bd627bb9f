#!/usr/bin/env bash
# Builds and starts the viewer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"
viewer="$top/build/viewer/Velmora"
if [[ ! -x "$viewer" ]]; then
  echo "The Velmora viewer is not built yet: this checkout holds the mesh core and its tests only." >&2
  exit 1
fi
# Velmora is a desktop program: without a display it cannot open its window.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Velmora is built, but there is no display to show it on: neither DISPLAY (X11) nor" >&2
  echo "WAYLAND_DISPLAY (Wayland) is set. Start it from a desktop session, or on a virtual" >&2
  echo "X server: xvfb-run -a scripts/run.sh [file]" >&2
  exit 1
fi
exec "$viewer" "$@"
