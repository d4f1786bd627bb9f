#!/bin/bash
# SPDX-License-Identifier: MIT
# Every figure of the peer comparison in one run: the readers against admesh,
# ctmconv and `assimp info -r`, the writers, Unify Normals, the scaling from
# 0.5M to 8M triangles (ov_peer_bench), then the viewer's first frame against
# f3d (first_frame.sh). Peers that are not installed print "not available".
# Build first (a release-type build): cmake --build build --target ov_peer_bench Velmora
#
#   bench/compare_peers.sh [build folder] [ov_peer_bench options...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift $(($# > 0 ? 1 : 0))
if [ ! -x "$build/bench/ov_peer_bench" ] || [ ! -x "$build/bench/ov_read_file" ]; then
    echo "build ov_peer_bench first: cmake --build $build --target ov_peer_bench" >&2
    exit 1
fi
echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -n), $(nproc) processors"
"$build/bench/ov_peer_bench" "$@"
echo
"$here/first_frame.sh" "$build"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
