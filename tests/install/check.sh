#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what a desktop needs to open
# project files with it: a valid desktop entry that takes a file, and a type for *.sv2 that the
# shared MIME database accepts and maps to that entry.
# Usage: tests/install/check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tests/install/check.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "install: FAILED: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/brusvit" ] || fail "no program in bin/"
entry=$prefix/share/applications/brusvit.desktop
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=brusvit %f' "$entry" || fail "the desktop entry does not pass the file"
grep -qx 'MimeType=application/x-brusvit-project;' "$entry" || fail "the entry names no type"
[ -f "$prefix/share/icons/hicolor/scalable/apps/brusvit.svg" ] || fail "no icon"
[ -f "$prefix/share/brusvit/guide.html" ] || fail "no guide"

mime=$prefix/share/mime
[ -f "$mime/packages/brusvit.xml" ] || fail "no MIME type"
update-mime-database "$mime" || fail "the MIME database refuses the type"
grep -q '^50:application/x-brusvit-project:\*\.sv2$' "$mime/globs2" ||
    fail "*.sv2 is not mapped to the project type"
echo "install: the program, its desktop entry, icon and file type are in place"
