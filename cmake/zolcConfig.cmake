# find_package(zolc): zolc_add_programs() (see ZolcPrograms.cmake) and
# ZOLC_GNU_EXECUTABLE.
include("${CMAKE_CURRENT_LIST_DIR}/ZolcPrograms.cmake")
if(NOT ZOLC_GNU_EXECUTABLE)
  set(zolc_FOUND FALSE)
  set(zolc_NOT_FOUND_MESSAGE "zolc-gnu not found")
endif()
