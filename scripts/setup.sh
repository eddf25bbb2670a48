#!/usr/bin/env bash
# Installs everything the build, the tests, the fuzz targets (clang and its sanitizer and
# libFuzzer runtimes), the house-style check and the servers need on Debian 12.
# Idempotent: packages already present are skipped without touching the network.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config python3
  libfmt-dev nlohmann-json3-dev libasio-dev libpugixml-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  activemq default-jre-headless
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  uuid-runtime tzdata libssl-dev openssl python3-aiosmtpd
  clang libclang-rt-14-dev clang-format
  qt6-base-dev
  p7zip-full
  libsodium-dev libzip-dev
)
if [ "${NORVALE_QT:-0}" = 1 ]; then
  PKGS+=(qt6-webengine-dev qt6-charts-dev qt6-webchannel-dev)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PKGS[@]} packages present"
  exit 0
fi
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
