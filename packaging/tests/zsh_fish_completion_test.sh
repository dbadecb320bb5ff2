#!/usr/bin/env bash
# The zsh and fish completions of quillon-calc, with the completions as
# installed and the built program on PATH: fish completes command lines
# itself (complete -C); zsh's completion is checked by the option entries it
# hands to _arguments, which then completes by them.
#   zsh_fish_completion_test.sh COMPLETION_FOLDER PROGRAM_FOLDER
set -u
completions=$1
PATH="$2:$PATH"
# Driver headers of the tests, for the completion of a file name.
headers=$(cd "$(dirname "$0")/../../tests/headers" && pwd)
failures=0
check() {  # check WHAT GOT EXPECTED
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: got '$2', expected '$3'"
        failures=$((failures + 1))
    else
        echo "ok: $1 -> $2"
    fi
}

# Line before the cursor | expected candidates, sorted.
fish_cases=(
    "quillon-calc --format |bytes c csv interfaces iplink json networkd overlay svg table"
    "quillon-calc --samples |1 3"
    "quillon-calc --rate 125 --fo|--format"
    "quillon-calc --tolerance --rec|--recommended"
    "quillon-calc --row |"
    "quillon-calc --decode-file $headers/mcp_c|$headers/mcp_cfg_names.h"
)
for case in "${fish_cases[@]}"; do
    line=${case%%|*}
    got=$(fish --no-config -c "source $completions/quillon-calc.fish; complete -C'$line'" |
          cut -f1 | sort | xargs)
    check "fish: $line" "$got" "${case#*|}"
done

# Option | the entry zsh's _arguments gets for it, without its description.
zsh_cases=(
    "--format|--format=:format:(table csv json c bytes iplink svg networkd interfaces overlay)"
    "--samples|--samples=:samples:(1 3)"
    "--rate|--rate=:text: "
    "--row|--row=:int: "
    "--decode-file|--decode-file=:path:_files"
    "--tolerance|--tolerance"
    "-h|-h"
)
entries=$(zsh -f -c "_arguments() { print -rl -- \"\$@\" }; words=(quillon-calc);
                   source $completions/_quillon-calc")
for case in "${zsh_cases[@]}"; do
    option=${case%%|*}
    got=$(grep -E -- "^$option(=|\[)" <<<"$entries" | sed -E 's/\[([^]\\]|\\.)*\]//')
    check "zsh: $option" "$got" "${case#*|}"
done
exit $((failures > 0))
