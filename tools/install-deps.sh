#!/bin/sh
# Installs what the build and the tests need, and only what is missing.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libssl-dev nlohmann-json3-dev libbrotli-dev
libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth x11-utils xdotool chromium strace
fonts-wqy-microhei locales tzdata"

missing=""
for pkg in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done

# Node may come from another source than Debian's archive; only its absence matters.
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"

if [ -n "$missing" ]; then
  echo "installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
