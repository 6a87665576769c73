# Compiler launcher and optional sanitizer builds.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# TALVE_SANITIZE: empty, "address,undefined" or "thread".
set(TALVE_SANITIZE "" CACHE STRING "Sanitizers to build with")
if(TALVE_SANITIZE)
    add_compile_options(-fsanitize=${TALVE_SANITIZE} -fno-omit-frame-pointer -g)
    # A report of undefined behaviour ends the program whatever UBSAN_OPTIONS says.
    if(TALVE_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    add_link_options(-fsanitize=${TALVE_SANITIZE})
endif()

# Fuzz builds instrument all code for coverage; the fuzz target links libFuzzer itself.
if(TALVE_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
