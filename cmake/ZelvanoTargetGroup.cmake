# A group of executables that a script runs one after the other (the fuzzers, the
# benchmarks): zelvano_target_group(<group>) in a folder creates the target <group>, which
# builds them all, and writes <group>.txt in that folder's build folder, one "name path" a
# line, once the folder is read; zelvano_target_group_add(<group> <target>) puts a target in
# it. A script reads the list, so a new executable needs no change to the script.
function(zelvano_target_group group)
    add_custom_target(${group})
    set_property(GLOBAL PROPERTY ZELVANO_GROUP_${group} "")
    cmake_language(EVAL CODE "
        cmake_language(DEFER CALL zelvano_write_target_group ${group}
                       ${CMAKE_CURRENT_BINARY_DIR}/${group}.txt)")
endfunction()

function(zelvano_target_group_add group target)
    add_dependencies(${group} ${target})
    set_property(GLOBAL APPEND PROPERTY ZELVANO_GROUP_${group} "${target} $<TARGET_FILE:${target}>")
endfunction()

function(zelvano_write_target_group group file)
    get_property(lines GLOBAL PROPERTY ZELVANO_GROUP_${group})
    list(JOIN lines "\n" text)
    file(GENERATE OUTPUT ${file} CONTENT "${text}\n")
endfunction()
