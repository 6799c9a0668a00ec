#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present.
# Sourced by ./test.sh and ./run.sh.
# qt6-base-dev brings Qt Test as well.
tarn_required_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libtomlplusplus-dev libssl-dev
                        libgtest-dev libgmock-dev clang-format python3 fonts-ipafont-gothic)
# python3 reads the batch run's JSON (./run.sh, the vtarn --batch tests); the Japanese font draws
# the installer's Japanese dialog.
# Independent peers for the interoperability tests; the tests skip with a message without them.
tarn_optional_packages=(python3-impacket tshark)
# The fuzz harnesses and the sanitizer suite (.ci/run): clang 14 with its libFuzzer runtime.
tarn_sanitizer_packages=(clang-14 libclang-rt-14-dev)

tarn_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

tarn_install_dependencies() {
    local missing optional sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    missing=$(tarn_missing_packages "${tarn_required_packages[@]}")
    optional=$(tarn_missing_packages "${tarn_optional_packages[@]}")
    if [ -n "$missing$optional" ]; then
        export DEBIAN_FRONTEND=noninteractive
        $sudo apt-get update -qq || true
    fi
    if [ -n "$missing" ]; then
        # shellcheck disable=SC2086
        $sudo apt-get install -y -qq --no-install-recommends $missing
    fi
    if [ -n "$optional" ]; then
        # shellcheck disable=SC2086
        $sudo apt-get install -y -qq --no-install-recommends $optional ||
            echo "note: optional test peers could not be installed: $optional" >&2
    fi
}

tarn_install_sanitizer_dependencies() {
    local missing sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    missing=$(tarn_missing_packages "${tarn_sanitizer_packages[@]}")
    if [ -n "$missing" ]; then
        export DEBIAN_FRONTEND=noninteractive
        $sudo apt-get update -qq || true
        # shellcheck disable=SC2086
        $sudo apt-get install -y -qq --no-install-recommends $missing
    fi
}

tarn_build() {
    cmake --preset default >/dev/null
    cmake --build --preset default
}
