#!/usr/bin/env bash
# Installs the Debian packages that are missing: the compiler, CMake,
# SQLite, RapidJSON and zlib that every build needs, and the packages named as
# arguments.  Needs root (or sudo) only when something is missing.
#
#   tools/install-deps.sh [PACKAGE ...]
set -euo pipefail

packages=(g++ cmake make libsqlite3-dev rapidjson-dev zlib1g-dev "$@")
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
