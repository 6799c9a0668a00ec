#!/usr/bin/env bash
# Runs every libFuzzer harness for SECONDS seconds each (default 600), one after the other:
#   fuzz/run.sh [SECONDS] [HARNESS...]
# Builds the fuzz preset first. Each harness starts from its seeds in fuzz/corpus/<name>/ and
# what earlier runs found in build/fuzz/corpus/<name>/ (new inputs go there, the tree's seeds
# stay as they are); a finding is saved in build/fuzz/findings/<name>/ and makes the script exit
# with 1 after the other harnesses have run. Prints executions and coverage per harness.
# FUZZ_JOBS=2 runs two harnesses at a time; FUZZ_PRESET=sanitize takes the harnesses of that
# build (which CI has built anyway) instead of the fuzz preset's.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
case "$seconds" in
'' | *[!0-9]*)
    echo "usage: fuzz/run.sh [SECONDS] [HARNESS...]" >&2
    exit 2
    ;;
esac

source cmake/deps.sh
tarn_install_sanitizer_dependencies
preset=${FUZZ_PRESET:-fuzz}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

build=build/$preset
if [ "$#" -gt 0 ]; then
    harnesses=("$@")
else
    mapfile -t harnesses < <(find fuzz/corpus -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
fi

run_one() {
    local name=$1 log
    mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
    log="$build/logs/$name.log"
    # The seeds are read, never written: new inputs go to the first folder only.
    if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" "$build/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
        result=ok
    else
        result=FINDING
    fi
    local done runs cov
    done=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -n 1 || true)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\).*/cov \1 ft \2/p' <<<"$done")
    printf '%-22s %-7s %12s executions  %s\n' "$name" "$result" "${runs:-?}" "${cov:-?}"
    [ "$result" = ok ] || {
        echo "  log: $log; input: $(ls "$build/findings/$name" | head -n 1)"
        return 1
    }
}

failed=0
jobs=${FUZZ_JOBS:-1}
pids=()
for name in "${harnesses[@]}"; do
    if [ ! -x "$build/bin/fuzz_$name" ]; then
        echo "no harness fuzz_$name" >&2
        failed=1
        continue
    fi
    run_one "$name" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
