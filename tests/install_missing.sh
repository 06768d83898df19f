#!/usr/bin/env bash
# tools/install-missing.sh against stand-ins for apt-get, sudo and id that write down
# how they were called: nothing happens when every package is there; otherwise one
# update, then one install of the missing packages alone, without recommends, never
# asking a question, through sudo when not root (sudo starts with an empty environment,
# as the real one does).
#   tests/install_missing.sh tools/install-missing.sh
set -euo pipefail
script=$(realpath "${1:?usage: tests/install_missing.sh INSTALL_MISSING_SCRIPT}")
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
log=$stubs/log

cat >"$stubs/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$* (\${DEBIAN_FRONTEND:-asking})" >>"$log"
EOF
cat >"$stubs/sudo" <<EOF
#!/bin/sh
echo "sudo" >>"$log"
exec env -i PATH="\$PATH" "\$@"
EOF
chmod +x "$stubs/apt-get" "$stubs/sudo"

failures=0
# check NAME USER-ID EXPECTED-LOG PACKAGE...
check() {
  local name=$1 uid=$2 expected=$3
  shift 3
  printf '#!/bin/sh\necho %s\n' "$uid" >"$stubs/id"
  chmod +x "$stubs/id"
  : >"$log"
  PATH="$stubs:$PATH" "$script" "$@" >/dev/null
  if [ "$(cat "$log")" != "$expected" ]; then
    echo "FAIL: $name: expected"
    echo "$expected"
    echo "got"
    cat "$log"
    failures=$((failures + 1))
  fi
}

there=dpkg  # on every Debian system
check "all there" 0 "" "$there" "anything:sh" "anything:/"
check "as root" 0 "apt-get update -q (noninteractive)
apt-get install -y -q --no-install-recommends nova-gate-no-such-package other (noninteractive)" \
  "$there" nova-gate-no-such-package "other:nova-gate-no-such-command" "anything:sh"
check "as a user" 1000 "sudo
apt-get update -q (noninteractive)
sudo
apt-get install -y -q --no-install-recommends file-proof (noninteractive)" \
  "file-proof:/nova-gate-no-such-file" "$there"

[ "$failures" -eq 0 ] && echo "install-missing: 3 cases pass"
exit "$failures"
