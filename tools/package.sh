#!/usr/bin/env bash
# Builds the Debian package: sets up what is missing, builds build/ and
# writes build/tahlos_<version>-<release>_<arch>.deb.
#   tools/package.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
"$top/tools/setup.sh" "$build"
cmake --build "$build" -j"$(nproc)" --target package
ls "$build"/tahlos_*.deb
