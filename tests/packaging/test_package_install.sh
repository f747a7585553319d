#!/usr/bin/env bash
# Usage: test_package_install.sh OUT_DIR VERSION
# Installs the package that test_package.sh left in OUT_DIR into a throw-away root and runs
# the installed programs from there as an office administrator would: the version, "init"
# in a shared folder and in the user's data folder, and the main program up to its login
# panel. Slow: run by the full test run only.
set -euo pipefail
out=$1 version=$2
deb=$out/zelvano_${version}_amd64.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
# A user of their own: nothing of the build machine's user folders is read or written.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
unset ZELVANO_INSTALLAZIONE ISC_PASSWORD
export ISC_USER=SYSDBA QT_QPA_PLATFORM=offscreen

[ "$("$bin/zelvano-admin" --version)" = "zelvano-admin $version" ] || fail "zelvano-admin --version"
[ "$("$bin/zelvano" --version)" = "Zelvano $version" ] || fail "zelvano --version"
[ "$("$bin/zelvano_ftpclient" --version)" = "Zelvano_FtpClient $version" ] ||
    fail "zelvano_ftpclient --version"

# Installed and not yet set up: the program says how to prepare the folder, and writes
# nothing beside itself.
if msg=$("$bin/zelvano" --verifica-avvio 2>&1); then
    fail "started without an installation"
fi
grep -q "zelvano-admin init" <<<"$msg" || fail "no hint at zelvano-admin init: $msg"

# A shared office folder named on the command line.
office=$work/ufficio
"$bin/zelvano-admin" init "$office" --provincia MO --citta Modena >"$work/init.log" ||
    fail "init of $office: $(cat "$work/init.log")"
[ -s "$office/Zelvano_Data/COMUNI.FDB" ] || fail "no municipalities database in $office"
start=$("$bin/zelvano" -platform offscreen --installazione "$office" --verifica-avvio 2>&1) ||
    fail "zelvano did not reach its login panel: $start"
grep -q "$office/" <<<"$start" || fail "started on another folder: $start"

# The same folder through the environment; then the user's own data folder.
ZELVANO_INSTALLAZIONE=$office "$bin/zelvano" --verifica-avvio >/dev/null 2>&1 ||
    fail "zelvano with ZELVANO_INSTALLAZIONE"
"$bin/zelvano-admin" init "$XDG_DATA_HOME/zelvano" --provincia CO --citta Como >/dev/null ||
    fail "init of the user's data folder"
start=$("$bin/zelvano" --verifica-avvio 2>&1) || fail "zelvano in the user's data folder: $start"
grep -q "$XDG_DATA_HOME/zelvano/" <<<"$start" || fail "not the user's data folder: $start"

# The installed tree stays as the package made it.
changed=$(find "$root" -newer "$deb" -not -type d)
[ -z "$changed" ] || fail "written into the installed tree: $changed"

[ "$failures" -eq 0 ] || exit 1
echo "installed package: version, init and start-up as expected"
