#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the normal preset and runs its tests.
#   --all   then builds and tests the AddressSanitizer + UndefinedBehaviorSanitizer preset (every
#           test) and the ThreadSanitizer preset (the tests labelled "threads"), as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
for argument in "$@"; do
  case "$argument" in
    --all) all=1 ;;
    *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh

echo "==> clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# run_preset PRESET [TARGET...]: configures, builds (everything, or the targets named) and runs
# the preset's tests.
run_preset() {
  local preset=$1
  shift
  echo "==> $preset"
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
  ctest --preset "$preset"
}

run_preset default
if [ "$all" = 1 ]; then
  run_preset asan
  # The ThreadSanitizer preset runs only the threaded tests, so it builds only those.
  run_preset tsan threaded_tests
fi
