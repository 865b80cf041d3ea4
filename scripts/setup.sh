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

# One query for every package: the ones installed print their status.
declare -A installed=()
while IFS=$'\t' read -r pkg status; do
  [[ "$status" == "install ok installed" ]] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done

servers=()
for file in "${files[@]}"; do
  [[ $(basename "$file") == servers.txt ]] && mapfile -t -O "${#servers[@]}" servers < <(names "$file")
done
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# The servers this set-up installed and whose system services are still to be
# disabled. A service the machine had before the set-up stays as it was; one
# of ours is disabled in a later run too, when the run that installed it
# failed before it got there, whichever lists that later run names. A server
# not installed yet stays in the record for the run that installs it.
pending=${QOMI_SETUP_STATE:-/var/lib/qomi-setup}/servers-to-disable
disable_pending_services() {
  [[ -s "$pending" ]] || return 0
  local units=() waiting=() pkg
  mapfile -t servers_pending < <(sort -u "$pending")
  for pkg in "${servers_pending[@]}"; do
    if [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null) != "install ok installed" ]]; then
      waiting+=("$pkg")
      continue
    fi
    mapfile -t -O "${#units[@]}" units < <(dpkg-query -L "$pkg" | sed -En 's#^/lib/systemd/system/([^/]+\.(service|socket))$#\1#p')
  done
  if [[ ${#units[@]} -gt 0 ]] && command -v systemctl >/dev/null; then
    echo "setup: disabling the system services ${units[*]} (the tests start their own servers)"
    $sudo systemctl disable --now "${units[@]}" 2>/dev/null || $sudo systemctl disable "${units[@]}"
  fi
  if [[ ${#waiting[@]} -gt 0 ]]; then
    printf '%s\n' "${waiting[@]}" | $sudo tee "$pending" >/dev/null
  else
    $sudo rm -f "$pending"
  fi
}

if [[ ${#missing[@]} -eq 0 ]]; then
  disable_pending_services
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
new_servers=()
for pkg in "${servers[@]}"; do
  [[ " ${missing[*]} " == *" $pkg "* ]] && new_servers+=("$pkg")
done
if [[ ${#new_servers[@]} -gt 0 ]]; then
  $sudo mkdir -p "$(dirname "$pending")"
  printf '%s\n' "${new_servers[@]}" | $sudo tee -a "$pending" >/dev/null
fi
$sudo apt-get -o DPkg::Lock::Timeout=900 update -q
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
for pkg in "${missing[@]}"; do installed[$pkg]=1; done
disable_pending_services
