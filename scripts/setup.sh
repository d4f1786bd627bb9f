#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive;
# does nothing but a dpkg query when everything is present.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt" | awk '{print $1}')
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# npm packages the tests use as independent readers, kept outside the source tree.
# Without the registry the tests that need them fail and say so.
# Some nodejs builds bring npm with them; Debian's own comes as the package npm.
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm ||
    echo "setup: npm could not be installed; the 3DM tests need it" >&2
fi
"$here/install-rhino3dm.sh" >/dev/null || echo "setup: rhino3dm could not be installed; the 3DM tests need it" >&2
