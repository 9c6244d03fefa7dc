#!/usr/bin/env bash
# Installs every build and run-time dependency from Debian packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1-mesa-dev libgl-dev mesa-utils-bin
  libpugixml-dev libcurl4-openssl-dev libssl-dev ca-certificates zlib1g-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev libvpx-dev
  libogg-dev libvorbis-dev libtheora-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  liblz4-dev libboost-dev libboost-graph-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin gcovr
  libgtk-3-dev
  libpixman-1-dev libstb-dev imagemagick webp libopencv-imgproc-dev
  vpx-tools ffmpeg vorbis-tools
)

# "install-deps.sh fuzz" also installs what the fuzz preset needs (scripts/fuzz.sh calls it);
# the normal build and CI do without it. llvm-19 brings the symbolizer that turns the
# sanitizers' stacks in the fuzz logs into function names and lines.
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang-19 libclang-rt-19-dev llvm-19)
fi

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
