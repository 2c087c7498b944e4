#!/usr/bin/env bash
# Builds the demo device once for a test run (the CTest fixture "demo_device"): the tests that
# need it copy FOLDER/phone and read the demo's printed report paths from FOLDER/demo.out. The
# folder is made beside itself and renamed into place, so a failed run leaves no half fixture.
#
#   scripts/make-demo-fixture.sh VEXLO_COMMAND FOLDER
set -euo pipefail
vexlo=${1:?usage: make-demo-fixture.sh VEXLO_COMMAND FOLDER}
folder=${2:?usage: make-demo-fixture.sh VEXLO_COMMAND FOLDER}
rm -rf "$folder" "$folder.new"
mkdir -p "$folder.new"
VEXLO_VIRTUAL_CLOCK=1 "$vexlo" demo --device "$folder.new/phone" >"$folder.new/demo.out"
# The printed paths name the folder the device will have.
sed -i "s|$folder.new/phone|$folder/phone|g" "$folder.new/demo.out"
mv "$folder.new" "$folder"
