# Compiles through ccache when it is installed (scripts/setup installs it). The cache lives
# in the user's cache folder, so a fresh clone on the same machine reuses it: paths are
# hashed relative to the source folder and the build folder is left out of the hash. The
# sloppiness settings let ccache cache files compiled with a precompiled header.
option(ZELVANO_CCACHE "Compile through ccache when it is available" ON)
find_program(ZELVANO_CCACHE_PROGRAM ccache)
if(ZELVANO_CCACHE AND ZELVANO_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        ${ZELVANO_CCACHE_PROGRAM})
endif()
