#!/usr/bin/env bash
# Installs what is missing, builds the game (in play's build folder: Release, no tests) and
# its Debian package, tumblewreck_<version>_amd64.deb, written to the checkout's root.
# Install it with: sudo apt-get install ./tumblewreck_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh build
cmake --preset play >/dev/null
# The package target builds everything the install takes, then runs cpack.
cmake --build --preset play --target package
rm -f tumblewreck_*_amd64.deb
cp build/play/tumblewreck_*_amd64.deb .
ls tumblewreck_*_amd64.deb
