# Runs textmate_grammar_test.js under node, with its npm packages installed
# (npm ci, from the committed lock file) into PACKAGE_DIR the first time and
# whenever the lock file changes.
#   cmake -DNODE=... -DNPM=... -DSOURCE_DIR=... -DPACKAGE_DIR=... -P textmate_grammar_test.cmake
set(tests "${SOURCE_DIR}/tests/editors")
file(READ "${tests}/package-lock.json" lock)
set(installed "")
if(EXISTS "${PACKAGE_DIR}/installed-lock.json")
  file(READ "${PACKAGE_DIR}/installed-lock.json" installed)
endif()
if(NOT installed STREQUAL lock OR NOT IS_DIRECTORY "${PACKAGE_DIR}/node_modules")
  if(NOT NPM)
    message(FATAL_ERROR "npm not found: it installs the packages the grammar test runs under")
  endif()
  file(MAKE_DIRECTORY "${PACKAGE_DIR}")
  file(COPY "${tests}/package.json" "${tests}/package-lock.json" DESTINATION "${PACKAGE_DIR}")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${PACKAGE_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${result})")
  endif()
  file(WRITE "${PACKAGE_DIR}/installed-lock.json" "${lock}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "NODE_PATH=${PACKAGE_DIR}/node_modules"
          "${NODE}" "${tests}/textmate_grammar_test.js"
          "${SOURCE_DIR}/editors/vscode/syntaxes/zolc.tmLanguage.json"
          "${SOURCE_DIR}/editors/sublime/zolc.sublime-syntax"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the TextMate grammar or the Sublime syntax failed its cases")
endif()
