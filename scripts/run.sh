#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine as needed, builds, and runs the application on the
# simulated tester. Extra arguments go to norvalis (for instance --accessory serial:/dev/rfcomm0).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=build scripts/build.sh
if [ $# -eq 0 ]; then
  set -- --accessory sim
fi
exec build/shell/norvalis "$@"
