#!/usr/bin/env bash
# Packs a built tree into the Debian package, checks that the package holds the vexlo command,
# the tweak and the settings bundle, then runs the command from an unpacked copy on a new device:
# it must put the packaged tweak and bundle there, found beside itself, not the build tree's.
#
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  "$here/install-deps.sh"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/out/*.deb)
status=0

package=$(dpkg-deb -f "$deb" Package)
if [ "$package" != com.kelbrin.vexlo ]; then
  echo "the package is named '$package', not com.kelbrin.vexlo"
  status=1
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in usr/bin/vexlo usr/lib/vexlo/libvexlo_core.so usr/lib/vexlo/Vexlo.dylib \
  usr/lib/vexlo/VexloSettings.bundle/VexloSettings usr/lib/vexlo/VexloSettings.bundle/Info.plist \
  usr/lib/vexlo/VexloSettings.bundle/VexloSettings.plist \
  usr/lib/vexlo/VexloSettings.bundle/Messages.plist usr/lib/vexlo/VexloSettings.bundle/nav@2x.png \
  usr/lib/vexlo/PreferenceLoader/VexloSettings.plist; do
  if ! grep -qxF "./$file" <<<"$contents"; then
    echo "the package lacks $file"
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

# The unpacked command on a new device: the settings pane opens from the packaged bundle.
dpkg-deb -x "$deb" "$work/root"
vexlo="$work/root/usr/bin/vexlo"
device="$work/device"
"$vexlo" demo --device "$device" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; exit 1; }
screen=$(printf 'open Vexlo\nscreen\n' | "$vexlo" app preferences --device "$device" 2>&1) || {
  echo "$screen"
  exit 1
}
if ! grep -q "Vexlo" <<<"$screen"; then
  echo "the settings pane did not open: $screen"
  status=1
fi
for pair in "Library/MobileSubstrate/DynamicLibraries/Vexlo.dylib usr/lib/vexlo/Vexlo.dylib" \
  "System/Library/PreferenceBundles/VexloSettings.bundle/VexloSettings usr/lib/vexlo/VexloSettings.bundle/VexloSettings"; do
  set -- $pair
  if ! cmp -s "$device/$1" "$work/root/$2"; then
    echo "the device's $1 is not the packaged $2"
    status=1
  fi
done
exit $status
