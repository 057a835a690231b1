#!/usr/bin/env bash
# install_test.sh BUILD_DIR RESOURCES_DIR DESKTOP_FILE_VALIDATE APPSTREAMCLI
set -euo pipefail
build=$1 resources=$2 validate_desktop=$3 appstreamcli=$4
id=org.drumkit.DrumKit
unset DRUMKIT_RESOURCES

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || {
    cat "$tmp/install.log"; fail "cmake --install failed"; }
# The program must not depend on where it was installed: move the whole prefix first.
mv "$tmp/prefix" "$tmp/moved"
p=$tmp/moved

for f in bin/drumkit share/drumkit/resources/picture share/drumkit/resources/sounds/kick.ogg \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/man/man1/drumkit.1 share/icons/hicolor/scalable/apps/$id.svg \
         share/doc/drumkit/copyright; do
    [ -e "$p/$f" ] || fail "missing $f"
done
[ -x "$p/bin/drumkit" ] || fail "bin/drumkit is not executable"

# Each PNG icon is a square of the size its folder names.
for size in 48 128 256; do
    png=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "missing ${size}px icon"
    dims=$(python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png") || fail "${size}px icon is not a PNG"
    [ "$dims" = "${size}x${size}" ] || fail "${size}px icon is $dims"
done
grep -q '<svg' "$p/share/icons/hicolor/scalable/apps/$id.svg" || fail "scalable icon is not SVG"

"$validate_desktop" "$p/share/applications/$id.desktop" || fail "desktop entry invalid"
"$appstreamcli" validate --no-net "$p/share/metainfo/$id.metainfo.xml" || fail "metainfo invalid"
grep -q 'headless' "$p/share/man/man1/drumkit.1" || fail "man page lacks the options"
grep -q 'Glen MacArthur' "$p/share/doc/drumkit/copyright" || fail "the sounds' author is not credited"
grep -q 'Glen MacArthur' "$p/share/man/man1/drumkit.1" || fail "the man page lacks the credits"

# No path into the build tree is compiled into the installed program. Debug information names
# the build folder and sanitizer builds carry the names of the headers they were compiled from
# (the build tree's include folders): those are not paths the program opens, so the check reads
# the program without its debug sections and lets source file names through.
strip --strip-debug -o "$tmp/drumkit-code" "$p/bin/drumkit"
for dir in "$build" "$resources"; do
    if strings -n 8 "$tmp/drumkit-code" | grep -F "$dir" | grep -qvE '\.(h|hpp|c|cc|cpp)$'; then
        fail "installed program names $dir"
    fi
done

# Run it from an unrelated folder: it starts, plays the snare from its own sounds and draws.
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
cat >script.txt <<'SCRIPT'
wait 3
tap 910 135
wait 0.5
screenshot shot.png
quit
SCRIPT
"$p/bin/drumkit" --headless --data-dir "$tmp/data" --log-events --script script.txt \
    2>"$tmp/run.log" || { cat "$tmp/run.log"; fail "installed program failed"; }
grep -q 'sound snare.ogg' "$tmp/run.log" || { cat "$tmp/run.log"; fail "no snare played"; }
[ -s shot.png ] || fail "no screenshot"
echo "install_test: ok"
