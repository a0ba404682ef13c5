# The golden scenario list on a small project: a scenario added to the folder, or removed from
# it, is in the list or gone from it after the next build alone, with no configure by hand.
# Usage: cmake -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder> -DCXX=<compiler>
#              -P golden_list_test.cmake

set(project "${WORK_DIR}/project")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/cmake/GoldenScenarios.cmake" DESTINATION "${project}/cmake")
file(COPY "${SOURCE_DIR}/tests/tools/golden_scenarios.h.in" DESTINATION "${project}/tests/tools")
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.20)
project(golden_list CXX)
set(CMAKE_CXX_STANDARD 20)
add_executable(tarvello_tests main.cpp)
include(cmake/GoldenScenarios.cmake)
")
file(WRITE "${project}/main.cpp" "#include <cstdio>
#include \"golden_scenarios.h\"
int main() {
    for (auto name : tarvello::simtool::kGoldenScenarios) std::printf(\"%.*s;\", int(name.size()), name.data());
}
")
set(scenarios "${project}/tests/data/scenarios")
file(WRITE "${scenarios}/first.json" "{}")
file(WRITE "${scenarios}/first.report.json" "{}")

execute_process(COMMAND ${CMAKE_COMMAND} -S "${project}" -B "${build}" -G Ninja
                        -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the small project does not configure: ${errors}")
endif()

# Builds (only builds) and checks the list the program holds.
function(expect_after_build wanted)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the small project does not build: ${output}")
    endif()
    execute_process(COMMAND "${build}/tarvello_tests" OUTPUT_VARIABLE listed)
    if(NOT listed STREQUAL wanted)
        message(FATAL_ERROR "after the build the list is \"${listed}\", wanted \"${wanted}\"")
    endif()
endfunction()

expect_after_build("first;")
file(WRITE "${scenarios}/second.json" "{}")
expect_after_build("first;second;")
file(REMOVE "${scenarios}/first.json")
expect_after_build("second;")
