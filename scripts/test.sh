#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer + UndefinedBehaviorSanitizer, the tests of threaded code
# (label "threads") under ThreadSanitizer, then every libFuzzer target for a
# bounded number of inputs. Each build is one of the CMake presets
# (CMakePresets.json); warnings are errors here, and clang-format and clang-tidy
# must be clean (scripts/lint.sh, over the normal build's compile commands).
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

# clang-tidy takes about as long as a build. It starts once the normal build
# is made and runs at the lowest priority beside the later steps, on the time
# they leave the processors idle (tests waiting on their child programs, the
# display or a link); its result is awaited at the end.
lint_pid=
stop_lint() { [[ -z $lint_pid ]] || kill -- "-$lint_pid" 2>/dev/null || true; }
trap stop_lint EXIT
trap 'exit 130' INT TERM

for preset in dev asan tsan fuzz; do
  timed "$preset configure" cmake --preset "$preset" -DVELMORA_WERROR=ON
  timed "$preset build" cmake --build --preset "$preset" -j "$jobs"
  if [[ $preset == dev ]]; then
    lint_start=$SECONDS
    # A process group of its own, so that it can be stopped whole; not a
    # session of its own, which the scheduler would weigh as the equal of this
    # one whatever its nice value.
    set -m
    nice -n 19 "$top/scripts/lint.sh" "$top/build" >"$top/build/lint.log" 2>&1 </dev/null &
    lint_pid=$!
    set +m
  fi
  timed "$preset tests" ctest --preset "$preset" -j "$jobs"
done

lint_wait=$SECONDS
lint_status=0
wait "$lint_pid" || lint_status=$?
lint_pid=
cat "$top/build/lint.log"
echo "test.sh: lint ended $((SECONDS - lint_start)) s after it started, $((SECONDS - lint_wait)) s of them awaited"
if ((lint_status != 0)); then
  exit "$lint_status"
fi
echo "test.sh: all steps passed in $SECONDS s"
