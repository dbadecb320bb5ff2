# Installs the Debian packages the project needs, only those that are missing.
# Sourced by the other scripts.

QUILLON_BUILD_PACKAGES=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk fonts-dejavu-core
    libcli11-dev nlohmann-json3-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    desktop-file-utils appstream librsvg2-bin dpkg-dev file
    help2man man-db bash-completion git zsh fish
    clang-format-14
)
# The fuzz targets need clang 19: clang 14 cannot compile libstdc++ 12's <expected>.
QUILLON_FUZZ_PACKAGES=(clang-19 libclang-rt-19-dev libfuzzer-19-dev)
QUILLON_DISPLAY_PACKAGES=(xvfb xauth x11-utils xdotool imagemagick)
# scripts/package checks the Debian packages it makes.
QUILLON_PACKAGING_PACKAGES=(lintian)
# The page: the calculation as WebAssembly (clang 19 with the wasm32 libc++ and
# wasi-libc, llvm-19's archiver for link-time optimisation, binaryen's
# wasm-opt, which clang runs after linking to make the module smaller), served by
# Python's web server; its browser tests drive Debian's Chromium from Node
# (playwright-core from npm, no browser download).
QUILLON_WEB_PACKAGES=(
    clang-19 lld-19 llvm-19 libc++-19-dev-wasm32 libclang-rt-19-dev-wasm32 wasi-libc
    cmake ninja-build nlohmann-json3-dev python3 librsvg2-bin binaryen
)
QUILLON_WEB_TEST_PACKAGES=(chromium fonts-noto-cjk fonts-dejavu-core)
# The one-file page is also opened in Firefox ESR where Debian has it for the
# machine; its test is skipped where it does not install.
QUILLON_WEB_OPTIONAL_TEST_PACKAGES=(firefox-esr)

# Node and npm, from Debian when the machine has no node of its own (one
# installed from elsewhere brings its own npm, which Debian's would conflict with).
ensure_node() {
    if command -v node >/dev/null && command -v npm >/dev/null; then return 0; fi
    ensure_packages nodejs npm
}

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Configures and builds one build tree: build_tree DIR [cmake options...]
build_tree() {
    local dir=$1
    shift
    cmake -S "$QUILLON_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

QUILLON_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Starts Xvfb on display $1 in the background (its pid in QUILLON_XVFB_PID) and
# waits until it answers: a cold first start compiles keymaps for a while.
# Stops the script with a clear message when it never answers.
start_xvfb() {
    local display=$1 size=${2:-1024x768} waited=0
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    QUILLON_XVFB_PID=$!
    export DISPLAY=$display
    until xdpyinfo >/dev/null 2>&1; do
        if ! kill -0 "$QUILLON_XVFB_PID" 2>/dev/null; then
            echo "error: Xvfb on $display exited at start-up (is the display already in use?)" >&2
            exit 1
        fi
        if [ "$waited" -ge 600 ]; then
            echo "error: Xvfb on $display did not answer within 60 s" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}
