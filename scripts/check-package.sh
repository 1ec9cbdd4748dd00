#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages, checks them with lintian (when installed), installs the command-line
# package orvanite-batch alone into a fresh Debian 12 (bookworm) system made with mmdebstrap (or
# debootstrap), and runs it there: --version, --list-dictionaries and a run over a few documents; no GUI
# library may have come along. Run by hand as root (make test does not run it); it needs a Debian mirror.
#
#   scripts/check-package.sh [BUILD_DIR]        (default: build)
#   MIRROR=http://deb.debian.org/debian  KEEP=1 (keep the chroot)  RECOMMENDS=1 (install LibreOffice too)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$here")

# The part that runs inside the chroot, once the package is installed.
if [ "${1:-}" = "--inside" ]; then
    set -x
    orvanite-batch --version
    orvanite-batch --list-dictionaries
    readlink -f /usr/bin/orvanite-batch
    man -w orvanite-batch 2>/dev/null || ls -l /usr/share/man/man1/orvanite-batch.1.gz
    ls /usr/share/doc/orvanite-batch /usr/share/bash-completion/completions/orvanite-batch
    gui=$(dpkg-query -W -f='${Package}\n' | grep -E '^(libqt6gui|libqt6widgets|libgl1|libx11-6|libxcb1|libegl1)' || true)
    out=$(mktemp -d)
    status=0
    orvanite-batch --jobs 0 --output "$out/checked" --report "$out/report.csv" /tmp/documents || status=$?
    echo "orvanite-batch exit status: $status"
    ls -l "$out/checked"
    echo "report: $(($(wc -l <"$out/report.csv") - 1)) rows; the first ones:"
    head -n 6 "$out/report.csv"
    set +x
    [ -z "$gui" ] || { echo "GUI libraries came with orvanite-batch: $gui"; exit 1; }
    [ "$status" -eq 0 ]
    exit
fi

build=${1:-build}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: run as root (it makes a chroot)" >&2; exit 2; }

[ -f "$build/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2
rm -f "$build"/orvanite_*.deb "$build"/orvanite-batch_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/orvanite-batch_*.deb)
for package in "$deb" "$build"/orvanite_*.deb; do
    echo "== $package"
    dpkg-deb --info "$package"
    dpkg-deb --contents "$package"
done
if command -v lintian >/dev/null; then
    echo "== lintian"
    lintian --fail-on error "$deb" "$build"/orvanite_*.deb
else
    echo "== lintian is not installed (apt-get install lintian): the packages are not linted"
fi

root=$(mktemp -d /tmp/orvanite-chroot-XXXXXX)
mounted=()
cleanup() {
    for m in "${mounted[@]}"; do umount "$m" || true; done
    if [ -z "${KEEP:-}" ]; then rm -rf "$root"; else echo "the chroot is kept in $root"; fi
}
trap cleanup EXIT

echo "== a fresh Debian 12 in $root"
if command -v mmdebstrap >/dev/null; then
    rmdir "$root"
    mmdebstrap --variant=apt --include=man-db bookworm "$root" "$mirror"
elif command -v debootstrap >/dev/null; then
    debootstrap --variant=minbase --include=man-db bookworm "$root" "$mirror"
else
    echo "check-package.sh: install mmdebstrap or debootstrap (apt-get install mmdebstrap)" >&2
    exit 2
fi
for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mounted=("$root/$m" "${mounted[@]}")
done

echo "== installing the package and what it depends on"
cp "$deb" "$root/tmp/"
cp "$0" "$root/tmp/check-package.sh"
mkdir -p "$root/tmp/documents"
cp "$source_dir"/resources/program/Samples/*.docx "$root/tmp/documents/"
recommends=--no-install-recommends
[ -n "${RECOMMENDS:-}" ] && recommends=
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $recommends "/tmp/$(basename "$deb")"

echo "== inside the chroot"
chroot "$root" bash /tmp/check-package.sh --inside
echo "== the package check passed"
