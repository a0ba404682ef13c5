# Signs an application bundle from the inside out: every other executable in Contents/MacOS
# first, then the bundle, which seals its resources and the main executable. No --deep: it would
# give nested code the bundle's options and skip code it does not find.
# cmake -DBUNDLE=path/X.app -DIDENTITY=id -DMAIN=X -DSTAMP=file [-DHARDENED=OFF] -P SignBundle.cmake
foreach(required BUNDLE IDENTITY MAIN STAMP)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "SignBundle.cmake needs -D${required}=…")
    endif()
endforeach()

# The hardened runtime is what notarisation asks for; so is a secure timestamp, which an ad-hoc
# signature cannot have. Code that is never shipped may go without the runtime.
if(NOT DEFINED HARDENED)
    set(HARDENED ON)
endif()
set(options --force)
if(HARDENED)
    list(APPEND options --options runtime)
endif()
list(APPEND options --sign "${IDENTITY}")
if(NOT IDENTITY STREQUAL "-")
    list(APPEND options --timestamp)
endif()

function(sign path)
    execute_process(COMMAND codesign ${options} "${path}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "codesign failed for ${path}")
    endif()
endfunction()

file(GLOB nested LIST_DIRECTORIES false "${BUNDLE}/Contents/MacOS/*")
list(SORT nested)
foreach(path IN LISTS nested)
    get_filename_component(name "${path}" NAME)
    if(NOT name STREQUAL MAIN)
        sign("${path}")
    endif()
endforeach()
sign("${BUNDLE}")
file(TOUCH "${STAMP}")
