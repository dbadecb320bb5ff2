# fish completion for quillon-calc.
#
# The options, and the values of an option with a fixed set ("TEXT:{a,b,c}"
# in the help), are read from the program's own --help when the completion
# loads, so that they are those of the installed version.

complete -c quillon-calc -f
for line in (LANGUAGE=en quillon-calc --help 2>/dev/null)
    # "  -h,--help   text", "  --format TEXT:{table,csv}=table" …
    set -l fields (string replace -rf -- '^ +(?:-([[:alnum:]]),)?--([[:alnum:]][-[:alnum:]]*)(?: ([A-Z]+)(?::\{([^}]*)\})?(?=[ :=]|$))?.*?(?:  +(\S.*))?$' '$1\t$2\t$3\t$4\t$5' $line | string split \t)
    test (count $fields) -eq 5; or continue
    set -l spec -c quillon-calc -l $fields[2]
    test -n "$fields[1]"; and set -a spec -s $fields[1]
    test -n "$fields[5]"; and set -a spec -d $fields[5]
    if test -n "$fields[4]"
        set -a spec -x -a (string join ' ' (string split , $fields[4]))
    else if test -n "$fields[3]"
        set -a spec -x
    end
    complete $spec
end
