# Builds the locales the country tests need with localedef, into a folder the
# tests find through LOCPATH. A locale that cannot be built (no localedef, no
# locale sources) is reported and left out: its test then skips.
#   cmake -DLOCALEDEF=... -DOUTPUT_DIR=... -DLOCALES=en_US.ISO-8859-1,... -P test_locales.cmake
string(REPLACE "," ";" locales "${LOCALES}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
foreach(locale IN LISTS locales)
  if(NOT locale MATCHES "^([^.]+)\\.(.+)$")
    message(FATAL_ERROR "locale '${locale}' is not NAME.CHARMAP")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(charmap "${CMAKE_MATCH_2}")
  if(NOT LOCALEDEF)
    message(STATUS "no localedef: locale ${locale} not built")
    continue()
  endif()
  execute_process(COMMAND "${LOCALEDEF}" -i "${name}" -f "${charmap}" "${OUTPUT_DIR}/${locale}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${OUTPUT_DIR}/${locale}")
    message(STATUS "locale ${locale} not built (localedef: ${result}): ${errors}")
  endif()
endforeach()
file(WRITE "${OUTPUT_DIR}/built" "${LOCALES}\n")
