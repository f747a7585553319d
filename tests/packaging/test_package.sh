#!/usr/bin/env bash
# Usage: test_package.sh BUILD_DIR OUT_DIR VERSION
# Makes the Debian package from the build tree with CPack, as "--target package" does, and
# checks its content list and control fields. The package stays in OUT_DIR for the
# installation test.
set -euo pipefail
build=$1 out=$2 version=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$out" && mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }
deb=$out/zelvano_${version}_amd64.deb
[ -f "$deb" ] || { ls "$out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $1, $6}')
expect_file() { # MODE-PREFIX PATH
    grep -qx -- "$1[^ ]* \./$2" <<<"$contents" || fail "missing $2 (mode $1...)"
}
for program in zelvano zelvano-admin zelvano_ftpclient; do
    expect_file -rwxr-xr-x "usr/bin/$program"
    expect_file -rw-r--r-- "usr/share/man/man1/$program.1.gz"
done
for file in schema.sql comuni_schema.sql comuni.csv README.md; do
    expect_file -rw-r--r-- "usr/share/zelvano/$file"
done
for id in example.zelvano.Zelvano example.zelvano.Zelvano_FtpClient; do
    expect_file -rw-r--r-- "usr/share/applications/$id.desktop"
    expect_file -rw-r--r-- "usr/share/icons/hicolor/scalable/apps/$id.svg"
done
expect_file -rw-r--r-- usr/share/metainfo/example.zelvano.Zelvano.metainfo.xml
expect_file -rw-r--r-- usr/share/doc/zelvano/copyright
expect_file -rw-r--r-- usr/share/doc/zelvano/changelog.gz
# Nothing of the build (static libraries, tests, headers) and nothing outside /usr.
stray=$(awk '{print $2}' <<<"$contents" | grep -v '/$' |
    grep -Ev '^\./usr/(bin|share/(zelvano|applications|icons|metainfo|doc/zelvano|man/man1))/' ||
    true)
[ -z "$stray" ] || fail "unexpected files: $stray"
# Installed programs carry no symbols of the build.
dpkg-deb -x "$deb" "$out/root"
for program in zelvano zelvano-admin zelvano_ftpclient; do
    if file "$out/root/usr/bin/$program" | grep -q 'not stripped'; then
        fail "$program is not stripped"
    fi
done
# The changelog's latest entry is the version being packaged.
latest=$(zcat "$out/root/usr/share/doc/zelvano/changelog.gz" | head -n 1)
[[ $latest == "zelvano ($version) "* ]] || fail "changelog starts with: $latest"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zelvano ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# Computed from the binaries, and what they load or start at run time.
for dependency in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libcurl4 libfbclient2 \
    libqt6sql6-ibase libqt6gui6 firebird3.0-server-core firebird3.0-utils fonts-liberation2; do
    grep -Eq "(^|, )$dependency( \(|,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done

[ "$failures" -eq 0 ] || exit 1
echo "package $deb: content and control fields as expected"
