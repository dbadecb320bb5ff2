# Checks a manual page made from a program's help: man reads it without a
# warning, and it describes every option the help lists (help2man finds the
# options by the help's layout, which a new option could break) but those left
# out on purpose (OMIT), which it does not name at all; an example's quotes
# stand as typed, so that it can be pasted.
#   cmake -DPAGE=… -DPROGRAM=… -DHELP_OPTION=--help [-DOMIT=--a;--b] -P check_man_page.cmake
cmake_policy(SET CMP0057 NEW)
set(errors "")
set(ENV{LC_ALL} C.UTF-8)
set(ENV{LANGUAGE} en)
set(ENV{MANWIDTH} 200)
set(ENV{MANROFFSEQ} "")
set(ENV{QT_QPA_PLATFORM} offscreen)

# man's own check, as lintian runs it.
execute_process(COMMAND man --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
                OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    list(APPEND errors "man --warnings on ${PAGE} (exit ${result}):\n${warnings}")
endif()

execute_process(COMMAND man -l ${PAGE} OUTPUT_VARIABLE page_text RESULT_VARIABLE result)
string(REPLACE "−" "-" page_text "${page_text}")
string(REPLACE "‐" "-" page_text "${page_text}")
execute_process(COMMAND ${PROGRAM} ${HELP_OPTION} OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    list(APPEND errors "${PROGRAM} ${HELP_OPTION} exited with ${result}")
endif()
# The options are the --names on the help's option lines ("  -h, --help").
string(REGEX MATCHALL "\n +(-[A-Za-z0-9?], ?)?--[A-Za-z][-A-Za-z0-9]*" option_lines "${help}")
set(options "")
foreach(entry IN LISTS option_lines)
    string(REGEX MATCH "--[A-Za-z][-A-Za-z0-9]*" option "${entry}")
    list(APPEND options ${option})
endforeach()
if(NOT options)
    list(APPEND errors "${PROGRAM} ${HELP_OPTION} lists no options:\n${help}")
endif()
foreach(option IN LISTS options)
    if(option IN_LIST OMIT)
        string(FIND "${page_text}" "${option}" at)
        if(NOT at EQUAL -1)
            list(APPEND errors "${PAGE} names ${option}, which it should leave out")
        endif()
    elseif(NOT page_text MATCHES "(^|[ ,\n])${option}([ =,\n]|$)")
        list(APPEND errors "${PAGE} does not describe ${option}")
    endif()
endforeach()
# A quoted argument in the examples is shown with its quotes (roff's .B
# takes them as its own).
get_filename_component(PROGRAM_NAME ${PROGRAM} NAME)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../man/${PROGRAM_NAME}.h2m source)
string(REGEX MATCHALL "\n\\\\fB[^\n]*\"[^\n]*\"[^\n]*\\\\fR\n" quoted "${source}")
foreach(line IN LISTS quoted)
    string(REGEX REPLACE "\\\\f[BRI]" "" shown "${line}")
    string(REPLACE "\\-" "-" shown "${shown}")
    string(STRIP "${shown}" shown)
    string(FIND "${page_text}" "${shown}" at)
    if(at EQUAL -1)
        list(APPEND errors "${PAGE} does not show the example as typed: ${shown}")
    endif()
endforeach()
if(source MATCHES "\n\\.B [^\n]*\"")
    list(APPEND errors "${PROGRAM_NAME}.h2m quotes an argument after .B, which roff takes away")
endif()

if(errors)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(JOIN options " " option_text)
message(STATUS "${PAGE}: no warnings; describes ${option_text}")
