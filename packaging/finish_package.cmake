# Run by CPack on the staged package before it is built: what only the Debian
# package carries.
#  - The programs lose the .comment and .note sections that plain stripping
#    keeps (the tool chain's version strings).
#  - Lintian's overrides for the checks that do not apply to this package (one
#    of them only while zolc is a static PIE).
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staging}/usr/bin")
  message(FATAL_ERROR "no staged programs under ${staging}/usr/bin")
endif()
file(GLOB programs "${staging}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_ZOLC_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${staging}/usr/share/lintian/overrides")
file(READ "${CPACK_ZOLC_LINTIAN_OVERRIDES}" overrides)
if(CPACK_ZOLC_STATIC_PIE)
  file(READ "${CPACK_ZOLC_LINTIAN_OVERRIDES}-static-pie" static_pie_overrides)
  string(APPEND overrides "${static_pie_overrides}")
endif()
file(WRITE "${staging}/usr/share/lintian/overrides/zolc" "${overrides}")
file(CHMOD "${staging}/usr/share/lintian/overrides/zolc" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
