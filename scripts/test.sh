#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine as needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir scripts/build.sh "$@"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
