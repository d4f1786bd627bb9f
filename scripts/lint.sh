#!/usr/bin/env bash
# Style and static checks over the tree: clang-format must leave every C++ file as
# it is, and clang-tidy (.clang-tidy) must find nothing. Needs a configured build
# folder with compile_commands.json (default: build, the dev preset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
cd "$top"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
# Every translation unit of the tree (not the generated ones in the build folder).
mapfile -t units < <(git ls-files '*.cpp')
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "${units[@]/#/$top/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'error:|warning:' "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy found the problems above (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clang-format and clang-tidy are clean"
