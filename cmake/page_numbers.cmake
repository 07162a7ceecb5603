# Writes the page's numbers.js from its template (cmake -P), so that the numbers and names the page shares with
# the C++ side are written down once, in the C++ headers (HEADERS, joined by '|'). Each @NAME@ of the template
# becomes what the headers give NAME:
#   inline constexpr TYPE NAME = VALUE;          a whole number or a plain string, written as it stands
#   enum class NAME : TYPE { A = 0, B = 1 };     on one line: a frozen object of its names, { A: 0, B: 1 }
# A name the headers do not give that way stops the build, so that the page never runs on a number of its own.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" HEADERS "${HEADERS}")
set(given "")
set(member "[A-Za-z0-9_]+ = [0-9]+")
foreach(header ${HEADERS})
  file(STRINGS "${header}" lines REGEX "^(inline constexpr |enum class )")
  foreach(line IN LISTS lines)
    if(line MATCHES "^inline constexpr [^=]* (k[A-Za-z0-9_]+) = (-?[0-9]+|\"[^\"\\\\]*\");")
      set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
      list(APPEND given ${CMAKE_MATCH_1})
    elseif(line MATCHES "^enum class ([A-Za-z0-9_]+) : [^{]*{ *((${member}, )*${member}),? *};")
      set(name "${CMAKE_MATCH_1}")
      string(REPLACE " = " ": " members "${CMAKE_MATCH_2}")
      set(${name} "Object.freeze({ ${members} })")
      list(APPEND given ${name})
    endif()
  endforeach()
endforeach()

file(READ "${TEMPLATE}" template)
string(REGEX MATCHALL "@[A-Za-z0-9_]+@" wanted "${template}")
foreach(placeholder ${wanted})
  string(REGEX REPLACE "@" "" name "${placeholder}")
  if(NOT name IN_LIST given)
    string(REPLACE ";" ", " headers "${HEADERS}")
    message(FATAL_ERROR "${TEMPLATE} wants ${name}, which none of ${headers} gives as an `inline constexpr` "
      "line with a plain number or string, or as a one-line `enum class`")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
