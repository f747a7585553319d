#!/usr/bin/env bash
# scripts/setup on a machine with none of the packages, as root and as an ordinary user:
# dpkg-query, apt-get, debconf-set-selections, sudo and id are recording stand-ins on
# PATH, so nothing is installed and every call is checked.
set -euo pipefail
setup=$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL ($case_name): $*" >&2
    failures=$((failures + 1))
}

# make_standins UID: stand-ins that append "NAME ARGS" (and stdin for debconf) to calls.log.
make_standins() {
    local bin=$work/bin
    rm -rf "$bin" && mkdir -p "$bin"
    cat >"$bin/id" <<STUB
#!/usr/bin/env bash
[ "\${1:-}" = -u ] && { echo $1; exit 0; }
exec /usr/bin/id "\$@"
STUB
    cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$CALLS"
exit 1 # none of the packages is known
STUB
    for name in apt-get debconf-set-selections; do
        cat >"$bin/$name" <<'STUB'
#!/usr/bin/env bash
echo "$(basename "$0") $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$CALLS"
if [ "$(basename "$0")" = debconf-set-selections ]; then sed 's/^/  stdin: /' >>"$CALLS"; fi
STUB
    done
    cat >"$bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $*" >>"$CALLS"
exec "$@"
STUB
    chmod +x "$bin"/*
}

run_setup() {
    export CALLS=$work/calls.log
    rm -f "$CALLS"
    PATH="$work/bin:$PATH" bash "$setup" >"$work/out.log" 2>&1 || fail "setup exited with $?: $(cat "$work/out.log")"
}

expect_line() {
    grep -qE "$1" "$CALLS" || fail "no call matching '$1' in: $(cat "$CALLS")"
}

expect_no_line() {
    if grep -qE "$1" "$CALLS"; then fail "unexpected call matching '$1' in: $(cat "$CALLS")"; fi
}

case_name=root
make_standins 0
run_setup
expect_line '^dpkg-query -W'
expect_line '^debconf-set-selections  \[DEBIAN'
expect_line '^  stdin: firebird3.0-server shared/firebird/sysdba_password/first_install password [0-9a-f]{8,}$'
expect_line '^apt-get update -q'
expect_line '^apt-get install -y -q --no-install-recommends .*firebird3.0-server .*ccache'
# The report fonts: metric-compatible with the fonts templates name.
expect_line '^apt-get install .* fonts-liberation2 '
expect_line '^apt-get install .*\[DEBIAN_FRONTEND=noninteractive\]$'
expect_no_line '^sudo'

case_name=user
make_standins 1000
run_setup
expect_line '^sudo debconf-set-selections$'
expect_line '^debconf-set-selections'
expect_line '^sudo apt-get update -q$'
expect_line '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends .*qt6-base-dev'
expect_line '^apt-get install .*\[DEBIAN_FRONTEND=noninteractive\]$'

if ((failures)); then
    exit 1
fi
echo "scripts/setup: root and user cases pass"
