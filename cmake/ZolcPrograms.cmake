# zolc_add_programs: compile Korvane scripts into program files in a CMake build.
#
#   find_package(zolc REQUIRED)
#   zolc_add_programs(board_scripts hello.zos menu.zos
#                     [OUTPUT_DIR dir] [WARNINGS_ARE_ERRORS])
#
# Adds the target board_scripts (built by default) whose programs, HELLO.ZOX
# and MENU.ZOX, are written into OUTPUT_DIR (default: the current binary
# directory) and rebuilt when their source changes. The program's name is the
# source's name up to its first dot, upper-cased (ASCII letters), with .ZOX,
# as zolc names it. Warnings are shown and do not fail the build unless
# WARNINGS_ARE_ERRORS is given, and when zolc-gnu itself changes (an upgrade
# of zolc rebuilds them). The target's ZOLC_PROGRAMS property lists the
# program files. The compiler is the imported program zolc::zolc-gnu (in
# zolc's own build, its target of that name); set ZOLC_GNU_EXECUTABLE to use
# another.
include_guard(GLOBAL)

function(zolc_add_programs target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WARNINGS_ARE_ERRORS" "OUTPUT_DIR" "")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "zolc_add_programs(${target}): no sources given")
  endif()
  # The compiler's file is a dependency of each program: an upgrade of zolc
  # compiles them again.
  if(ZOLC_GNU_EXECUTABLE)
    set(compiler ${ZOLC_GNU_EXECUTABLE})
    set(compiler_file ${ZOLC_GNU_EXECUTABLE})
  elseif(TARGET zolc::zolc-gnu)
    set(compiler zolc::zolc-gnu)
    set(compiler_file $<TARGET_FILE:zolc::zolc-gnu>)
  else()
    message(FATAL_ERROR "zolc_add_programs(${target}): zolc::zolc-gnu not found; set ZOLC_GNU_EXECUTABLE")
  endif()
  set(output_dir ${CMAKE_CURRENT_BINARY_DIR})
  if(arg_OUTPUT_DIR)
    get_filename_component(output_dir "${arg_OUTPUT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(flags --quiet)
  if(arg_WARNINGS_ARE_ERRORS)
    list(APPEND flags -Werror)
  endif()

  set(programs)
  foreach(source IN LISTS sources)
    get_filename_component(source_path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${source_path}" NAME)
    string(REGEX REPLACE "\\..*$" "" stem "${name}")
    string(TOUPPER "${stem}" stem)
    set(program "${output_dir}/${stem}.ZOX")
    if(program IN_LIST programs)
      message(FATAL_ERROR "zolc_add_programs(${target}): two sources give ${program}")
    endif()
    list(APPEND programs "${program}")
    add_custom_command(OUTPUT "${program}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
      COMMAND ${compiler} ${flags} -o "${program}" "${source_path}"
      DEPENDS "${source_path}" "${compiler_file}"
      COMMENT "Compiling ${name}"
      VERBATIM)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${programs} SOURCES ${sources})
  set_target_properties(${target} PROPERTIES ZOLC_PROGRAMS "${programs}")
endfunction()
