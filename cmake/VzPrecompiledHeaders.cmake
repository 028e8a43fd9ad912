# Qt's headers are most of what a file of the program or of its Qt tests compiles. With Clang, each kind of
# target parses them once per build into a precompiled header that its targets share (CMake's REUSE_FROM).
# GCC's precompiled headers of these Qt headers are about 170 MB each, and a build with GCC took longer with
# them than without, so they are off there by default.
#
# A shared precompiled header is usable only where every macro it was built with is defined the same way:
#   program  the program's own code that uses Qt Widgets, with its warnings and Qt's string-safety switches
#            (vz_strict_target);
#   tests    the Qt tests of one folder: Qt Test defines the folder's paths as macros, so each folder that
#            asks has its own.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_vz_precompiled_default ON)
else()
    set(_vz_precompiled_default OFF)
endif()
option(VZ_PRECOMPILED_HEADERS "Share precompiled Qt headers between the targets of one kind"
       ${_vz_precompiled_default})

set(VZ_PRECOMPILED_PROGRAM_HEADERS
    <algorithm> <functional> <memory> <optional> <string> <string_view> <vector>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QFileInfo>
    <QtCore/QUrl> <QtCore/QHash> <QtCore/QRegularExpression>
    <QtGui/QImage> <QtGui/QPainter> <QtGui/QWindow> <QtGui/QMouseEvent> <QtGui/QKeyEvent>
    <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLineEdit>
    <QtWidgets/QMenu> <QtWidgets/QPlainTextEdit>)
set(VZ_PRECOMPILED_TEST_HEADERS ${VZ_PRECOMPILED_PROGRAM_HEADERS} <QtTest/QTest> <QtTest/QSignalSpy>)

# vz_share_precompiled_headers(<program | tests> <target>...): the targets use the precompiled header of
# their kind (of their folder, for tests), made by a target of its own on first use.
function(vz_share_precompiled_headers kind)
    if(NOT VZ_PRECOMPILED_HEADERS)
        return()
    endif()
    if(kind STREQUAL "program")
        set(host vz_precompiled_program)
        set(headers ${VZ_PRECOMPILED_PROGRAM_HEADERS})
        set(libraries Qt6::Widgets)
    elseif(kind STREQUAL "tests")
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
        string(MAKE_C_IDENTIFIER "${folder}" folder)
        set(host vz_precompiled_tests_${folder})
        set(headers ${VZ_PRECOMPILED_TEST_HEADERS})
        set(libraries Qt6::Widgets Qt6::Test)
    else()
        message(FATAL_ERROR "vz_share_precompiled_headers: no kind ${kind}")
    endif()
    if(NOT TARGET ${host})
        # The header is built by compiling one empty file of the host.
        set(empty ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
        file(CONFIGURE OUTPUT ${empty} CONTENT "// Compiles the precompiled header of its target.\n")
        add_library(${host} OBJECT ${empty})
        target_link_libraries(${host} PRIVATE ${libraries})
        set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
        target_precompile_headers(${host} PRIVATE ${headers})
        if(kind STREQUAL "program")
            vz_strict_target(${host})
        endif()
    endif()
    foreach(target ${ARGN})
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()
