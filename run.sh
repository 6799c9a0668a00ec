#!/usr/bin/env bash
# Installs what is missing, builds the tree and runs what the product has so far.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
tarn_install_dependencies
tarn_build
bin=build/default/bin
if [ -x "$bin/ntlab" ]; then
    if ! "$bin/ntlab" start; then
        echo "The default lab did not start. If its ports (27100-27102) are taken by another program," >&2
        echo "run a copy on other ports (labs/README.md, \"When the default lab's ports are taken\"):" >&2
        echo "  cp -r labs/default /tmp/mylab && rm -rf /tmp/mylab/state" >&2
        echo "  sed -i 's/port = 271/port = 281/' /tmp/mylab/network.toml" >&2
        echo "  $bin/ntlab start /tmp/mylab && export VTARN_LAB=/tmp/mylab" >&2
        exit 1
    fi
    "$bin/ntlab" status
    echo "The default lab is running; stop it with: $bin/ntlab stop"
else
    echo "Built into $bin; nothing to run yet beyond the tests (./test.sh)."
fi
