#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
    libgtest-dev libbenchmark-dev libhwy-dev libpng-dev libgif-dev libpagmo-dev
    rapidjson-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth xdotool imagemagick x11-apps fonts-dejavu-core
    desktop-file-utils shared-mime-info appstream help2man lintian
    libopenmpi-dev openmpi-bin
    emscripten chromium chromium-driver locales
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A Russian locale for the tests that check numbers in JSON keep the C notation under it
# (from the locales package above, which brings the sources localedef reads).
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    "${sudo_cmd[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
