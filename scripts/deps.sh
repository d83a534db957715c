#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need, when missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  # Qt DBus (BlueZ) comes with qt6-base-dev; its tests' BlueZ stand-in runs on these
  libqt6dbus6 python3-dbus python3-gi
  libsqlite3-dev libcurl4-openssl-dev libpq-dev
  fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 sqlite3 poppler-utils python3-aiosmtpd socat iproute2
  # the team database tests: a real PostgreSQL server, and openssl for their certificates
  postgresql openssl
  help2man librsvg2-bin man-db desktop-file-utils appstream dpkg-dev file lintian
  clang libclang-rt-dev
  # the desktop test: a real X server, the accessibility bus and its Python client, screenshots;
  # a fallback font for the full-width colon of the about screen
  xvfb dbus-daemon at-spi2-core python3-pyatspi imagemagick fonts-droid-fallback
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
