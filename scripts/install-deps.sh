#!/usr/bin/env bash
# Installs every Debian 12 package the application needs; with --tests also
# what the tests and benchmarks need. Packages already present are skipped.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins
  libqt6svg6 libqt6multimediawidgets6 libqt6charts6 qt6-translations-l10n
  libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsodium-dev libcsv-dev xdg-utils
  zlib1g-dev libisal-dev
  libzip-dev
  fonts-liberation2 fonts-dejavu-core
)
test_packages=(
  libsqlite3-dev
  libreoffice-calc-nogui
  xvfb xauth openbox imagemagick
  poppler-utils zip
  clang libclang-rt-14-dev
  desktop-file-utils appstream
  python3 python3-pyatspi at-spi2-core dbus-daemon
)

wanted=("${packages[@]}")
if [[ "${1:-}" == "--tests" ]]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
