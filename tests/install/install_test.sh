#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user gets: the
# programs, the man page, the .desktop file and the icons in their standard places, and
# the installed workbench opening the file it is started with (offscreen).
# Usage: install_test.sh BUILD_DIR SAMPLE
set -euo pipefail
build=$1
sample=$2
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/quillmarsh bin/quillmarsh-workbench share/man/man1/quillmarsh.1 \
         share/applications/org.torvanel.Quillmarsh.desktop; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quillmarsh.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height are the size the folder promises.
  dims=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
  [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "${size}x${size} icon has the header $dims"
done
[ -x "$prefix/bin/quillmarsh" ] && [ -x "$prefix/bin/quillmarsh-workbench" ] || fail "programs not executable"
# The tool's picture conversion is a plugin in its library folder, found from the program.
[ -n "$(find "$prefix" -path '*/quillmarsh/quillmarsh-imaging.so' -type f)" ] || fail "imaging plugin not installed"

desktop=$prefix/share/applications/org.torvanel.Quillmarsh.desktop
grep -qx 'Exec=quillmarsh-workbench %f' "$desktop" || fail "Exec line"
grep -qx 'Icon=quillmarsh' "$desktop" || fail "Icon line"
grep -q '^MimeType=.*application/x-ms-dos-executable;' "$desktop" || fail "MimeType line"

"$prefix/bin/quillmarsh" --version | grep -q '^quillmarsh (Quillmarsh) [0-9]' || fail "--version"
"$prefix/bin/quillmarsh-workbench" --version | grep -q '^Quillmarsh [0-9]' || fail "workbench --version"

[ -f "$sample" ] || { echo "install_test: corpus not found; the workbench was not started"; exit 77; }

# The workbench opens its argument: the file then heads the recent-file list, which the
# settings keep under XDG_CONFIG_HOME. The sample is copied: the workbench opens writable.
mkdir -p "$tmp/work" "$tmp/config"
cp "$sample" "$tmp/work/program.exe"
chmod u+w "$tmp/work/program.exe"
XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=offscreen "$prefix/bin/quillmarsh-workbench" "$tmp/work/program.exe" &
pid=$!
conf=$tmp/config/Torvanel/Quillmarsh.conf
for _ in $(seq 1 300); do
  if [ -f "$conf" ] && grep -q "program.exe" "$conf"; then
    echo "install_test: installed files present; the workbench opened its argument"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || fail "the workbench ended before it opened the file"
  sleep 0.1
done
fail "the workbench did not open the file within 30 s"
