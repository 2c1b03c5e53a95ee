# find_package(zolc): the imported programs zolc::zolc-gnu, zolc::zoxdump and zolc::zolc-fmt
# (zolcTargets.cmake, written by the install), and zolc_add_programs() (see
# ZolcPrograms.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/zolcTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ZolcPrograms.cmake")
foreach(zolc_program zolc-gnu zoxdump zolc-fmt)
  get_target_property(zolc_program_file zolc::${zolc_program} LOCATION)
  if(NOT EXISTS "${zolc_program_file}")
    set(zolc_FOUND FALSE)
    set(zolc_NOT_FOUND_MESSAGE "${zolc_program_file} not found")
  endif()
endforeach()
unset(zolc_program)
unset(zolc_program_file)
