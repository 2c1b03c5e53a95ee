# Builds the VS Code extension as a .vsix from a staged copy in the build tree:
#
#   cmake -DSOURCE_DIR=editors/vscode -DSTAGE_DIR=DIR -DPACKAGE_JSON=FILE -DOUTPUT=FILE.vsix
#         -P package_extension.cmake
#
# PACKAGE_JSON is package.json as configured with the project's version. The
# stage gets the extension's files and the lock file; npm ci installs the
# language client (shipped inside the .vsix) and vsce, which packages it.
foreach(variable SOURCE_DIR STAGE_DIR PACKAGE_JSON OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "package_extension.cmake: ${variable} is not set")
  endif()
endforeach()
find_program(NPM npm REQUIRED)
find_program(NPX npx REQUIRED)

file(MAKE_DIRECTORY ${STAGE_DIR})
foreach(item extension.js language-configuration.json README.md .vscodeignore package-lock.json syntaxes)
  file(COPY ${SOURCE_DIR}/${item} DESTINATION ${STAGE_DIR})
endforeach()
file(COPY_FILE ${PACKAGE_JSON} ${STAGE_DIR}/package.json ONLY_IF_DIFFERENT)

execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${STAGE_DIR} RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "npm ci failed in ${STAGE_DIR}")
endif()
execute_process(COMMAND ${NPX} --no-install vsce package --out ${OUTPUT} --skip-license --allow-missing-repository
                WORKING_DIRECTORY ${STAGE_DIR} RESULT_VARIABLE packaged)
if(NOT packaged EQUAL 0)
  message(FATAL_ERROR "vsce could not package the extension")
endif()
