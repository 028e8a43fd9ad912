# The web page carries only those of Qt's compiled-in resource files that its programs show. Qt's widgets
# bring some 200 pictures of the common style (file dialogs, docks, tool and media buttons), which brotli
# cannot shrink (0.34 MB of the page's transfer), of which the program's boxes show the four message icons;
# Qt's platform plugin brings DejaVu Sans and DejaVu Sans Mono (0.10 MB), and the programs write only in
# DejaVu Sans. vz_add_qt_resource_files(<target>) gives a web program (the program and the yardsticks
# alike) two resources of its own, named as Qt's ("qstyle" and "wasmfonts"), holding the files it shows
# under their names in Qt's: the linker then takes their functions, which Qt's start-up calls, from the
# program's own objects and leaves Qt's resources in their archives. The files are copied out of Qt's
# archives when the build is configured (scripts/qt-resources.py).

# The files kept of each of Qt's resources. The message icons come in the three sizes the common style
# offers. Qt's platform plugin opens the fonts by name, the monospaced one first, and Qt 6.4's stopped at
# the first it could not open: the monospaced one keeps its name, empty.
set(_vz_style_images qt-project.org/styles/commonstyle/images)
set(VZ_QT_KEPT_STYLE_FILES)
foreach(_icon critical warning information question)
    foreach(_size 16 32 128)
        list(APPEND VZ_QT_KEPT_STYLE_FILES ${_vz_style_images}/${_icon}-${_size}.png)
    endforeach()
endforeach()
set(VZ_QT_KEPT_FONT_FILES fonts/DejaVuSans.ttf)
set(VZ_QT_EMPTIED_FONT_FILES fonts/DejaVuSansMono.ttf)

set(VZ_QT_RESOURCE_FILES_DIR ${PROJECT_BINARY_DIR}/qt-resource-files)
get_target_property(_vz_widgets_archive Qt6::Widgets IMPORTED_LOCATION_RELEASE)
get_target_property(_vz_platform_archive Qt6::QWasmIntegrationPlugin IMPORTED_LOCATION_RELEASE)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(_from widgets platform)
    if(_from STREQUAL widgets)
        set(_archive ${_vz_widgets_archive})
        set(_member qrc_qstyle.cpp.o)
        set(_kept ${VZ_QT_KEPT_STYLE_FILES})
    else()
        set(_archive ${_vz_platform_archive})
        set(_member qrc_wasmfonts.cpp.o)
        set(_kept ${VZ_QT_KEPT_FONT_FILES})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env AR=${CMAKE_AR}
                            ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/scripts/qt-resources.py
                            ${_archive} ${_member} ${VZ_QT_RESOURCE_FILES_DIR} ${_kept}
                    RESULT_VARIABLE _copied ERROR_VARIABLE _said)
    if(NOT _copied EQUAL 0)
        message(FATAL_ERROR "Qt's resource files from ${_archive}: ${_said}")
    endif()
endforeach()
foreach(_empty IN LISTS VZ_QT_EMPTIED_FONT_FILES)
    if(NOT EXISTS ${VZ_QT_RESOURCE_FILES_DIR}/${_empty})
        file(WRITE ${VZ_QT_RESOURCE_FILES_DIR}/${_empty} "")
    endif()
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/qt-resources.py ${_vz_widgets_archive} ${_vz_platform_archive})

# Gives `target` the kept files. The fonts are stored as they are: they are read whole at start-up, and
# brotli shrinks them better than rcc's zlib would.
function(vz_add_qt_resource_files target)
    set(_style)
    foreach(_file IN LISTS VZ_QT_KEPT_STYLE_FILES)
        list(APPEND _style ${VZ_QT_RESOURCE_FILES_DIR}/${_file})
    endforeach()
    set(_fonts)
    foreach(_file IN LISTS VZ_QT_KEPT_FONT_FILES VZ_QT_EMPTIED_FONT_FILES)
        list(APPEND _fonts ${VZ_QT_RESOURCE_FILES_DIR}/${_file})
    endforeach()
    qt_add_resources(${target} "qstyle" PREFIX "/" BASE ${VZ_QT_RESOURCE_FILES_DIR} FILES ${_style})
    qt_add_resources(${target} "wasmfonts" PREFIX "/" BASE ${VZ_QT_RESOURCE_FILES_DIR} FILES ${_fonts}
                     OPTIONS --no-compress)
endfunction()
