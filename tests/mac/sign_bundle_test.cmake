# Runs cmake/SignBundle.cmake on a fake bundle with a codesign that only logs its arguments:
# nested executables are signed before the bundle, never with --deep, and a real identity gets a
# secure timestamp while an ad-hoc one does not; without the hardened runtime, only that option
# is left out.
# cmake -DSOURCE_DIR=… -DWORK_DIR=… -P sign_bundle_test.cmake
set(bundle ${WORK_DIR}/X.app)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${bundle}/Contents/MacOS ${WORK_DIR}/bin)
file(TOUCH ${bundle}/Contents/MacOS/X ${bundle}/Contents/MacOS/x-tool)
file(WRITE ${WORK_DIR}/codesign.in "#!/bin/sh\necho \"$*\" >> \"${WORK_DIR}/log\"\n")
file(COPY_FILE ${WORK_DIR}/codesign.in ${WORK_DIR}/bin/codesign)
file(CHMOD ${WORK_DIR}/bin/codesign PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(sign identity)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK_DIR}/bin:$ENV{PATH}"
        ${CMAKE_COMMAND} -DBUNDLE=${bundle} "-DIDENTITY=${identity}" -DMAIN=X ${ARGN}
        -DSTAMP=${WORK_DIR}/stamp -P ${SOURCE_DIR}/cmake/SignBundle.cmake
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/stamp)
        message(FATAL_ERROR "signing with ${identity} failed")
    endif()
endfunction()

sign("-")
sign("Developer ID Application: A B (TEAM)")
sign("-" -DHARDENED=OFF)
file(READ ${WORK_DIR}/log log)
set(expected
"--force --options runtime --sign - ${bundle}/Contents/MacOS/x-tool
--force --options runtime --sign - ${bundle}
--force --options runtime --sign Developer ID Application: A B (TEAM) --timestamp ${bundle}/Contents/MacOS/x-tool
--force --options runtime --sign Developer ID Application: A B (TEAM) --timestamp ${bundle}
--force --sign - ${bundle}/Contents/MacOS/x-tool
--force --sign - ${bundle}
")
if(NOT log STREQUAL expected)
    message(FATAL_ERROR "codesign calls:\n${log}\nexpected:\n${expected}")
endif()
