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
  clang libclang-rt-14-dev clang-format lld
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-translations-l10n
  p7zip-full faketime
  libsodium-dev libzip-dev
  libxlsxwriter-dev
  fonts-liberation2 poppler-utils
  libgdal-dev gdal-bin qt6-multimedia-dev libsqlite3-dev
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  libgif-dev libreoffice-writer-nogui libreoffice-draw-nogui
)
# Debian's npm, unless an npm is already there (a Node.js install of its own carries one).
command -v npm >/dev/null || PKGS+=(npm)
# The client's map pages load Leaflet and the drawing plugin from cliente/web/node_modules,
# installed with npm exactly as cliente/web/package-lock.json pins them (version and integrity
# hash). Skipped when that lock is already installed; without network an installed copy is kept
# (with a warning), and with none the setup fails, so a build never leaves the map pages out
# silently.
instalar_paginas_mapa() {
  local web
  web="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cliente/web"
  [ -f "$web/package-lock.json" ] || return 0
  if cmp -s "$web/package-lock.json" "$web/node_modules/.norvale-lock.json"; then return 0; fi
  if command -v npm >/dev/null && (cd "$web" && npm ci --omit=dev --no-audit --no-fund --prefer-offline >/dev/null); then
    cp "$web/package-lock.json" "$web/node_modules/.norvale-lock.json"
    echo "setup: map pages' scripts installed"
  elif [ -f "$web/node_modules/leaflet/dist/leaflet.js" ]; then
    echo "setup: npm could not install the map pages' scripts; keeping the installed copy"
  else
    echo "setup: npm could not install the map pages' scripts (cliente/web: npm ci)" >&2
    return 1
  fi
}
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PKGS[@]} packages present"
  instalar_paginas_mapa
  exit 0
fi
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
instalar_paginas_mapa
echo "setup: done"
