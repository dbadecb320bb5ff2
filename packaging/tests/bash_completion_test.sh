#!/usr/bin/env bash
# Completes quillon-calc command lines as bash does on Tab, with the
# completion as installed and the built program on PATH, and compares the
# candidates with the expected ones.
#   bash_completion_test.sh COMPLETION_FILE PROGRAM_FOLDER
set -u
source /usr/share/bash-completion/bash_completion
source "$1"
PATH="$2:$PATH"
# An interactive shell's default: "--format=csv" reaches the completion as
# three words.
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
# Driver headers of the tests, for the completion of a file name.
headers=$(cd "$(dirname "$0")/../../tests/headers" && pwd)

# The words as bash splits the line ("=" is a word of its own; the last word
# is the one being completed), then the expected candidates, sorted.
cases=(
    "quillon-calc --format ''           | bytes c csv interfaces iplink json networkd overlay svg table"
    "quillon-calc --rate 125 --format c | c csv"
    "quillon-calc --format = j          | json"
    "quillon-calc --samples ''          | 1 3"
    "quillon-calc --rate 125 --fo       | --format"
    "quillon-calc --tolerance --rec     | --recommended"
    "quillon-calc --rate ''             | "
    "quillon-calc --osc 16 --sjw ''     | "
    "quillon-calc --decode-file $headers/mcp_c | $headers/mcp_cfg_names.h"
)
failures=0
for case in "${cases[@]}"; do
    eval "COMP_WORDS=(${case%%|*})"
    expected=$(xargs <<<"${case#*|}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_LINE=${COMP_LINE// = /=}
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quillon_calc quillon-calc "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [ "$got" != "$expected" ]; then
        echo "FAIL: ${case%%|*}: got '$got', expected '$expected'"
        failures=$((failures + 1))
    else
        echo "ok: ${case%%|*}-> $got"
    fi
done
exit $((failures > 0))
