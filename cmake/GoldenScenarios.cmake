# The golden scenarios, listed when the build runs: adding or removing a scenario in
# tests/data/scenarios makes the next build configure again, which rewrites the list compiled
# into tarvello_tests, so the tests that ctest discovers follow the folder.
file(GLOB TARVELLO_GOLDEN_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/scenarios/*.json)
set(TARVELLO_GOLDEN_SCENARIOS "")
foreach(file IN LISTS TARVELLO_GOLDEN_FILES)
    get_filename_component(name ${file} NAME)
    if(name MATCHES "\\.report\\.json$")
        continue()
    endif()
    string(REGEX REPLACE "\\.json$" "" name ${name})
    # The name becomes a test name and a C++ string.
    if(NOT name MATCHES "^[A-Za-z0-9_-]+$")
        message(FATAL_ERROR "${file}: a scenario's name takes letters, digits, - and _ only")
    endif()
    string(APPEND TARVELLO_GOLDEN_SCENARIOS "    \"${name}\",\n")
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/golden_scenarios.h.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/golden_scenarios.h @ONLY)
target_include_directories(tarvello_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
