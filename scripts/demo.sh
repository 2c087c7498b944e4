#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the built-in demo device: the demo
# conversations exported as Text, CSV and PDF. The device folder is ./device unless VEXLO_DEVICE
# names another.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

vexlo=build/default/tools/vexlo/vexlo
if [ ! -x "$vexlo" ]; then
  echo "The vexlo command is not built yet; the libraries and their tests are." >&2
  exit 1
fi
"$vexlo" demo --device "${VEXLO_DEVICE:-./device}" "$@"
