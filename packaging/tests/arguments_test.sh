#!/usr/bin/env bash
# quillon's command line without a display: --help, --help-all, --version,
# an unknown option and a stray argument are answered and end the program,
# in English and in Chinese; Qt's own options are taken.
#   arguments_test.sh QUILLON VERSION
set -u
quillon=$1
version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# Language | arguments | exit status | a line the output holds (grep -E)
cases=(
    "en|--version|0|^quillon $version\$"
    "en|-v|0|^quillon $version\$"
    "en|--help|0|--help-all +Displays help including Qt specific"
    "en|--help-all|0|--platform <platformName"
    "en|-platform xcb --version|0|^quillon $version\$"
    "en|--bogus|1|Unknown option 'bogus'"
    "en|extra|1|^quillon: Unexpected argument 'extra'\\.\$"
    "zh_CN|--help|0|^MCP2515 CAN 位时序"
    "zh_CN|--bogus|1|未知选项"
    "zh_CN|extra|1|多余的参数 'extra'"
    "de_DE|--help|0|^MCP2515 CAN bit timing"
    "de:zh_CN|extra|1|多余的参数 'extra'"
)
failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r language arguments expected_status pattern <<<"$case"
    # Word splitting of the arguments is meant.
    # shellcheck disable=SC2086
    output=$(LANGUAGE=$language LC_ALL=C.UTF-8 timeout 10 "$quillon" $arguments 2>&1)
    status=$?
    if [ "$status" != "$expected_status" ] || ! grep -qE -- "$pattern" <<<"$output"; then
        echo "FAIL: LANGUAGE=$language quillon $arguments: exit $status (expected $expected_status)," \
             "output without /$pattern/:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: LANGUAGE=$language quillon $arguments"
    fi
done
# Without a session (no XDG_RUNTIME_DIR, as on a console login) the help and
# the version stand alone: Qt says nothing on standard error.
for arguments in --version -v --help "-platform xcb --version"; do
    # shellcheck disable=SC2086
    errors=$(env -u XDG_RUNTIME_DIR LANGUAGE=en LC_ALL=C.UTF-8 timeout 10 "$quillon" $arguments 2>&1 >/dev/null)
    if [ -n "$errors" ]; then
        echo "FAIL: quillon $arguments without XDG_RUNTIME_DIR wrote on standard error:"
        echo "$errors"
        failures=$((failures + 1))
    else
        echo "ok: quillon $arguments says nothing on standard error"
    fi
done
exit $((failures > 0))
