#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing. Idempotent: only
# missing packages are fetched. Pass extra package names to install them too.
set -eu

packages=(cmake make ninja-build g++ googletest clang libclang-rt-14-dev locales
          g++-mingw-w64-i686-posix wine wine32:i386 wine64 xvfb nsis "$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "deps: installing ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    "${missing[@]}" >/dev/null
