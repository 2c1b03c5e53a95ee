# The playground's tests, run by the native build's ctest against a browser
# build made beforehand (`cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=...`):
#   cmake -S . -B build -DZOLC_WEB_BUILD_DIR=$PWD/build-web
# Without it they are left out; .ci/run sets it.
set(ZOLC_WEB_BUILD_DIR "" CACHE PATH "A browser build whose module and page the tests check against the native tools")
if(ZOLC_WEB_BUILD_DIR)
  # The module under Node against zolc and zoxdump, on every case file,
  # example and benchmark source and 1,000 generated programs.
  add_test(NAME WebModuleMatchesNativeTools
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/web/tests/compare_with_native.sh ${CMAKE_CURRENT_SOURCE_DIR}
            $<TARGET_FILE_DIR:zolc> ${ZOLC_WEB_BUILD_DIR}/web ${CMAKE_CURRENT_BINARY_DIR}/tool-tests/web-compare)
  set_tests_properties(WebModuleMatchesNativeTools PROPERTIES TIMEOUT 900
                       ENVIRONMENT "LOCPATH=${ZOLC_TEST_LOCALE_DIR}")
  # The module's API at its edges, under Node's test runner.
  add_test(NAME WebModuleApi COMMAND ${ZOLC_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/tests/module_api_test.mjs)
  set_tests_properties(WebModuleApi PROPERTIES ENVIRONMENT "ZOLC_WEB_MODULE_DIR=${ZOLC_WEB_BUILD_DIR}/web")
  # The page in headless Chromium (Debian's, found on PATH) under
  # playwright-core, served by python3 -m http.server. Without a browser it
  # says so and is skipped, except under CI.
  add_test(NAME WebPageInHeadlessChromium
    COMMAND ${ZOLC_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/tests/browser_test.mjs ${ZOLC_WEB_BUILD_DIR}/site
            $<TARGET_FILE:zolc> ${CMAKE_CURRENT_BINARY_DIR}/tool-tests/web-browser)
  set_tests_properties(WebPageInHeadlessChromium PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
