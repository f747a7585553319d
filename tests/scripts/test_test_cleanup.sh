#!/usr/bin/env bash
# scripts/test stopped by Ctrl+C (INT to its process group) or by TERM while the tests run:
# the servers it started are stopped and its work folder is removed. Setup, build, servers
# and ctest are stand-ins in a copy of the scripts, so nothing is built or started for real.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'pkill -KILL -f "$work/" 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL ($case_name): $*" >&2
    failures=$((failures + 1))
}

make_tree() {
    local root=$work/tree
    rm -rf "$root" "$work/tmp" && mkdir -p "$root/scripts/lib" "$work/bin" "$work/tmp"
    cp "$source_root/scripts/test" "$root/scripts/test"
    printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/setup"
    chmod +x "$root/scripts/setup"
    # A "server" is a sleeping process whose PID file tells the test it is there.
    cat >"$root/scripts/lib/servers.sh" <<STUB
zelvano_servers_start() {
    sleep 300 &
    echo \$! >"$work/server.pid"
}
zelvano_servers_stop() {
    kill "\$(cat "$work/server.pid")" 2>/dev/null || true
}
STUB
    for tool in cmake ninja; do
        printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/$tool"
    done
    cat >"$work/bin/ctest" <<STUB
#!/usr/bin/env bash
touch "$work/ctest.started"
sleep 300
STUB
    chmod +x "$work/bin"/*
    mkdir -p "$root/build/debug"
}

# run_and_signal SIGNAL TARGET: TARGET is "group" (Ctrl+C in a terminal) or "script".
run_and_signal() {
    local signal=$1 target=$2
    make_tree
    rm -f "$work/ctest.started" "$work/server.pid"
    # A background job starts with INT ignored, which a terminal's shell would not do.
    PATH="$work/bin:$PATH" TMPDIR="$work/tmp" setsid env --default-signal=INT \
        bash "$work/tree/scripts/test" >"$work/out.log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
        [ -e "$work/ctest.started" ] && break
        sleep 0.1
    done
    [ -e "$work/ctest.started" ] || { fail "the tests never started: $(cat "$work/out.log")"; return; }
    if [ "$target" = group ]; then kill -"$signal" -- "-$pid"; else kill -"$signal" "$pid"; fi
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "scripts/test still runs 5 s after $signal"
        kill -KILL -- "-$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    if kill -0 "$(cat "$work/server.pid")" 2>/dev/null; then fail "the server was left running"; fi
    if compgen -G "$work/tmp/zelvano-test.*" >/dev/null; then fail "the work folder was left behind"; fi
    if pgrep -f "$work/bin/ctest" >/dev/null; then fail "the tests were left running"; fi
}

case_name="Ctrl+C"
run_and_signal INT group
case_name="TERM"
run_and_signal TERM script

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "scripts/test cleans up after INT and TERM"
