#!/usr/bin/env bash
# Installs the build into a scratch prefix with cmake --install and checks the layout the Debian
# package is made from: the program folder with the executables and their files, the links in bin
# that lead into it, the desktop files, the icons and the manual page with its exit statuses.
set -u
build=${1:?usage: check-install.sh BUILD_DIR VERSION}
version=${2:?usage: check-install.sh BUILD_DIR VERSION}
id=io.github.orvanite.Orvanite

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

program_dir=$prefix/lib/orvanite
for f in orvanite orvanite-batch; do
    [ -f "$program_dir/$f" ] && [ -x "$program_dir/$f" ] || fail "$program_dir/$f is not an executable file"
    link=$prefix/bin/$f
    if [ ! -L "$link" ]; then
        fail "$link is not a symbolic link"
        continue
    fi
    target=$(readlink "$link")
    [ "${target#/}" != "$target" ] && fail "$link points at an absolute path ($target); a relative one keeps working in a chroot"
    [ "$(readlink -f "$link")" = "$(readlink -f "$program_dir/$f")" ] || fail "$link leads to $(readlink -f "$link"), not into the program folder"
done
for f in HAND-M.CUR drag.ico help/index.html; do
    [ -s "$program_dir/$f" ] || fail "$program_dir/$f is missing"
done
samples=$(find "$program_dir/Samples" -name '*.docx' | wc -l)
[ "$samples" -eq 5 ] || fail "$program_dir/Samples holds $samples .docx files, not 5"

# Started through its link, the installed tool runs.
got=$("$prefix/bin/orvanite-batch" --version 2>&1)
[ "$got" = "orvanite-batch $version" ] || fail "orvanite-batch --version through the link printed: $got"

share=$prefix/share
for f in "applications/$id.desktop" "metainfo/$id.metainfo.xml" "icons/hicolor/scalable/apps/$id.svg"; do
    [ -s "$share/$f" ] || fail "$share/$f is missing"
done
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the menu entry does not name the installed icon $id"
for size in 48 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$id.png
    # The size in the PNG header must be the size of the folder it is in.
    header=$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')
    [ "$header" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "$png is not a ${size}x$size PNG (width, height: $header)"
done

[ -s "$share/man/man1/orvanite.1.gz" ] || fail "$share/man/man1/orvanite.1.gz is missing"
man=$share/man/man1/orvanite-batch.1.gz
if command -v help2man >/dev/null; then
    if [ ! -s "$man" ]; then
        fail "$man is missing"
    else
        page=$(gzip -dc "$man")
        for expected in '.SH "EXIT STATUS"' '.SH OPTIONS' '\-\-output' '\-\-in\-place'; do
            grep -qF -- "$expected" <<<"$page" || fail "the manual page has no $expected"
        done
        statuses=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH /p' <<<"$page" | grep -c '^\\fB[0-9]\\fR$')
        [ "$statuses" -ge 3 ] || fail "the manual page's EXIT STATUS section lists $statuses statuses"
    fi
else
    echo "help2man is not installed: the manual page is not checked"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed layout is complete"
