#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Non-interactive and idempotent; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev                  # fuzzing the loaders
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates curl
  nlohmann-json3-dev libcpp-httplib-dev
  libfreetype-dev fonts-wqy-microhei libpng-dev libjpeg62-turbo-dev
  mono-mcs                                  # compiles the C# modules and fixtures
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
