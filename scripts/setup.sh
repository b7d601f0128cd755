#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Brightmere needs.
# Idempotent: packages already present are skipped, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev python3
  # faster linking of the many test programs (the build falls back to lld or the default linker)
  mold lld clang-format clang-tidy
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-multimedia-dev
  # OpenGL and GLU of the 3D scene: Mesa with its software renderer (llvmpipe)
  libgl1-mesa-dri libglu1-mesa-dev
  zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libgif-dev libtiff-dev libmagickcore-6.q16-dev
  libcurl4-openssl-dev libxcb1-dev
  # libtiff is loaded by the first TIFF read or write, not linked: its run-time library by name
  libtiff6
  # scanners (SANE) and its test device for the acquisition tests
  libsane-dev sane-utils
  libmagickcore-6.q16-6-extra ghostscript libemf2svg-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # peers the benchmarks call in-process (bench/compare.sh)
  libvips-dev libmagickcore-6.q16-dev libavformat-dev
  # fonts the drawing code asks for by name
  fonts-dejavu-core fonts-liberation fontconfig libfreetype-dev libfontconfig-dev
  # outside tools the tests compare against
  imagemagick libpng-tools pngcheck libtiff-tools giflib-tools netpbm icoutils dcmtk ffmpeg
  binutils-mingw-w64-x86-64 libvips-tools libjpeg-turbo-progs
  # the colour-reduction comparison (bench/quantize_vs_imagemagick_pngquant.sh)
  pngquant
  # a virtual screen for the test that starts the editor and looks at its window, and for the
  # OpenGL tests of the 3D scene
  xvfb xauth xdotool x11-apps x11-utils
  # the icon theme that holds the tool box's pictures (the program draws its own where it is missing)
  breeze-icon-theme
  # local peers of the network tests: FTP and mail servers, and the test certificates
  python3-pyftpdlib python3-aiosmtpd python3-cryptography openssl
  # the PDF writer of the page layout
  libcairo2-dev
  # PDF tools the print tests read their output with, and the PDF benchmark's peer
  poppler-utils img2pdf
  # where a slow fuzz target or benchmark spends its time
  linux-perf
  shared-mime-info desktop-file-utils xdg-utils nodejs
  # the web effect pages opened in a headless browser; xdg-mime's type lookup by the MIME globs
  chromium chromium-driver python3-selenium libfile-mimeinfo-perl
)

# One dpkg-query for every package (one call each took half a minute on a loaded machine).
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
