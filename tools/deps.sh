#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not there yet.
#   usage: tools/deps.sh [run|test|loaded|package]   (run: to build and run; test: also
#   the tests; loaded: also stress-ng, for tools/test-loaded.sh; package: also
#   what building and checking the Debian package takes)
set -euo pipefail
want=(g++ cmake make libncurses-dev libsimdjson-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev)
if [ "${1:-test}" != run ]; then
    want+=(libgtest-dev libbenchmark-dev tmux procps clang libclang-rt-dev faketime python3 python3-sgp4 python3-skyfield python3-astropy python3-numpy groff-base libhamlib-utils openssl)
fi
if [ "${1:-test}" = loaded ]; then
    want+=(stress-ng)
fi
if [ "${1:-test}" = package ]; then
    want+=(debhelper dpkg-dev lintian libsimdjson-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev)
fi
missing=()
for p in "${want[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if ! command -v apt-get >/dev/null; then
    echo "please install: ${missing[*]}" >&2
    exit 1
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
