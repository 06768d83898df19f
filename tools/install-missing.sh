#!/usr/bin/env bash
# Installs the Debian packages that are missing, and nothing else: the package lists are
# updated once, and only when something is to be installed.
#
# Usage: tools/install-missing.sh PACKAGE[:PROOF]...
# A package counts as there when dpkg has it installed or, given a PROOF, when that is
# there instead: a command on the PATH, or a file when it starts with "/" (Node.js from
# another source brings its own npm, and Debian's npm would fight it).
set -euo pipefail

present() {
  local package=$1 proof=$2
  case "$proof" in
    "") dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ;;
    /*) [ -e "$proof" ] ;;
    *) command -v "$proof" >/dev/null ;;
  esac
}

missing=()
for wanted in "$@"; do
  package=${wanted%%:*}
  proof=
  [ "$package" = "$wanted" ] || proof=${wanted#*:}
  present "$package" "$proof" || missing+=("$package")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
# Through env, as sudo leaves the caller's environment behind: no question may wait for
# an answer nobody gives.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
