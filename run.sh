#!/usr/bin/env bash
# Installs what is missing, builds the tree, and runs the console on the default lab: its window
# where there is a display (DISPLAY or WAYLAND_DISPLAY), else a two-node Tessel verification with
# the console's batch mode: the report's verdicts in a few lines and the saved report's place.
# Starts the default lab unless it is running, and stops it again if it started it.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
tarn_install_dependencies
tarn_build
bin=build/default/bin
lab=labs/default
report=build/default/reports/tessel-NODE1-NODE2.tarn
json=build/default/reports/tessel-NODE1-NODE2.json
mkdir -p "$(dirname "$report")"

# Which of the lab's computers answer now.
computers_up() {
    "$bin/ntlab" status "$lab" --json |
        python3 -c 'import json, sys; print(sum(1 for c in json.load(sys.stdin)["computers"] if c["up"]))'
}

started=no
if [ "$(computers_up)" = 0 ]; then
    if ! "$bin/ntlab" start "$lab"; then
        echo "The default lab did not start. If its ports (27100-27102) are taken by another program," >&2
        echo "run a copy on other ports (labs/README.md, \"When the default lab's ports are taken\"):" >&2
        echo "  cp -r labs/default /tmp/mylab && rm -rf /tmp/mylab/state" >&2
        echo "  sed -i 's/port = 271/port = 281/' /tmp/mylab/network.toml" >&2
        echo "  $bin/ntlab start /tmp/mylab && export VTARN_LAB=/tmp/mylab" >&2
        exit 1
    fi
    started=yes
fi
stop_lab() {
    if [ "$started" = yes ]; then
        "$bin/ntlab" stop "$lab" >/dev/null
        echo "Stopped the default lab again."
    fi
}
trap stop_lab EXIT

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    VTARN_LAB="$PWD/$lab" "$bin/vtarn" || status=$?
    exit "$status"
fi
VTARN_LAB="$PWD/$lab" "$bin/vtarn" --batch --config tessel --node NODE1 --node NODE2 \
    --save "$report" --json "$json" || status=$?
if [ -s "$json" ] && [ "$status" -le 2 ]; then
    python3 - "$json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
print()
print(f'{report["configuration_name"]}: {report["status"]}')
for node in report["nodes"][: report["node_count"]]:
    header = node["categories"]["header"]
    name = header[2].split('"')[1] if len(header) > 2 else f'node {node["number"]}'
    empty = [key for key, lines in node["categories"].items() if not lines]
    judged = [f'{key} {lines[0]}' for key, lines in node["categories"].items() if lines and lines[0] in ("FAIL", "WARN")]
    notes = ([f'no lines: {", ".join(empty)}'] if empty else []) + judged
    print(f'  {name}: {node["status"]}' + (f' ({"; ".join(notes)})' if notes else ''))
PY
    echo "The report is saved in $report (JSON: $json)."
    exit 0 # the run took place; its verdict is the report's
fi
exit "$status"
