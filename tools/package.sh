#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the tree (the files git
# tracks, as they stand in the work tree: no build folder, no stray file),
# checks it with lintian and what
# it holds, and prints the path of the .deb.  The copy goes to build-deb/,
# where dpkg-buildpackage also writes its results (into the copy's parent).
#   usage: tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh package

version=$(sed -n 's/^project(birdwatch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$logged" != "$version" ]; then
    echo "package.sh: debian/changelog is at $logged, CMakeLists.txt at $version" >&2
    exit 1
fi

out=$PWD/build-deb
tree=$out/birdwatch-$version
rm -rf "$out"
mkdir -p "$tree"
git ls-files -z | while IFS= read -r -d '' f; do
    if [ -e "$f" ]; then cp --parents -t "$tree" -- "$f"; fi
done
# At most eight jobs: the machine is shared.
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$jobs}"
(cd "$tree" && dpkg-buildpackage -us -uc -b) > "$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/birdwatch_${version}_$arch.deb
changes=$out/birdwatch_${version}_$arch.changes

# No error and no warning; lintian's informational tags are shown, not held.
lintian --fail-on error,warning "$changes"

# What the package holds, and the program unpacked from it.
unpacked=$out/unpacked
dpkg -x "$deb" "$unpacked"
for f in usr/bin/birdwatch usr/share/man/man1/birdwatch.1.gz \
         usr/share/doc/birdwatch/copyright usr/share/doc/birdwatch/README.md.gz \
         usr/share/doc/birdwatch/examples/home.qth \
         usr/share/doc/birdwatch/examples/keps.dat \
         usr/share/doc/birdwatch/examples/sat-id.dat \
         usr/share/doc/birdwatch/examples/sources.dat \
         usr/lib/systemd/user/birdwatch.service usr/lib/systemd/user/birdwatch.timer; do
    if [ ! -f "$unpacked/$f" ]; then
        echo "package.sh: the package lacks /$f" >&2
        exit 1
    fi
done
# The README shipped is this tree's.
if ! zcat "$unpacked/usr/share/doc/birdwatch/README.md.gz" | cmp -s - README.md; then
    echo "package.sh: the package's README.md.gz is not README.md" >&2
    exit 1
fi
shown=$("$unpacked/usr/bin/birdwatch" --version)
if [ "$shown" != "birdwatch $version" ]; then
    echo "package.sh: the packaged program says '$shown', not 'birdwatch $version'" >&2
    exit 1
fi
# The examples tracked where the package puts them, a folder the program
# only reads (as /usr/share/doc is), from a current folder of no files: the
# pass list of the coming day.
examples=$unpacked/usr/share/doc/birdwatch/examples
chmod -R a-w "$examples"
empty=$out/empty
mkdir -p "$empty"
(cd "$empty" && "$unpacked/usr/bin/birdwatch" --folder "$examples" --passes home.qth) > "$out/passes.txt" 2>"$out/passes.err" || {
    cat "$out/passes.err" >&2
    echo "package.sh: the packaged program does not track the packaged examples" >&2
    exit 1
}
if ! grep -q '^Satellite' "$out/passes.txt" || [ "$(wc -l < "$out/passes.txt")" -lt 2 ]; then
    echo "package.sh: no pass of the packaged examples:" >&2
    cat "$out/passes.txt" >&2
    exit 1
fi
# And tracked on a terminal: the table of the examples.
sock=birdwatch-package-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true' EXIT
tm new-session -d -s track -x 80 -y 25 "cd '$empty' && '$unpacked/usr/bin/birdwatch' --folder '$examples' home.qth; sleep 100"
tracked=0
for _ in $(seq 50); do
    if tm capture-pane -t track -p | grep -q '^ISS .*[NS], '; then tracked=1; break; fi
    sleep 0.1
done
tm send-keys -t track x
if [ "$tracked" != 1 ]; then
    echo "package.sh: the packaged program shows no table of the packaged examples:" >&2
    tm capture-pane -t track -p >&2
    exit 1
fi
chmod -R u+w "$examples"
echo "$deb"
