#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the whole tree and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
tarn_install_dependencies
./cmake/check-format.sh
tarn_build
ctest --preset default "$@"
