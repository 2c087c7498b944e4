#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the built-in demo device: the demo
# conversations exported as Text, CSV and PDF. The device folder is ./device unless VEXLO_DEVICE
# names another.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset default >/dev/null
# Only what the demo runs: the command, the tweak and the settings bundle (not the tests and
# benchmarks, which scripts/test.sh builds).
cmake --build --preset default --target vexlo Vexlo VexloSettings

vexlo=build/default/tools/vexlo/vexlo
"$vexlo" demo --device "${VEXLO_DEVICE:-./device}" "$@"
