#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need. Safe to run again.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config mold
    qt6-base-dev qt6-base-dev-tools libxcb1-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
    qt6-charts-dev libqt6opengl6-dev
    libgl-dev libglx-dev
    libsqlite3-dev libpq-dev sqlite3
    libgtest-dev libgmock-dev
    postgresql postgresql-contrib
    libicu-dev
    libcurl4-openssl-dev
    libargon2-dev
    libxlsxwriter-dev
    libssl-dev openssl curl
    python3-pyftpdlib python3-openssl
    libarchive-dev
    python3-openpyxl tzdata
    libcups2-dev cups fonts-liberation2 poppler-utils xdg-utils
    adwaita-icon-theme
    libsane-dev libqrencode-dev zbar-tools
    xvfb openbox xdotool x11-apps x11-utils imagemagick fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
