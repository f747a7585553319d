# zelvano_precompile(<target> [CORE]): precompiles the Qt and standard headers that nearly
# every file of the target includes. CORE for libraries without widgets. The header is
# named through an include path, not by its absolute path, so the precompiled header is
# the same in every clone and ccache serves it to all of them.
function(zelvano_precompile target)
    cmake_parse_arguments(P "CORE" "" "" ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
    if(P_CORE)
        target_precompile_headers(${target} PRIVATE <pch/core.h>)
    else()
        target_precompile_headers(${target} PRIVATE <pch/widgets.h>)
    endif()
endfunction()
