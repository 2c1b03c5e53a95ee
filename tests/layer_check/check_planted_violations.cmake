# The layer check on a fixture tree with one violation of each kind planted:
# it must fail and name exactly these.
#   cmake -DCHECK=.../check_layers.cmake -DFIXTURE=.../tests/layer_check -P check_planted_violations.cmake
cmake_minimum_required(VERSION 3.20)
set(expected
  "statements is declared to build on tools/lsp, which is not below it"
  "base/console.cc: #include \"tools/common/source_lines.h\" (base does not build on tools/common)"
  "base/console.cc: #include \"../statements/conditional.h\" (base does not build on statements)"
  "base/console.cc: #include <statements/statement_table.h> (base does not build on statements)"
  "tools/lsp/hover.cc: #include \"tools/docgen/reference_tables.h\" (tools/lsp does not build on tools/docgen)"
  "target base_library links statements_library (base does not build on statements)"
  "target other_base_library links all_of_it (base does not build on statements)"
  "target server links generator (tools/lsp does not build on tools/docgen)")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE}/tree -DGRAPH=${FIXTURE}/graph.cmake -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed the planted violations:\n${output}")
endif()
string(REPLACE "\n" ";" lines "${output}")
set(reported)
foreach(line IN LISTS lines)
  if(line MATCHES "^(target |[a-z/_]+\\.(cc|h): |[a-z/_]+ is declared)")
    list(APPEND reported "${line}")
  endif()
endforeach()
if(NOT reported STREQUAL expected)
  list(JOIN expected "\n" expected_text)
  message(FATAL_ERROR "Expected exactly:\n${expected_text}\nThe check said:\n${output}")
endif()
list(LENGTH expected count)
message(STATUS "The layer check names the ${count} planted violations.")
