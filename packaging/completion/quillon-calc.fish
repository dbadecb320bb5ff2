# fish completion for quillon-calc.
#
# The options, their descriptions and the values of an option with a fixed
# set ("TEXT:{a,b,c}" in the help) are read from the program's own --help
# when the completion loads, so that they are those of the installed version.

function __quillon_calc_complete_from_help
    set -l entry
    for line in (LANGUAGE=en quillon-calc --help 2>/dev/null)
        # "  -h,--help   text", "  --format TEXT:{table,csv}=table" …
        set -l fields (string replace -rf -- '^ +(?:-([[:alnum:]]),)?--([[:alnum:]][-[:alnum:]]*)(?: ([A-Z]+)(?::\{([^}]*)\})?(?=[ :=]|$))?.*?(?:  +(\S.*))?$' '$1\t$2\t$3\t$4\t$5' $line | string split \t)
        if test (count $fields) -eq 5
            test -n "$entry"; and complete $entry
            set entry -c quillon-calc -l $fields[2]
            test -n "$fields[1]"; and set -a entry -s $fields[1]
            test -n "$fields[5]"; and set -a entry -d $fields[5]
            if test -n "$fields[4]"
                set -a entry -x -a (string join ' ' (string split , $fields[4]))
            else if test "$fields[3]" = PATH
                set -a entry -r -F
            else if test -n "$fields[3]"
                set -a entry -x
            end
        else if test -n "$entry"; and not contains -- -d $entry
            # A long option's description has the next line.
            set -l description (string match -r -- '^ {8,}([^ -].*)$' $line)[2]
            test -n "$description"; and set -a entry -d $description
        end
    end
    test -n "$entry"; and complete $entry
end

complete -c quillon-calc -f
__quillon_calc_complete_from_help
functions -e __quillon_calc_complete_from_help
