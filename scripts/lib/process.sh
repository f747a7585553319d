# shellcheck shell=bash
# Waiting for processes and ports: shared by scripts/lib/servers.sh and
# scripts/servers/firebird-ctl. Every function reports through its exit status,
# so this works with or without `set -euo pipefail` in the caller.

# A zombie nobody has reaped yet counts as ended.
zelvano_process_alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    [[ ${stat##*) } != Z* ]]
}

zelvano_process_gone() {
    ! zelvano_process_alive "$1"
}

# zelvano_port_open HOST PORT: something accepts connections there.
zelvano_port_open() {
    (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

zelvano_port_closed() {
    ! zelvano_port_open "$@"
}

# zelvano_wait_until SECONDS COMMAND...: polls COMMAND every 0.1 s; fails on timeout.
zelvano_wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# zelvano_kill_after_grace PID SECONDS MESSAGE: gives PID, already sent SIGTERM,
# SECONDS to end; past that prints MESSAGE on stderr, sends SIGKILL and fails.
zelvano_kill_after_grace() {
    local pid=$1 grace=$2 message=$3
    zelvano_wait_until "$grace" zelvano_process_gone "$pid" && return 0
    echo "$message" >&2
    kill -KILL "$pid" 2>/dev/null || true
    return 1
}
