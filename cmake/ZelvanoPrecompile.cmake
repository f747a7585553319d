# zelvano_precompile(<target> [CORE]): precompiles the Qt and standard headers that nearly
# every file of the target includes. CORE for libraries without widgets.
function(zelvano_precompile target)
    cmake_parse_arguments(P "CORE" "" "" ${ARGN})
    if(P_CORE)
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/core.h)
    else()
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/widgets.h)
    endif()
endfunction()
