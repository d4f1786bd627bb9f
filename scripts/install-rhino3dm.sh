#!/usr/bin/env bash
# Installs rhino3dm (an independent 3DM reader, run with node) from the npm
# registry into a folder outside the source tree, used by the 3DM tests to check
# the files our writer produces. Idempotent: does nothing when it is present.
# Prints the folder that holds node_modules/rhino3dm; with --dir only prints it.
set -euo pipefail
version=8.35.0
dest=${VELMORA_RHINO3DM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/rhino3dm-$version}
if [[ ${1:-} == --dir ]]; then
  echo "$dest"
  exit 0
fi
if [[ ! -f "$dest/node_modules/rhino3dm/package.json" ]]; then
  command -v npm >/dev/null || { echo "install-rhino3dm: npm is missing" >&2; exit 1; }
  mkdir -p "$dest"
  npm install --prefix "$dest" --no-save --no-audit --no-fund --loglevel=error "rhino3dm@$version" >&2
fi
echo "$dest"
