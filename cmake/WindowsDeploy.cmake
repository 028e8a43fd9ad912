# Windows: the DLLs and Qt plugins the program loads, copied beside every program of the build (so the
# build folder runs as it is, also under Wine) and installed beside the installed program.
# Included from the top-level CMakeLists.txt after the vedurazaravaza executable and its resources.

if(NOT TARGET vedurazaravaza)
    message(FATAL_ERROR "cmake/WindowsDeploy.cmake must be included after the vedurazaravaza target")
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets)

# Qt loads these at run time from folders beside the .exe: the platform plugin (without it no window
# opens), the native widget style, the ico reader that decodes the window's icon, MAINICON, and the JPEG
# and GIF readers of the pictures the hiding lab opens (Qt reads PNG, BMP and PGM by itself).
set(VEDURAZARAVAZA_QT_PLUGINS
    "platforms|Qt6::QWindowsIntegrationPlugin"
    "styles|Qt6::QWindowsVistaStylePlugin"
    "imageformats|Qt6::QICOPlugin"
    "imageformats|Qt6::QJpegPlugin"
    "imageformats|Qt6::QGifPlugin")

# The C++ runtime of a MinGW build is a set of DLLs too; the compiler knows where its own are.
set(VEDURAZARAVAZA_RUNTIME_DLLS)
if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
        endif()
        list(APPEND VEDURAZARAVAZA_RUNTIME_DLLS "${found}")
    endforeach()
endif()

set(_deploy_dir $<TARGET_FILE_DIR:vedurazaravaza>)
set(_copy_commands
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:vedurazaravaza>
            ${VEDURAZARAVAZA_RUNTIME_DLLS} ${_deploy_dir})
foreach(entry IN LISTS VEDURAZARAVAZA_QT_PLUGINS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 folder)
    list(GET fields 1 plugin)
    list(APPEND _copy_commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_deploy_dir}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}> ${_deploy_dir}/${folder})
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${folder})
endforeach()
# A target of its own, so this file works wherever the program's target is defined.
add_custom_target(windows_runtime ALL ${_copy_commands}
    COMMENT "Copying the DLLs and plugins beside the programs" VERBATIM COMMAND_EXPAND_LISTS)
add_dependencies(windows_runtime vedurazaravaza)

install(FILES $<TARGET_RUNTIME_DLLS:vedurazaravaza> ${VEDURAZARAVAZA_RUNTIME_DLLS}
        DESTINATION ${CMAKE_INSTALL_BINDIR})
