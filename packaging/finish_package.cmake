# Run by CPack on the staged package before it is built: what only the Debian
# package carries.
#  - The programs lose the .comment and .note sections that plain stripping
#    keeps (the tool chain's version strings).
#  - Lintian's overrides for the two checks that do not apply to this package.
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
file(COPY_FILE "${CPACK_ZOLC_LINTIAN_OVERRIDES}" "${staging}/usr/share/lintian/overrides/zolc")
file(CHMOD "${staging}/usr/share/lintian/overrides/zolc" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
