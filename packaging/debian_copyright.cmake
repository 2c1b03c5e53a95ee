# Writes the package's copyright file, in Debian's machine-readable format,
# from LICENSE, so that the licence text lives in one file.
#   cmake -DLICENSE=... -DOUTPUT=... -P debian_copyright.cmake
file(STRINGS "${LICENSE}" lines)
set(holder "")
set(body "")
set(in_body FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
    set(in_body TRUE)
  elseif(in_body)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "")
  message(FATAL_ERROR "${LICENSE} names no copyright holder")
endif()
# The text starts after the blank line that follows the copyright line.
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
file(WRITE "${OUTPUT}"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: zolc\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "${body}")
