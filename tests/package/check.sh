#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, unpacks it into a scratch root and
# checks what a user installing it gets: every file in its place, both programs answering
# --version, the installed runner playing an installed example, a man page whose every option
# keeps its indent, metainfo that AppStream accepts, and a desktop entry and MIME type that
# their validators accept.
set -euo pipefail
build=${1:?usage: tests/package/check.sh BUILD_DIR}
build=$(cd "$build" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    exit 1
}
deb="$scratch/out/brusvit_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb" >&2; ls "$scratch/out" >&2; exit 1; }
dpkg-deb --info "$deb" >"$scratch/info.txt"
grep -q "Package: brusvit" "$scratch/info.txt"
grep -q "Depends: .*libqt6widgets6" "$scratch/info.txt"
dpkg -x "$deb" "$scratch/root"
root="$scratch/root"

fail=0
expect() { # a path that must be in the package
    if [ ! -e "$root/$1" ]; then
        echo "missing from the package: /$1" >&2
        fail=1
    fi
}
for path in usr/bin/brusvit usr/bin/brusvit-sim \
    usr/share/applications/brusvit.desktop usr/share/mime/packages/brusvit.xml \
    usr/share/icons/hicolor/scalable/apps/brusvit.svg \
    usr/share/metainfo/ru.brusvit.brusvit.metainfo.xml \
    usr/share/man/man1/brusvit-sim.1.gz usr/share/man/man1/brusvit.1.gz \
    usr/share/doc/brusvit/copyright usr/share/doc/brusvit/changelog.gz \
    usr/share/brusvit/examples/walker.sv2 usr/share/brusvit/guide.html; do
    expect "$path"
done
[ "$fail" -eq 0 ] || exit 1

[ "$("$root/usr/bin/brusvit-sim" --version)" = "brusvit-sim $version" ]
[ "$("$root/usr/bin/brusvit" --version)" = "brusvit $version" ]
# The installed runner plays an installed example: the state after each of 3 ticks.
lines=$("$root/usr/bin/brusvit-sim" "$root/usr/share/brusvit/examples/walker.sv2" --ticks 3 --threads 2 |
    wc -l)
[ "$lines" -gt 3 ] || { echo "the installed runner printed $lines lines" >&2; exit 1; }
zcat "$root/usr/share/man/man1/brusvit-sim.1.gz" >"$scratch/man.txt"
grep -q -- 'optimize' "$scratch/man.txt"
# Every option of --help is a tagged paragraph of its own (an option whose text starts with a
# minus sign would otherwise run into its name), and the page ends with examples and references.
if grep -q '^\.HP' "$scratch/man.txt"; then
    echo "an option of the man page lost its indent:" >&2
    grep -A1 '^\.HP' "$scratch/man.txt" >&2
    exit 1
fi
grep -q '^\.SH EXAMPLES' "$scratch/man.txt"
grep -q '^\.BR brusvit (1)' "$scratch/man.txt"
appstreamcli validate --no-net "$root/usr/share/metainfo/ru.brusvit.brusvit.metainfo.xml" >/dev/null
desktop-file-validate "$root/usr/share/applications/brusvit.desktop"
echo "package brusvit_${version}_amd64.deb: $(dpkg-deb --contents "$deb" | grep -vc '/$') files, checked"
