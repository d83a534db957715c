#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine as needed, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=build scripts/build.sh
exec build/cli/norvalis-cli decode resources/captures/tour.bin "$@"
