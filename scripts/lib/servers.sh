# shellcheck shell=bash
# Test servers for the test run, all private to it and on free ports of
# 127.0.0.1: Firebird, SMTP (implicit TLS and STARTTLS) and FTP (explicit TLS and plain).
#
#   source scripts/lib/servers.sh
#   trap zelvano_servers_stop EXIT
#   zelvano_servers_start WORKDIR   # exports ZELVANO_TEST_* for the tests
#
# See scripts/servers/README.md for the variables. Every step checks its own
# result, so this works with or without `set -euo pipefail` in the caller.

_ZELVANO_SERVERS_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")/../servers" && pwd)
# shellcheck source=process.sh
source "$(dirname "${BASH_SOURCE[0]}")/process.sh"
_ZELVANO_PYTHON=/usr/bin/python3 # Debian's, which has aiosmtpd and pyftpdlib
_ZELVANO_HOST=127.0.0.1
_ZELVANO_FB_SYSTEM_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0 # the package's configuration
_ZELVANO_FB_SERVER_BINARY=/usr/sbin/firebird
_ZELVANO_FTP_PASSIVE_PORTS=30000-30199 # below the kernel's ephemeral range
_ZELVANO_START_TIMEOUT=30
_ZELVANO_STOP_TIMEOUT=15

# Kept when the file is sourced again while servers run.
[[ -v _ZELVANO_SERVER_PIDS ]] || _ZELVANO_SERVER_PIDS=() # SMTP and FTP processes of this shell
: "${_ZELVANO_FIREBIRD_STARTED:=0}"                     # 1 once firebird-ctl start was tried

_zelvano_fail() {
    echo "zelvano servers: $*" >&2
    return 1
}

_zelvano_secret() {
    openssl rand -hex 16
}

_zelvano_log_tail() {
    printf '\n--- last lines of %s:\n' "$1"
    tail -n 20 "$1" 2>/dev/null || true
}

# A fresh folder for this run, emptied of what an earlier run left.
_zelvano_fresh_dir() {
    rm -rf "$1" && mkdir -p "$1"
}

# Passes the account to curl on stdin, so it never shows in `ps`.
_zelvano_curl_as() {
    local user=$1 password=$2
    shift 2
    printf 'user = "%s:%s"\n' "$user" "$password" | curl --silent --show-error --max-time 10 -K - "$@"
}

# --- certificate -------------------------------------------------------------

_zelvano_make_certificate() {
    local dir=$1/tls
    _zelvano_fresh_dir "$dir" || return 1
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=localhost \
        -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$dir/key.pem" -out "$dir/cert.pem" >"$dir/openssl.log" 2>&1 ||
        _zelvano_fail "cannot create the test certificate: $(cat "$dir/openssl.log")" || return 1
    chmod 0600 "$dir/key.pem"
    export ZELVANO_TEST_CA_FILE=$dir/cert.pem
    _ZELVANO_TLS_KEY=$dir/key.pem
}

# --- Firebird ----------------------------------------------------------------

# A private server: its own root folder (configuration, security database, lock
# folder), a free port, run as the calling user. The system's own Firebird, if
# any, is never stopped, killed or reconfigured.

