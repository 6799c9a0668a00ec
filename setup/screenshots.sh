#!/usr/bin/env bash
# Screenshots of dialog 300 in English and Japanese (before Install, after a successful and after
# a failed run), taken on a virtual X server so that people can check by eye that no text is
# cut off. Not run by the tests. Needs the build (cmake --build --preset default) and xvfb-run
# (Debian package xvfb); the Japanese texts need a Japanese font (cmake/deps.sh installs one).
# Usage: setup/screenshots.sh [OUTPUT_FOLDER]   (default: build/default/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default/bin
out=${1:-build/default/screenshots}
if ! command -v xvfb-run >/dev/null; then
    echo "screenshots.sh: xvfb-run is missing (apt-get install xvfb xauth)" >&2
    exit 69
fi
mkdir -p "$out"
for language in en_US.UTF-8 ja_JP.UTF-8; do
    for state in ready installed failed; do
        file="$out/setup-${language%%_*}-$state.png"
        argument=$([ "$state" = ready ] || echo "$state")
        LANG=$language LC_ALL= LC_MESSAGES= xvfb-run -a -s "-screen 0 800x600x24" \
            "$bin/setup_dialog_screenshot" setup/vtarn.inf "$file" $argument
        echo "$file"
    done
done
