#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
# Usage: scripts/deps.sh [build|test]   (test installs the build packages too)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
want=${1:-build}

wanted=()
while read -r pkg kind; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if [[ "$kind" == build || "$want" == test ]]; then wanted+=("$pkg"); fi
done < "$here/packages.txt"

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
