# bash completion for quillon-calc                         -*- shell-script -*-
#
# The options, and the values of an option with a fixed set ("TEXT:{a,b,c}"
# in the help), are read from the program's own --help, so that they are
# those of the installed version.

_quillon_calc()
{
    local cur prev words cword split
    _init_completion -s || return

    local help
    help=$(LANGUAGE=en "$1" --help 2>/dev/null) || return

    if [[ $prev == --* ]]; then
        # The help line of the option before the cursor: "  --name TYPE…".
        local line
        line=$(grep -m 1 -E -- "^ +(-[[:alnum:]],)?$prev( |$)" <<<"$help")
        if [[ $line =~ ^\ +(-[[:alnum:]],)?--[^\ ]+\ [A-Z]+:\{([^}]*)\} ]]; then
            local IFS=,
            COMPREPLY=($(compgen -W "${BASH_REMATCH[2]}" -- "$cur"))
            return
        fi
        # A file.
        if [[ $line =~ ^\ +(-[[:alnum:]],)?--[^\ ]+\ PATH([\ :=]|$) ]]; then
            _filedir
            return
        fi
        # Any other value (a number, a name) has nothing to offer.
        [[ $line =~ ^\ +(-[[:alnum:]],)?--[^\ ]+\ [A-Z]+([\ :=]|$) ]] && return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_parse_help - <<<"$help")" -- "$cur"))
    fi
} &&
    complete -F _quillon_calc quillon-calc

# ex: filetype=sh
