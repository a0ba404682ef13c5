# The CI scripts, run here with fake macOS tools in front of PATH (tests/mac/ci).
find_program(TARVELLO_BASH bash)
if(TARVELLO_BASH)
    file(GLOB TARVELLO_SCRIPT_TESTS CONFIGURE_DEPENDS tests/mac/ci/*_test.sh)
    foreach(test IN LISTS TARVELLO_SCRIPT_TESTS)
        get_filename_component(name ${test} NAME_WE)
        add_test(NAME CiScripts.${name} COMMAND ${TARVELLO_BASH} ${test} ${CMAKE_CURRENT_SOURCE_DIR})
    endforeach()
endif()
