# The tests that need a Mac: the platform contract against the Mac layer, the helper application
# it launches, and the panel host and end-to-end tests of the dialog fix. Each bundle is signed
# like the app, so that an accessibility grant can name it by its signature.

# A small application bundle from one source. Its signature is a step of its own that follows
# the link, the Info.plist and the given resources, so that a bundle whose strings or Info.plist
# alone changed is sealed again. Test code is never notarised, so it goes without the hardened
# runtime, whose library validation could refuse a test library from elsewhere.
function(tarvello_test_bundle target output name bundle_id ui_element)
    set(TEST_EXECUTABLE ${output})
    set(TEST_NAME ${name})
    set(TEST_BUNDLE_ID ${bundle_id})
    set(TEST_UI_ELEMENT ${ui_element})
    configure_file(tests/mac/Info.plist.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist @ONLY)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output}
        MACOSX_BUNDLE ON
        MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:OBJCXX>:-fobjc-arc>)
    target_link_libraries(${target} PRIVATE "-framework AppKit" "-framework ApplicationServices")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.signed)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DBUNDLE=$<TARGET_BUNDLE_DIR:${target}>"
                "-DIDENTITY=${TARVELLO_CODESIGN_IDENTITY}" "-DMAIN=${output}" -DHARDENED=OFF
                "-DSTAMP=${stamp}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/SignBundle.cmake
        DEPENDS ${target} ${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist ${ARGN}
                ${CMAKE_CURRENT_SOURCE_DIR}/cmake/SignBundle.cmake
        COMMENT "Signing ${output}.app"
        VERBATIM)
    add_custom_target(${target}_signature ALL DEPENDS ${stamp})
endfunction()

add_executable(tarvello_contract_helper tests/mac/helper_app.mm)
tarvello_test_bundle(tarvello_contract_helper ContractHelper "Contract Helper"
    ${TARVELLO_BUNDLE_ID}.contract-helper false)

add_executable(tarvello_panel_host tests/mac/panel_host.mm)
tarvello_test_bundle(tarvello_panel_host PanelHost "Panel Host" ${TARVELLO_BUNDLE_ID}.panel-host
    false)

# The contract suite, built against the Mac layer; it runs inside a bundle of its own, whose
# string table holds one entry that translates to something else.
file(GLOB TARVELLO_CONTRACT_SOURCES CONFIGURE_DEPENDS tests/platform_contract/*_test.cpp)
set(TARVELLO_CONTRACT_STRINGS ${CMAKE_CURRENT_BINARY_DIR}/contract/Localizable.strings)
# Read when configuring, so a change to the table configures again.
set(TARVELLO_STRINGS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/en.lproj/Localizable.strings)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARVELLO_STRINGS_SOURCE})
file(READ ${TARVELLO_STRINGS_SOURCE} TARVELLO_STRINGS_TEXT)
file(WRITE ${TARVELLO_CONTRACT_STRINGS}.in
    "${TARVELLO_STRINGS_TEXT}\n\"contract.translated\" = \"translated by the string table\";\n")
configure_file(${TARVELLO_CONTRACT_STRINGS}.in ${TARVELLO_CONTRACT_STRINGS} COPYONLY)
set_source_files_properties(${TARVELLO_CONTRACT_STRINGS} PROPERTIES
    MACOSX_PACKAGE_LOCATION Resources/en.lproj)
add_executable(tarvello_contract ${TARVELLO_CONTRACT_SOURCES}
    tests/platform_contract/contract_support_mac.mm tests/platform_contract/contract_main_mac.mm
    tests/platform_contract/process_launch_mac.mm
    ${TARVELLO_CONTRACT_STRINGS})
tarvello_test_bundle(tarvello_contract tarvello_contract "Tarvello Contract"
    ${TARVELLO_BUNDLE_ID}.contract true ${TARVELLO_CONTRACT_STRINGS})
target_include_directories(tarvello_contract PRIVATE tests/platform_contract)
target_link_libraries(tarvello_contract PRIVATE tarvello_core tarvello_mac GTest::gtest)
target_compile_definitions(tarvello_contract PRIVATE
    TARVELLO_CONTRACT_HELPER="$<TARGET_BUNDLE_DIR:tarvello_contract_helper>")
add_dependencies(tarvello_contract tarvello_contract_helper_signature)
# The cases that need the accessibility permission run in the end-to-end job only. The cases
# share one helper application, which Launch Services hands to every caller and each case quits
# at its end, so they run one at a time.
gtest_discover_tests(tarvello_contract TEST_PREFIX "mac." TEST_FILTER "-AccessibilityGranted.*"
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES RESOURCE_LOCK tarvello_mac_applications)

# The end-to-end tests: run by the accessibility job, which grants them the permission first.
add_executable(tarvello_e2e tests/mac/e2e_test.mm)
target_compile_options(tarvello_e2e PRIVATE -fobjc-arc)
target_link_libraries(tarvello_e2e PRIVATE tarvello_core tarvello_mac GTest::gtest
    GTest::gtest_main)
target_compile_definitions(tarvello_e2e PRIVATE
    TARVELLO_APP_BUNDLE="$<TARGET_BUNDLE_DIR:Tarvello>"
    TARVELLO_PANEL_HOST_BUNDLE="$<TARGET_BUNDLE_DIR:tarvello_panel_host>")
# The end-to-end run starts the signed bundle, so it waits for the signature, not just the link.
add_dependencies(tarvello_e2e tarvello_signature tarvello-capture tarvello_panel_host_signature)
add_custom_command(TARGET tarvello_e2e POST_BUILD
    COMMAND codesign --force --sign "${TARVELLO_CODESIGN_IDENTITY}" "$<TARGET_FILE:tarvello_e2e>"
    VERBATIM)
