#!/usr/bin/env bash
# Screenshots of the console's windows, taken on a virtual X server so that people can check by
# eye that no text is cut off and the icons show: the splash, the progress window during a
# two-node run, the report of that run (NODE2 lacks the Enterprise edition, so the report has a
# failure), its print preview and the help window; then the wizard's two pages
# (console/wizard-screenshots.sh). Not run by the tests. Runs on a copy of
# labs/default on ports 28100-28102. Needs the build (cmake --build --preset default) and
# xvfb-run (Debian package xvfb).
# Usage: console/screenshots.sh [OUTPUT_FOLDER]   (default: build/default/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default/bin
out=$(realpath -m "${1:-build/default/screenshots}")
if ! command -v xvfb-run >/dev/null; then
    echo "screenshots.sh: xvfb-run is missing (apt-get install xvfb xauth)" >&2
    exit 69
fi
mkdir -p "$out"
lab=$(mktemp -d)
cp -r labs/default/. "$lab"
rm -rf "$lab/state"
sed -i 's/port = 271/port = 281/' "$lab/network.toml"
sed -i 's/^product_suite = \["Enterprise"\]/product_suite = []/' "$lab/NODE2/machine.toml"
"$bin/ntlab" start "$lab" >/dev/null
finish() {
    "$bin/ntlab" stop "$lab" >/dev/null || true
    rm -rf "$lab"
}
trap finish EXIT
VTARN_LAB="$lab" VTARN_TIME_SCALE=0.3 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$bin/vtarn_window_screenshots" "$out"
console/wizard-screenshots.sh "$out"
