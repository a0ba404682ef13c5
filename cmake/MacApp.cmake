# Tarvello.app: the portable core linked with the Mac platform layer, bundled, signed, and
# packed into a disk image by CPack.

enable_language(OBJCXX)

set(TARVELLO_BUNDLE_ID "com.example.tarvello" CACHE STRING "Bundle identifier (reverse DNS)")
set(TARVELLO_BUILD_NUMBER "1" CACHE STRING "Build number (CFBundleVersion)")
set(TARVELLO_CODESIGN_IDENTITY "-" CACHE STRING
    "Code-signing identity; \"-\" signs ad hoc, a stable identity keeps the accessibility grant")
set(TARVELLO_COPYRIGHT "Copyright © 2026 The Tarvello developers." CACHE STRING
    "NSHumanReadableCopyright")
# The app's executables and the libraries they link are universal; tests and tools stay native,
# so they link with single-architecture test libraries.
set(TARVELLO_MAC_ARCHITECTURES "arm64;x86_64" CACHE STRING "Architectures of Tarvello.app")

file(GLOB TARVELLO_MAC_SOURCES CONFIGURE_DEPENDS src/platform/mac/*.mm)
add_library(tarvello_mac STATIC ${TARVELLO_MAC_SOURCES})
target_include_directories(tarvello_mac PUBLIC src)
target_compile_options(tarvello_mac PRIVATE $<$<COMPILE_LANGUAGE:OBJCXX>:-fobjc-arc>)
target_link_libraries(tarvello_mac PUBLIC tarvello_ui
    "-framework ApplicationServices" "-framework AppKit" "-framework Foundation"
    "-framework QuartzCore" "-framework ServiceManagement")

set(TARVELLO_RESOURCES
    resources/MenuIcon.png resources/MenuIcon@2x.png resources/AppIcon.icns)
set_source_files_properties(${TARVELLO_RESOURCES} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
file(GLOB TARVELLO_STRINGS CONFIGURE_DEPENDS resources/en.lproj/*.strings)
set_source_files_properties(${TARVELLO_STRINGS} PROPERTIES
    MACOSX_PACKAGE_LOCATION Resources/en.lproj)

set(TARVELLO_EXECUTABLE Tarvello)
configure_file(resources/Info.plist.in ${CMAKE_CURRENT_BINARY_DIR}/Info.plist @ONLY)

add_executable(Tarvello MACOSX_BUNDLE src/main/main.cpp ${TARVELLO_RESOURCES} ${TARVELLO_STRINGS})
target_link_libraries(Tarvello PRIVATE tarvello_core tarvello_mac)
set_target_properties(Tarvello PROPERTIES
    OUTPUT_NAME ${TARVELLO_EXECUTABLE}
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
    # Installing then copies the bundle unchanged, so the signature stays valid in the image.
    BUILD_WITH_INSTALL_RPATH ON)

# tarvello-capture: the capture walk over the Mac accessibility layer, shipped beside the app's
# executable so that a user who reports a dialog has it at hand.
add_executable(tarvello-capture tools/capture/main.mm)
target_link_libraries(tarvello-capture PRIVATE tarvello_capture tarvello_mac)
target_compile_options(tarvello-capture PRIVATE -fobjc-arc)

# Both executables of the bundle are universal, and so is every library they link, followed
# through the link libraries so that a library split out later cannot stay native-only.
function(tarvello_universal)
    set(pending ${ARGN})
    set(universal "")
    while(pending)
        list(POP_FRONT pending target)
        if(NOT TARGET "${target}" OR target IN_LIST universal)
            continue()
        endif()
        get_target_property(imported ${target} IMPORTED)
        if(imported)
            continue()
        endif()
        list(APPEND universal ${target})
        get_target_property(direct ${target} LINK_LIBRARIES)
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        foreach(library IN LISTS direct interface)
            if(TARGET "${library}")
                list(APPEND pending ${library})
            endif()
        endforeach()
    endwhile()
    set_target_properties(${universal} PROPERTIES OSX_ARCHITECTURES "${TARVELLO_MAC_ARCHITECTURES}")
endfunction()
tarvello_universal(Tarvello tarvello-capture)
set_target_properties(tarvello-capture PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "$<TARGET_BUNDLE_CONTENT_DIR:Tarvello>/MacOS")

# Signing is a step of its own that depends on every file in the bundle, so that a changed
# resource or Info.plist, copied in without a new link, is signed again. Executables that other
# parts of the build put into Contents/MacOS are signed before the bundle: append their target
# names to the Tarvello target's TARVELLO_NESTED_EXECUTABLES property, so that the signature
# follows them too (the file in Contents/MacOS is the target's own file name).
set_property(TARGET Tarvello PROPERTY TARVELLO_NESTED_EXECUTABLES "")
set_property(TARGET Tarvello APPEND PROPERTY TARVELLO_NESTED_EXECUTABLES tarvello-capture)
list(TRANSFORM TARVELLO_RESOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE
    TARVELLO_RESOURCE_FILES)
set(TARVELLO_SIGNATURE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/Tarvello.app.signed)
add_custom_command(OUTPUT ${TARVELLO_SIGNATURE_STAMP}
    COMMAND ${CMAKE_COMMAND} "-DBUNDLE=$<TARGET_BUNDLE_DIR:Tarvello>"
            "-DIDENTITY=${TARVELLO_CODESIGN_IDENTITY}" "-DMAIN=$<TARGET_FILE_NAME:Tarvello>"
            "-DSTAMP=${TARVELLO_SIGNATURE_STAMP}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/SignBundle.cmake
    DEPENDS Tarvello $<TARGET_PROPERTY:Tarvello,TARVELLO_NESTED_EXECUTABLES>
            ${TARVELLO_RESOURCE_FILES} ${TARVELLO_STRINGS} ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/SignBundle.cmake
    COMMENT "Signing Tarvello.app"
    VERBATIM)
add_custom_target(tarvello_signature ALL DEPENDS ${TARVELLO_SIGNATURE_STAMP})

install(TARGETS Tarvello BUNDLE DESTINATION .)
set(CPACK_GENERATOR DragNDrop)
set(CPACK_PACKAGE_NAME Tarvello)
set(CPACK_PACKAGE_VENDOR "The Tarvello developers")
set(CPACK_PACKAGE_FILE_NAME "Tarvello-${PROJECT_VERSION}")
set(CPACK_DMG_VOLUME_NAME Tarvello)
set(CPACK_DMG_FORMAT UDZO)
# APFS, which every supported macOS mounts; HFS+ images are reported unreliable on macOS 15.
set(CPACK_DMG_FILESYSTEM APFS)
# hdiutil's "Resource busy" comes and goes on build machines; the wrapper tries again.
set(CPACK_COMMAND_HDIUTIL ${CMAKE_CURRENT_SOURCE_DIR}/scripts/hdiutil-retry)
include(CPack)
