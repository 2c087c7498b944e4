#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it: the platform and the companion
# libraries know nothing of the product, the shared library nothing of the tweak, the settings
# bundle or the tool, and the tweak and the settings bundle nothing of the tool.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
  local folder=$1 forbidden=$2
  local hits
  hits=$(grep -rnE "#include \"($forbidden)/" "$folder" --include='*.h' --include='*.cpp' || true)
  if [ -n "$hits" ]; then
    echo "upward include in $folder:"
    echo "$hits"
    status=1
  fi
}

check platform 'companion|libvexlo|vexlo|Preferences|tools'
check companion 'libvexlo|vexlo|Preferences|tools'
check libvexlo 'vexlo|Preferences|tools'
check vexlo 'Preferences|tools'
check Preferences 'vexlo|tools'
exit $status
