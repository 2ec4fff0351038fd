#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is
# missing.  Needs root (or sudo) only when something is missing.
set -euo pipefail

# gpsbabel, gdal-bin and libxml2-utils read the maps back in the tests.
packages=(g++ cmake make libgtest-dev libbenchmark-dev libxml2-utils gpsbabel
  gdal-bin "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
