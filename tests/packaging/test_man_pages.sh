#!/usr/bin/env bash
# Usage: test_man_pages.sh MAN_DIR ZELVANO ZELVANO_ADMIN ZELVANO_FTPCLIENT
# Each program's manual page formats without a warning, and names the same options and
# commands as the program's own --help: a page that falls behind its program fails here.
set -euo pipefail
pages=$1 zelvano=$2 admin=$3 ftpclient=$4
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The page as a reader sees it, one paragraph a line, minus signs as typed.
rendered() {
    MANWIDTH=250 man -E UTF-8 -l "$1" | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g'
}
options() { grep -oE -- '--[a-z][a-z-]*' | grep -vx -- --help | sort -u; }
# The first word of each command line of zelvano-admin's usage text.
commands() { grep -E '^  [a-z]' | awk '{print $1}' | sort -u; }

check_page() { # PAGE HELP-TEXT
    local page=$pages/$1 help=$2 text warnings
    warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$1: $warnings"
    text=$(rendered "$page")
    local missing stray
    missing=$(comm -23 <(options <<<"$help") <(options <<<"$text"))
    stray=$(comm -13 <(options <<<"$help") <(options <<<"$text"))
    [ -z "$missing" ] || fail "$1 does not document:" $missing
    [ -z "$stray" ] || fail "$1 documents options the program does not have:" $stray
}

check_page zelvano.1 "$("$zelvano" --help)"
check_page zelvano_ftpclient.1 "$("$ftpclient" --help)"
admin_help=$("$admin" --help)
check_page zelvano-admin.1 "$admin_help
$("$admin" init --help)
$("$admin" cf --help)"
admin_text=$(rendered "$pages/zelvano-admin.1")
for command in $(commands <<<"$admin_help"); do
    grep -qE "^ +$command( |$)" <<<"$admin_text" || fail "zelvano-admin.1 lacks the command $command"
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: no warnings, options and commands as the programs print them"
