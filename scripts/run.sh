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
exec "$viewer" "$@"
