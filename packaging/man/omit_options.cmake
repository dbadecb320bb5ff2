# Takes options out of a manual page help2man wrote: Qt lists options every
# Qt program takes, some of which mean nothing here (--qmljsdebugger: the
# window has no QML). Each option's entry is its ".TP" line, the option's line
# and the description lines under it.
#   cmake -DPAGE=quillon.1 "-DOMIT=--qmljsdebugger;..." -P omit_options.cmake
file(READ ${PAGE} text)
foreach(option IN LISTS OMIT)
    string(REPLACE "-" "\\\\-" escaped "${option}")
    string(REGEX REPLACE "\\.TP\n\\\\fB${escaped}\\\\fR[^\n]*\n([^.\n][^\n]*\n)*" "" text "${text}")
endforeach()
file(WRITE ${PAGE} "${text}")
