#!/usr/bin/env bash
# Installs every Debian package the project needs. Quick when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf clang-format ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3
  libcairo2-dev libpango1.0-dev libpoppler-glib-dev poppler-utils
  libplist-dev libplist++-dev
  libssl-dev
  libicu-dev
  libgdk-pixbuf-2.0-dev heif-gdk-pixbuf webp-pixbuf-loader libheif-examples
  libphonenumber-dev
  libcli11-dev nlohmann-json3-dev
  fonts-dejavu-core fonts-liberation fonts-symbola fonts-noto-color-emoji fontconfig
  python3 time bc dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
