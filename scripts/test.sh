#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer + UndefinedBehaviorSanitizer, the tests of threaded code
# (label "threads") under ThreadSanitizer, then every libFuzzer target for a
# bounded number of inputs. Each build is one of the CMake presets
# (CMakePresets.json); warnings are errors here, and clang-format and clang-tidy
# must be clean (scripts/lint.sh, after the normal build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cd "$top"
jobs=$(nproc)

# Each step says how long it took, so a slow one shows in CI's log.
timed() {
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "test.sh: $what took $((SECONDS - start)) s"
}

for preset in dev asan tsan fuzz; do
  timed "$preset configure" cmake --preset "$preset" -DVELMORA_WERROR=ON
  timed "$preset build" cmake --build --preset "$preset" -j "$jobs"
  timed "$preset tests" ctest --preset "$preset" -j "$jobs"
  if [[ $preset == dev ]]; then
    timed lint "$top/scripts/lint.sh" "$top/build"
  fi
done
echo "test.sh: all steps passed in $SECONDS s"
