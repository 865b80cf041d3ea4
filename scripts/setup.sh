#!/usr/bin/env bash
# Installs the Debian packages of the named lists (folders of scripts/packages/):
#   scripts/setup.sh run        what the program and its local session need
#   scripts/setup.sh run test   that and what the tests, benchmarks and fuzz targets need
# With no list named, every list. Idempotent: does nothing when all of them
# are already installed. The servers of a list's servers.txt are started by
# the tests with settings of their own: the system services they bring are
# disabled, so that nothing listens on this machine after the set-up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=("$@")
if [[ ${#lists[@]} -eq 0 ]]; then
  mapfile -t lists < <(find "$here/packages" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
fi
files=()
for list in "${lists[@]}"; do
  if [[ ! -d "$here/packages/$list" || "$list" == */* || "$list" == .* ]]; then
    echo "setup: no package list \"$list\" in scripts/packages/" >&2
    exit 2
  fi
  files+=("$here/packages/$list"/*.txt)
done

names() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$@" | grep -v '^$' | sort -u; }
mapfile -t wanted < <(names "${files[@]}")

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -q
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"

# Only services of servers installed just now: one the machine had before stays as it was.
servers=()
for file in "${files[@]}"; do
  [[ $(basename "$file") == servers.txt ]] && mapfile -t -O "${#servers[@]}" servers < <(names "$file")
done
units=()
for pkg in "${servers[@]}"; do
  [[ " ${missing[*]} " == *" $pkg "* ]] || continue
  mapfile -t -O "${#units[@]}" units < <(dpkg-query -L "$pkg" | sed -En 's#^/lib/systemd/system/([^/]+\.(service|socket))$#\1#p')
done
if [[ ${#units[@]} -gt 0 ]] && command -v systemctl >/dev/null; then
  echo "setup: disabling the system services ${units[*]} (the tests start their own servers)"
  $sudo systemctl disable --now "${units[@]}" 2>/dev/null || $sudo systemctl disable "${units[@]}"
fi
