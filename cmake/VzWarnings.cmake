# Warnings and Qt's string-safety switches for the program's own targets (not for tests or third-party
# code, whose headers are included as system headers).
function(vz_strict_target target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
    endif()
    # Every conversion between bytes and text says which encoding it means.
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
