# The layer check on small trees: each include against the layers fails the check and names the
# file; the includes the layers allow pass.
# Usage: cmake -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake

# Each case: file below src/ (or tools/, when it says so), the include it holds, and whether the
# check must pass.
set(cases
    "ui/view.h|app/model.h|fails"
    "watcher/watcher.cpp|platform/sim/world.h|fails"
    "menu/menu_content.cpp|help/help_window.h|fails"
    "help/help_view.cpp|menu/menu_content.h|fails"
    "platform/sim/ui.cpp|platform/mac/cf_ref.h|fails"
    "platform/sim/accessibility.cpp|watcher/watcher.h|fails"
    "app/model.cpp|main/entry.h|fails"
    "main/entry.cpp|help/help_window.h|passes"
    "main/sim/program_instance.cpp|platform/sim/world.h|passes"
    "platform/sim/ui.cpp|ui/view.h|passes"
    "capture/capture_walk.cpp|watcher/fix_dialogs.h|fails"
    "capture/capture_walk.cpp|platform/accessibility.h|passes"
    "app/model.cpp|app/observable.h|passes"
    "tools/timeline.cpp|watcher/watcher.h|fails"
    "tools/tell/report.cpp|main/entry.h|fails"
    "tools/tell/timeline.cpp|main/sim/program_instance.h|fails"
    "tools/run/runner.cpp|app/model.h|fails"
    "tools/read/scenario.cpp|tell/timeline.h|fails"
    "tools/tell/timeline.cpp|explain/explain.h|fails"
    "tools/tell/report.cpp|main/sim/program_snapshot.h|passes"
    "tools/explain/explain.cpp|watcher/fix_dialogs.h|passes"
    "tools/run/runner.cpp|main/sim/program_instance.h|passes"
    "tools/command/main.cpp|tell/timeline.h|passes")

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 target)
    list(GET parts 2 expected)
    set(tree "${WORK_DIR}/tree")
    file(REMOVE_RECURSE "${tree}")
    set(path "src/${file}")
    if(file MATCHES "^tools/")
        set(path "${file}")
    endif()
    file(WRITE "${tree}/${path}" "#include \"${target}\"\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                            -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(expected STREQUAL "fails")
        if(result EQUAL 0)
            message(FATAL_ERROR "${file} including ${target} passes the layer check")
        endif()
        if(NOT errors MATCHES "${path}: ${target}")
            message(FATAL_ERROR "the layer check does not name ${path}:\n${errors}")
        endif()
    elseif(NOT result EQUAL 0)
        message(FATAL_ERROR "${file} including ${target} fails the layer check:\n${errors}")
    endif()
endforeach()
