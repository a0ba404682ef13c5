# Fails when an include under src/ runs against the layers: main -> menu | help -> app ->
# capture | watcher -> platform -> ui, each folder including only itself and what stands below it
# (menu and help side by side, never each other, and so capture and watcher). Core code never reaches platform/sim or
# platform/mac; the two implementations never reach each other, and the simulated desktop never
# reaches program code. Only main/sim, which runs the program on the simulated desktop, may
# include platform/sim.
# Under tools/, tarvello-sim stands above main/sim: it reaches the program only through main/sim,
# never app/, menu/, help/, main/ itself or platform/mac; its telling (tools/tell/, and the
# timeline, findings, report and shown state wherever they sit) reaches it only through the
# snapshot header, never watcher/ or main/. Its rooms stand in a row, command -> explain | tell ->
# run -> desktop -> read -> words, each including only itself and what stands below it (explain
# and tell side by side, never each other).
# Usage: cmake -DSOURCE_DIR=<project root> [-DSTAMP=<file touched on success>] -P CheckLayers.cmake
set(rank_ui 0)
set(rank_platform 1)
set(rank_watcher 2)
set(rank_capture 2)
set(rank_app 4)
set(rank_menu 5)
set(rank_help 5)
set(rank_main 6)

# The layer of a path below src/: its top folder, with the two implementations and main/sim apart.
function(layer_of path out)
    if(path MATCHES "^platform/(sim|mac)/")
        set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^main/sim/")
        set(${out} "main/sim" PARENT_SCOPE)
    elseif(path MATCHES "^([a-z]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

function(top_of layer out)
    string(REGEX REPLACE "/.*" "" top "${layer}")
    set(${out} "${top}" PARENT_SCOPE)
endfunction()

# The paths a file includes or imports in quotes.
function(quoted_includes path out)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*(include|import)[ \t]+\"")
    set(targets "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*(include|import)[ \t]+\"([^\"]+)\".*" "\\2" target "${line}")
        list(APPEND targets "${target}")
    endforeach()
    set(${out} "${targets}" PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
    "${SOURCE_DIR}/src/*.mm")
foreach(file IN LISTS files)
    layer_of("${file}" from)
    top_of("${from}" fromTop)
    if(NOT DEFINED rank_${fromTop})
        continue()
    endif()
    quoted_includes("${SOURCE_DIR}/src/${file}" targets)
    foreach(target IN LISTS targets)
        layer_of("${target}" to)
        top_of("${to}" toTop)
        if(NOT DEFINED rank_${toTop})
            continue()
        endif()
        set(why "")
        if(to MATCHES "^platform/(sim|mac)$" AND NOT to STREQUAL from)
            if(NOT (from STREQUAL "main/sim" AND to STREQUAL "platform/sim"))
                set(why "reaches ${to}")
            endif()
        elseif(from MATCHES "^platform/sim$" AND rank_${toTop} GREATER rank_platform)
            set(why "the simulated desktop reaches program code")
        elseif(NOT toTop STREQUAL fromTop AND NOT rank_${toTop} LESS rank_${fromTop})
            set(why "${fromTop}/ includes ${toTop}/, which does not stand below it")
        endif()
        if(why)
            list(APPEND faults "src/${file}: ${target} (${why})")
        endif()
    endforeach()
endforeach()

set(room_words 0)
set(room_read 1)
set(room_desktop 2)
set(room_run 3)
set(room_tell 4)
set(room_explain 4)
set(room_command 5)

# The room of a path below tools/: its top folder, when it names one.
function(room_of path out)
    set(${out} "" PARENT_SCOPE)
    if(path MATCHES "^([a-z]+)/")
        if(DEFINED room_${CMAKE_MATCH_1})
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

file(GLOB_RECURSE tool_files RELATIVE "${SOURCE_DIR}/tools" "${SOURCE_DIR}/tools/*.h"
    "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.mm")
foreach(file IN LISTS tool_files)
    room_of("${file}" fromRoom)
    set(telling FALSE)
    if(fromRoom STREQUAL "tell" OR file MATCHES "(^|/)(timeline|check_findings|report|shown_state)[.]")
        set(telling TRUE)
    endif()
    quoted_includes("${SOURCE_DIR}/tools/${file}" targets)
    foreach(target IN LISTS targets)
        layer_of("${target}" to)
        top_of("${to}" toTop)
        room_of("${target}" toRoom)
        set(why "")
        if(to MATCHES "^(app|menu|help|main|platform/mac)$")
            set(why "the tool reaches the program only through main/sim")
        elseif(telling AND to STREQUAL "watcher")
            set(why "the telling reads the journal, not the program")
        elseif(telling AND to STREQUAL "main/sim" AND NOT target MATCHES "_snapshot[.]h$")
            set(why "the telling reaches the program only through its snapshot")
        elseif(fromRoom AND toRoom AND NOT toRoom STREQUAL fromRoom
               AND NOT room_${toRoom} LESS room_${fromRoom})
            set(why "tools/${fromRoom}/ includes tools/${toRoom}/, which does not stand below it")
        endif()
        if(why)
            list(APPEND faults "tools/${file}: ${target} (${why})")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "includes against the layers:\n${text}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
