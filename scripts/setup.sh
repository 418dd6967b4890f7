#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Non-interactive and idempotent; needs root (or sudo) only when something is missing.
set -euo pipefail

case "${1:-}" in
  "") ;;
  -h|--help)
    echo "usage: scripts/setup.sh"
    echo
    echo "Installs the Debian packages that the build, the tests and the demo need (apt-get,"
    echo "non-interactive), only those missing; prints nothing when all are there."
    exit 0 ;;
  *) echo "setup.sh: takes no arguments, not $1 (see --help)" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  clang-format                              # the format check of scripts/test.sh
  clang libclang-rt-14-dev                  # fuzzing the loaders
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates curl
  nlohmann-json3-dev libcpp-httplib-dev
  libfreetype-dev fonts-wqy-microhei libpng-dev libjpeg62-turbo-dev
  mono-mcs                                  # compiles the C# modules and fixtures
  libbox2d-dev                              # 2D physics
  libsndfile1-dev                           # audio clips (WAV, Ogg Vorbis)
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev  # video decoding
  ffmpeg                                    # makes the test clips and sounds; decode speed reference
  libmono-2.0-dev mono-runtime              # the reflection host's managed run time
  nginx                                     # the scale-out deployment check
  iproute2                                  # ss: shell-server's listen backlog check
  libsdl2-dev                               # the window back end
  xvfb xdotool x11-apps                     # the window test: a virtual display, clicks, screen dumps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
