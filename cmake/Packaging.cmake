# CPack settings: `cpack -G DEB` in the build directory makes
# vedurazaravaza_<version>_<arch>.deb from the install rules; in a Windows
# build `cpack -G NSIS` makes the installer.
# Included from resources/CMakeLists.txt, after the install rules.

set(CPACK_PACKAGE_NAME vedurazaravaza)
set(CPACK_PACKAGE_VENDOR "Vedurazaravaza maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "see how the lowest bit of each grey pixel can hide a pattern")
set(CPACK_PACKAGE_DESCRIPTION
    "Vedurazaravaza is a small teaching tool about steganography in images.
Its window shows a 10 by 10 greyscale picture of editable grey levels beside
a 10 by 10 grid of black and white squares; each square shows the lowest bit
of its cell, black when the level is odd and white when it is even. Changing
a level by one barely alters the picture but flips the square.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vedurazaravaza)
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER
        "Vedurazaravaza maintainers <maintainers@users.noreply.c-seed-3d6463b2.example>")
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Shared-library dependencies (libqt6widgets6, libqt6gui6, ...) come from
    # dpkg-shlibdeps (package dpkg-dev). libqt6gui6 also carries the xcb
    # platform plugin; the window icon's PNGs need no image plugin.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Desktops look the icon up in the hicolor theme; its package's trigger
    # refreshes the icon cache when this package is installed.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
elseif(WIN32)
    # `cpack -G NSIS` (makensis: Debian's nsis, or NSIS for Windows) makes the installer
    # vedurazaravaza-<version>-win64.exe: the program with its DLLs and plugins in
    # <Program Files>\Vedurazaravaza\bin, a Start-menu entry and an uninstaller. /S installs silently.
    set(CPACK_GENERATOR NSIS)
    # A 64-bit installer for a 64-bit program: it writes the 64-bit registry view, and it runs where
    # no 32-bit subsystem is installed (Wine without wine32).
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Vedurazaravaza)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vedurazaravaza)
    set(CPACK_NSIS_PACKAGE_NAME Vedurazaravaza)
    set(CPACK_NSIS_DISPLAY_NAME Vedurazaravaza)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    # The Start-menu entry: executable name (without .exe) and the entry's text.
    set(CPACK_PACKAGE_EXECUTABLES vedurazaravaza Vedurazaravaza)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/mainicon.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/mainicon.ico)
    set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\vedurazaravaza.exe)
    # The uninstaller removes the installation folder once its files are gone.
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
endif()

include(CPack)
