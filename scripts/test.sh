#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then every test again under
# ThreadSanitizer. Set VEXLO_SANITIZERS=0 to run only the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

echo "==> clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

run_preset() {
  local preset=$1
  shift
  echo "==> $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
}

run_preset default
if [ "${VEXLO_SANITIZERS:-1}" != 0 ]; then
  run_preset asan
  run_preset tsan
fi
