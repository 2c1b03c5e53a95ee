# Fails when a committed generated file differs from what zolc-docgen writes
# from the current tables and template.
#   cmake -DDOCGEN=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -P check_generated.cmake
cmake_minimum_required(VERSION 3.20)
foreach(var DOCGEN SOURCE_DIR OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(generated
  docs/language.md
  editors/vim/syntax/zolc.vim
  editors/vscode/syntaxes/zolc.tmLanguage.json
  editors/sublime/zolc.sublime-syntax
  web/page/zolc_words.js)

file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(COMMAND "${DOCGEN}" "${SOURCE_DIR}" "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zolc-docgen failed (${result})")
endif()

# Every lint page written, and no page left in the tree for a lint that is gone.
file(GLOB written_pages RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/docs/lints/*.md")
file(GLOB committed_pages RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/docs/lints/*.md")
list(APPEND generated ${written_pages})
foreach(page IN LISTS committed_pages)
  if(NOT page IN_LIST written_pages)
    message(FATAL_ERROR "${page} belongs to no lint; remove it")
  endif()
endforeach()

set(stale)
foreach(file IN LISTS generated)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/${file}" "${OUTPUT_DIR}/${file}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "${file}")
    find_program(DIFF diff)
    if(DIFF)
      execute_process(COMMAND "${DIFF}" -u "${SOURCE_DIR}/${file}" "${OUTPUT_DIR}/${file}")
    endif()
  endif()
endforeach()
if(stale)
  list(JOIN stale ", " names)
  message(FATAL_ERROR "Out of date with the compiler's tables: ${names}. "
                      "Regenerate with: cmake --build <build dir> --target docs")
endif()
