#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix with cmake --install and checks the layout the Debian
# packages are made from: the program folder with the executables and their files, the links in bin
# that lead into it, the desktop files, the icons, the manual pages with their sections, the
# completions, the licence and changelog; and that the command-line component alone (the package
# orvanite-batch) holds the tool and nothing of the window program.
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

# The window program answers --help and --version without a display (with one it could not open).
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/orvanite" --version 2>&1)
[ "$got" = "orvanite $version" ] || fail "orvanite --version printed: $got"
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/orvanite" --help 2>&1)
grep -q '^Usage: orvanite ' <<<"$got" || fail "orvanite --help printed: $got"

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
        statuses=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH /p' <<<"$page" | grep -c '^\\fB[0-9]*\\fR$')
        [ "$statuses" -ge 4 ] || fail "the manual page's EXIT STATUS section lists $statuses statuses"
        for section in REPORT ENVIRONMENT FILES '"SEE ALSO"'; do
            grep -qx "\.SH $section" <<<"$page" || fail "the manual page orvanite-batch(1) has no section $section"
        done
        for column in document word suggestions correction outcome reason places; do
            sed -n '/^\.SH REPORT/,/^\.SH /p' <<<"$page" | grep -qx "\.B $column" ||
                fail "the manual page's REPORT section does not describe the column $column"
        done
    fi
else
    echo "help2man is not installed: the manual page is not checked"
fi

for package in orvanite orvanite-batch; do
    doc=$share/doc/$package
    grep -q '^License: GPL-3.0-or-later' "$doc/copyright" 2>/dev/null || fail "$doc/copyright does not give the licence"
    gzip -t "$doc/changelog.gz" 2>/dev/null || fail "$doc/changelog.gz is missing or not gzip"
done
[ -s "$share/bash-completion/completions/orvanite-batch" ] || fail "the bash completion is missing"
[ -s "$share/zsh/vendor-completions/_orvanite-batch" ] || fail "the zsh completion is missing"

# The command-line component on its own: the tool, its manual page and licence, none of the window's files.
batch=$scratch/batch
cmake --install "$build" --prefix "$batch" --component batch >"$scratch/batch.log" 2>&1 || { cat "$scratch/batch.log"; exit 1; }
for f in bin/orvanite-batch lib/orvanite/orvanite-batch share/man/man1/orvanite-batch.1.gz \
         share/doc/orvanite-batch/copyright share/bash-completion/completions/orvanite-batch; do
    [ -e "$batch/$f" ] || fail "the batch component lacks $f"
done
window_files=$(cd "$batch" && find . \( \( -name orvanite ! -type d \) -o -name '*.desktop' -o -name '*.png' -o -name Samples \
                                       -o -name help -o -name 'orvanite.1.gz' \) -print)
[ -z "$window_files" ] || fail "the batch component holds files of the window program: $window_files"
got=$("$batch/bin/orvanite-batch" --version 2>&1)
[ "$got" = "orvanite-batch $version" ] || fail "the batch component's orvanite-batch --version printed: $got"

[ "$failures" -eq 0 ] || exit 1
echo "installed layout is complete"
