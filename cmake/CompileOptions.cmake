# Options shared by every target of both builds.

# The snapshot maths is specified in IEEE double precision: no fused multiply-add, and on
# the 32-bit build SSE2 instead of the x87 unit (set in the toolchain file).
add_compile_options(-ffp-contract=off -Wall -Wextra)

if(WIN32)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX STRSAFE_NO_DEPRECATE)
    add_link_options(-static -static-libgcc -static-libstdc++)
elseif(COMPANION_FUZZERS)
    # Everything instrumented for coverage; the fuzz targets add libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(COMPANION_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Portable code: no Windows header, built and tested in both builds.
function(companion_portable_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
