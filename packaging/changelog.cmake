# Reads CHANGELOG.md, the one record of the releases: sections headed
# "## <version> (<YYYY-MM-DD>)", newest first, each a list of "- " items whose
# text goes on in indented lines. The newest heading is the version being
# built; the Debian changelog and the AppStream <releases> are made from the
# sections.

# Semicolons would split CMake lists: the text holds them as this one byte.
string(ASCII 30 _quillon_semicolon)

# The file's lines as a list; semicolons kept as _quillon_semicolon, bars as "<bar>".
function(_quillon_changelog_lines file out)
    file(READ ${file} text)
    string(REPLACE ";" "${_quillon_semicolon}" text "${text}")
    string(REPLACE "|" "<bar>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Sets <prefix>_VERSION and <prefix>_DATE from the newest section.
function(quillon_changelog_newest file prefix)
    _quillon_changelog_lines(${file} lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
            set(${prefix}_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
            set(${prefix}_DATE ${CMAKE_MATCH_3} PARENT_SCOPE)
            return()
        elseif(line MATCHES "^## ")
            message(FATAL_ERROR "${file}: a release heading reads \"## <version> (<YYYY-MM-DD>)\", "
                                "not \"${line}\"")
        endif()
    endforeach()
    message(FATAL_ERROR "${file} names no release (\"## <version> (<YYYY-MM-DD>)\")")
endfunction()

# Days since 1970-01-01 of a YYYY-MM-DD date (the proleptic Gregorian
# calendar, years from 1970).
function(quillon_days_since_epoch date out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
    # Leading zeros would read as octal in math().
    math(EXPR y "1${CMAKE_MATCH_1} - 10000")
    math(EXPR m "1${CMAKE_MATCH_2} - 100")
    math(EXPR d "1${CMAKE_MATCH_3} - 100")
    # March-based years put the leap day last.
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
        math(EXPR m "${m} + 9")
    else()
        math(EXPR m "${m} - 3")
    endif()
    math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# "Tue, 22 Dec 2026 00:00:00 +0000": a date at midnight UTC as the Debian
# changelog writes it.
function(_quillon_rfc2822 date out)
    quillon_days_since_epoch(${date} days)
    math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
    math(EXPR month_index "1${CMAKE_MATCH_2} - 101")
    list(GET months ${month_index} month_name)
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
    set(${out} "${weekday_name}, ${day} ${month_name} ${CMAKE_MATCH_1} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Words of text as lines of at most width characters, the first starting with
# first and the others with rest, joined by newlines.
function(_quillon_wrap text width first rest out)
    string(REGEX REPLACE "[ \t]+" ";" words "${text}")
    set(result "")
    set(line "${first}")
    set(line_has_word FALSE)
    foreach(word IN LISTS words)
        if(word STREQUAL "")
            continue()
        endif()
        string(LENGTH "${line} ${word}" length)
        if(line_has_word AND length GREATER width)
            string(APPEND result "${line}\n")
            set(line "${rest}${word}")
        elseif(line_has_word)
            string(APPEND line " ${word}")
        else()
            string(APPEND line "${word}")
        endif()
        set(line_has_word TRUE)
    endforeach()
    string(APPEND result "${line}")
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_quillon_xml_escape text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the Debian changelog of source package <package> to <debian_out>
# (every release, signed by <maintainer>) and sets <releases_out> to the
# AppStream <release> elements, newest first.
function(quillon_changelog_outputs file package maintainer debian_out releases_out)
    _quillon_changelog_lines(${file} lines)
    # Each item as one line of text; the sections as "version|date|item|item…"
    # entries with items separated by a newline.
    set(sections "")
    set(version "")
    set(items "")
    set(item "")
    macro(_end_item)
        if(NOT item STREQUAL "")
            # Markdown code marks are not part of the text.
            string(REPLACE "`" "" item "${item}")
            list(APPEND items "${item}")
            set(item "")
        endif()
    endmacro()
    macro(_end_section)
        _end_item()
        if(NOT version STREQUAL "")
            if(NOT items)
                message(FATAL_ERROR "${file}: release ${version} lists no changes")
            endif()
            string(REPLACE ";" "\n" joined "${items}")
            list(APPEND sections "${version}|${date}|${joined}")
        endif()
        set(items "")
    endmacro()
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ([^ ]+) \\(([^)]+)\\)$")
            _end_section()
            set(version ${CMAKE_MATCH_1})
            set(date ${CMAKE_MATCH_2})
        elseif(version STREQUAL "")
            continue()
        elseif(line MATCHES "^- (.*)$")
            _end_item()
            set(item "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[ \t]+([^ \t].*)$" AND NOT item STREQUAL "")
            string(APPEND item " ${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[ \t]*$")
            _end_item()
        else()
            message(FATAL_ERROR "${file}: in release ${version}, \"${line}\" is not part of a \"- \" item")
        endif()
    endforeach()
    _end_section()

    set(debian "")
    set(releases "")
    foreach(section IN LISTS sections)
        string(REPLACE "|" ";" parts "${section}")
        list(GET parts 0 version)
        list(GET parts 1 date)
        list(GET parts 2 section_items)
        string(REPLACE "\n" ";" section_items "${section_items}")
        _quillon_rfc2822(${date} stamp)
        string(APPEND debian "${package} (${version}) unstable; urgency=medium\n\n")
        string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n"
                               "      <description>\n        <ul>\n")
        foreach(entry IN LISTS section_items)
            string(REPLACE "<bar>" "|" entry "${entry}")
            _quillon_wrap("${entry}" 79 "  * " "    " wrapped)
            string(APPEND debian "${wrapped}\n")
            _quillon_xml_escape("${entry}" escaped)
            string(APPEND releases "          <li>${escaped}</li>\n")
        endforeach()
        string(APPEND debian "\n -- ${maintainer}  ${stamp}\n\n")
        string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
    endforeach()
    string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
    string(REPLACE "${_quillon_semicolon}" ";" debian "${debian}")
    string(REPLACE "${_quillon_semicolon}" ";" releases "${releases}")
    string(REGEX REPLACE "\n$" "" releases "${releases}")
    # Rewritten only when it changes, so that a new configure run does not
    # rebuild what is made from it.
    file(WRITE ${debian_out}.new "${debian}")
    file(COPY_FILE ${debian_out}.new ${debian_out} ONLY_IF_DIFFERENT)
    file(REMOVE ${debian_out}.new)
    set(${releases_out} "${releases}" PARENT_SCOPE)
endfunction()