# Prints a TCP port nobody listens on, from the kernel's choice.
_zelvano_free_port() {
    "$_ZELVANO_PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The server loads its character-set module from the root folder. It must be a copy:
# through a symbolic link the module loads under another name and every character set
# but the built-in ones is "not installed".
_zelvano_copy_character_sets() {
    mkdir -p "$1" && cp "$_ZELVANO_FB_SYSTEM_ROOT"/intl/* "$1/"
}

_zelvano_make_firebird_root() {
    local root=$1 port=$2
    _zelvano_fresh_dir "$root" && mkdir -p "$root/lock" || return 1
    cp "$_ZELVANO_FB_SYSTEM_ROOT/plugins.conf" "$root/" &&
        ln -s "$_ZELVANO_FB_SYSTEM_ROOT/firebird.msg" "$root/firebird.msg" &&
        _zelvano_copy_character_sets "$root/intl" ||
        _zelvano_fail "cannot prepare the Firebird root folder $root" || return 1
    cat >"$root/firebird.conf" <<CONF
# Private test server of scripts/lib/servers.sh
ServerMode = Super
RemoteServicePort = $port
RemoteBindAddress = $_ZELVANO_HOST
SecurityDatabase = $root/security3.fdb
UdfAccess = None
CONF
    cat >"$root/databases.conf" <<CONF
security.db = $root/security3.fdb
CONF
}

# A new security database with SYSDBA alone, made through the embedded engine
# before the server starts (the system's one is neither read nor changed).
_zelvano_make_security_database() {
    local root=$1 output
    output=$(FIREBIRD=$root FIREBIRD_LOCK=$root/lock isql-fb -q -b -user SYSDBA 2>&1 <<SQL
CREATE DATABASE '$root/security3.fdb';
CREATE USER SYSDBA PASSWORD '$2' USING PLUGIN Srp;
COMMIT;
SQL
    ) || _zelvano_fail "cannot create the security database of the test server: $output"
}

# Creates, uses and drops a database over TCP, as the tests will.
_zelvano_check_firebird_database() {
    local database="$ZELVANO_TEST_FB_DIR/server-check.fdb" output
    if ! output=$(isql-fb -q -b 2>&1 <<SQL
CREATE DATABASE '$ZELVANO_TEST_FB_HOST/$ZELVANO_TEST_FB_PORT:$database'
  USER '$ZELVANO_TEST_FB_USER' PASSWORD '$ZELVANO_TEST_FB_PASSWORD';
CREATE TABLE CHECK_TABLE (N INTEGER);
COMMIT;
INSERT INTO CHECK_TABLE VALUES (42);
SELECT N FROM CHECK_TABLE;
DROP DATABASE;
SQL
    ) || [[ $output != *42* ]]; then
        _zelvano_fail "Firebird on $ZELVANO_TEST_FB_HOST:$ZELVANO_TEST_FB_PORT cannot create a database in $ZELVANO_TEST_FB_DIR: $output"
    fi
}

_zelvano_start_firebird() {
    local workdir=$1
    [[ -x $_ZELVANO_FB_SERVER_BINARY && -f $_ZELVANO_FB_SYSTEM_ROOT/plugins.conf ]] ||
        _zelvano_fail "Firebird 3 is not installed (run scripts/setup)" || return 1
    export ZELVANO_TEST_FB_HOST=$_ZELVANO_HOST
    export ZELVANO_TEST_FB_PORT
    ZELVANO_TEST_FB_PORT=$(_zelvano_free_port) ||
        _zelvano_fail "cannot find a free port for Firebird" || return 1
    export ZELVANO_TEST_FB_USER=SYSDBA
    export ZELVANO_TEST_FB_PASSWORD
    ZELVANO_TEST_FB_PASSWORD=$(_zelvano_secret) || return 1
    export ZELVANO_TEST_FB_ROOT=$workdir/firebird-root
    export ZELVANO_TEST_FB_DIR=$workdir/firebird-db
    export ZELVANO_TEST_FB_PIDFILE=$workdir/firebird.pid
    export ZELVANO_TEST_FB_CTL=$_ZELVANO_SERVERS_HOME/firebird-ctl
    _zelvano_make_firebird_root "$ZELVANO_TEST_FB_ROOT" "$ZELVANO_TEST_FB_PORT" || return 1
    _zelvano_make_security_database "$ZELVANO_TEST_FB_ROOT" "$ZELVANO_TEST_FB_PASSWORD" || return 1
    _zelvano_fresh_dir "$ZELVANO_TEST_FB_DIR" || return 1
    _ZELVANO_FIREBIRD_STARTED=1
    "$ZELVANO_TEST_FB_CTL" start >/dev/null ||
        _zelvano_fail "the Firebird test server did not start; $(_zelvano_log_tail "$workdir/firebird.log")" || return 1
    _zelvano_check_firebird_database
}

# --- SMTP and FTP --------------------------------------------------------------

# _zelvano_start_background LOGFILE COMMAND...: sets _ZELVANO_LAST_PID.
_zelvano_start_background() {
    local logfile=$1
    shift
    "$@" </dev/null >>"$logfile" 2>&1 &
    _ZELVANO_SERVER_PIDS+=($!)
    _ZELVANO_LAST_PID=$!
}

_zelvano_port_file_ready() {
    [[ -s $1 ]] || { zelvano_process_alive "$2" || return 2; return 1; }
}

# Waits until the server has written its port; fails early if it died.
_zelvano_read_port() {
    local port_file=$1 pid=$2 name=$3 logfile=$4 deadline=$((SECONDS + _ZELVANO_START_TIMEOUT)) status
    while true; do
        _zelvano_port_file_ready "$port_file" "$pid" && break
        status=$?
        ((status == 1 && SECONDS < deadline)) ||
            _zelvano_fail "the $name server did not start; $(_zelvano_log_tail "$logfile")" || return 1
        sleep 0.1
    done
    cat "$port_file"
}

_zelvano_start_smtp() {
    local workdir=$1 port
    export ZELVANO_TEST_SMTP_HOST=$_ZELVANO_HOST
    export ZELVANO_TEST_SMTP_USER=zelvano-test
    export ZELVANO_TEST_SMTP_PASSWORD
    # 40 characters, as long as the passwords providers generate for mail programs.
    ZELVANO_TEST_SMTP_PASSWORD=$(openssl rand -hex 20) || return 1
    export ZELVANO_TEST_SMTP_MAILDIR=$workdir/mail
    export ZELVANO_TEST_SMTP_CONTROL=$workdir/smtp-control.json
    _zelvano_fresh_dir "$ZELVANO_TEST_SMTP_MAILDIR" &&
        rm -f "$workdir"/smtp*.port "$ZELVANO_TEST_SMTP_CONTROL" || return 1
    _zelvano_start_background "$workdir/smtp.log" \
        "$_ZELVANO_PYTHON" "$_ZELVANO_SERVERS_HOME/smtp_server.py" \
        --host "$_ZELVANO_HOST" --port-file "$workdir/smtp.port" \
        --starttls-port-file "$workdir/smtp-starttls.port" \
        --maildir "$ZELVANO_TEST_SMTP_MAILDIR" --control-file "$ZELVANO_TEST_SMTP_CONTROL" \
        --cert "$ZELVANO_TEST_CA_FILE" --key "$_ZELVANO_TLS_KEY"
    port=$(_zelvano_read_port "$workdir/smtp.port" "$_ZELVANO_LAST_PID" SMTP "$workdir/smtp.log") || return 1
    export ZELVANO_TEST_SMTP_PORT=$port
    export ZELVANO_TEST_SMTP_STARTTLS_PORT
    ZELVANO_TEST_SMTP_STARTTLS_PORT=$(_zelvano_read_port "$workdir/smtp-starttls.port" \
        "$_ZELVANO_LAST_PID" SMTP "$workdir/smtp.log") || return 1
    # NOOP over TLS, checked against the certificate the tests will trust.
    _zelvano_curl_as "$ZELVANO_TEST_SMTP_USER" "$ZELVANO_TEST_SMTP_PASSWORD" \
        --cacert "$ZELVANO_TEST_CA_FILE" -X NOOP \
        "smtps://$ZELVANO_TEST_SMTP_HOST:$ZELVANO_TEST_SMTP_PORT" >/dev/null ||
        _zelvano_fail "the SMTP server on port $port does not answer over TLS" || return 1
    _zelvano_curl_as "$ZELVANO_TEST_SMTP_USER" "$ZELVANO_TEST_SMTP_PASSWORD" \
        --cacert "$ZELVANO_TEST_CA_FILE" --ssl-reqd -X NOOP \
        "smtp://$ZELVANO_TEST_SMTP_HOST:$ZELVANO_TEST_SMTP_STARTTLS_PORT" >/dev/null ||
        _zelvano_fail "the SMTP server on port $ZELVANO_TEST_SMTP_STARTTLS_PORT does not answer with STARTTLS"
}

_zelvano_start_ftp() {
    local workdir=$1 pid
    export ZELVANO_TEST_FTP_HOST=$_ZELVANO_HOST
    export ZELVANO_TEST_FTP_USER=zelvano-test
    export ZELVANO_TEST_FTP_PASSWORD
    ZELVANO_TEST_FTP_PASSWORD=$(_zelvano_secret) || return 1
    export ZELVANO_TEST_FTP_ROOT=$workdir/ftp-root
    export ZELVANO_TEST_FTP_CONTROL=$workdir/ftp-control.json
    export ZELVANO_TEST_FTP_COMMAND_LOG=$workdir/ftp-commands.log
    _zelvano_fresh_dir "$ZELVANO_TEST_FTP_ROOT" && rm -f "$workdir"/ftp-*.port "$ZELVANO_TEST_FTP_CONTROL" || return 1
    _zelvano_start_background "$workdir/ftp.log" \
        "$_ZELVANO_PYTHON" "$_ZELVANO_SERVERS_HOME/ftp_server.py" \
        --host "$_ZELVANO_HOST" --root "$ZELVANO_TEST_FTP_ROOT" \
        --cert "$ZELVANO_TEST_CA_FILE" --key "$_ZELVANO_TLS_KEY" \
        --passive-ports "$_ZELVANO_FTP_PASSIVE_PORTS" \
        --tls-port-file "$workdir/ftp-tls.port" --plain-port-file "$workdir/ftp-plain.port" \
        --control-file "$ZELVANO_TEST_FTP_CONTROL" --command-log "$ZELVANO_TEST_FTP_COMMAND_LOG"
    pid=$_ZELVANO_LAST_PID
    export ZELVANO_TEST_FTP_PORT ZELVANO_TEST_FTP_PLAIN_PORT
    ZELVANO_TEST_FTP_PORT=$(_zelvano_read_port "$workdir/ftp-tls.port" "$pid" FTP "$workdir/ftp.log") &&
        ZELVANO_TEST_FTP_PLAIN_PORT=$(_zelvano_read_port "$workdir/ftp-plain.port" "$pid" FTP "$workdir/ftp.log") ||
        return 1
    _zelvano_curl_as "$ZELVANO_TEST_FTP_USER" "$ZELVANO_TEST_FTP_PASSWORD" --ssl-reqd \
        --cacert "$ZELVANO_TEST_CA_FILE" "ftp://$ZELVANO_TEST_FTP_HOST:$ZELVANO_TEST_FTP_PORT/" >/dev/null ||
        _zelvano_fail "the FTP server on port $ZELVANO_TEST_FTP_PORT does not list over TLS" || return 1
    _zelvano_curl_as "$ZELVANO_TEST_FTP_USER" "$ZELVANO_TEST_FTP_PASSWORD" \
        "ftp://$ZELVANO_TEST_FTP_HOST:$ZELVANO_TEST_FTP_PLAIN_PORT/" >/dev/null ||
        _zelvano_fail "the plain FTP server on port $ZELVANO_TEST_FTP_PLAIN_PORT does not list"
}

_zelvano_servers_start_all() {
    local workdir
    mkdir -p "$1" && workdir=$(cd "$1" && pwd) || _zelvano_fail "cannot use $1 as working folder" || return 1
    _zelvano_make_certificate "$workdir" || return 1
    _zelvano_start_firebird "$workdir" || return 1
    _zelvano_start_smtp "$workdir" || return 1
    _zelvano_start_ftp "$workdir" || return 1
    echo "zelvano servers: Firebird on $ZELVANO_TEST_FB_HOST:$ZELVANO_TEST_FB_PORT," \
        "SMTPS on port $ZELVANO_TEST_SMTP_PORT (STARTTLS on $ZELVANO_TEST_SMTP_STARTTLS_PORT), FTP on ports $ZELVANO_TEST_FTP_PORT (TLS)" \
        "and $ZELVANO_TEST_FTP_PLAIN_PORT (plain); logs in $workdir"
}

# --- public --------------------------------------------------------------------

# zelvano_servers_start WORKDIR: starts the servers and exports ZELVANO_TEST_*.
# On failure it stops whatever it had started and returns non-zero.
zelvano_servers_start() {
    [[ $# -eq 1 && -n $1 ]] || _zelvano_fail "usage: zelvano_servers_start WORKDIR" || return 1
    ((${#_ZELVANO_SERVER_PIDS[@]} == 0 && _ZELVANO_FIREBIRD_STARTED == 0)) ||
        _zelvano_fail "the servers already run; call zelvano_servers_stop first" || return 1
    if ! _zelvano_servers_start_all "$1"; then
        zelvano_servers_stop
        return 1
    fi
}

# Stops exactly what zelvano_servers_start started and waits for it to end.
# Firebird goes through firebird-ctl, which reads the PID a test may have
# changed by restarting the server. Safe to call twice and from an EXIT trap.
zelvano_servers_stop() {
    local pid
    for pid in "${_ZELVANO_SERVER_PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${_ZELVANO_SERVER_PIDS[@]}"; do
        zelvano_kill_after_grace "$pid" "$_ZELVANO_STOP_TIMEOUT" \
            "zelvano servers: PID $pid ignored SIGTERM, killing it" || true
        wait "$pid" 2>/dev/null || true # reap our own child
    done
    _ZELVANO_SERVER_PIDS=()
    if ((_ZELVANO_FIREBIRD_STARTED)); then
        "$ZELVANO_TEST_FB_CTL" stop >/dev/null ||
            echo "zelvano servers: could not stop Firebird (pid file $ZELVANO_TEST_FB_PIDFILE)" >&2
        _ZELVANO_FIREBIRD_STARTED=0
    fi
    return 0
}
