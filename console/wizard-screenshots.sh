#!/usr/bin/env bash
# Screenshots of the new-document wizard's two pages on the default lab's name directory, taken
# on a virtual X server so that people can check by eye that no text is cut off and the icons
# show. Not run by the tests. Needs the build (cmake --build --preset default) and xvfb-run
# (Debian package xvfb). The lab need not run: the node page's names are picked from the network
# tree, which reads only the lab's name directory.
# Usage: console/wizard-screenshots.sh [OUTPUT_FOLDER]   (default: build/default/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default/bin
out=${1:-build/default/screenshots}
if ! command -v xvfb-run >/dev/null; then
    echo "wizard-screenshots.sh: xvfb-run is missing (apt-get install xvfb xauth)" >&2
    exit 69
fi
mkdir -p "$out"
VTARN_LAB="$PWD/labs/default" xvfb-run -a -s "-screen 0 800x600x24" "$bin/wizard_screenshot" "$out"
echo "$out/wizard-configuration.png"
echo "$out/wizard-nodes.png"
