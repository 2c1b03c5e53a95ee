# nlohmann-json for the browser build: the headers of Debian's
# nlohmann-json3-dev, copied into a folder of their own. Its package
# configuration would add /usr/include, whose C library headers are the
# system's, not the WebAssembly ones.
find_path(ZOLC_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(ZOLC_WEB_JSON_HEADERS ${CMAKE_BINARY_DIR}/json-headers)
file(COPY ${ZOLC_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${ZOLC_WEB_JSON_HEADERS})
add_library(zolc_json_headers INTERFACE)
target_include_directories(zolc_json_headers SYSTEM INTERFACE ${ZOLC_WEB_JSON_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS zolc_json_headers)
