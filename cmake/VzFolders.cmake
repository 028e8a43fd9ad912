# Each folder of the program's code is one CMake target, and a target exports the headers of its own folder
# only, named from the top of the tree ("lab/rules/hiding.h"), so that an include says which folder it
# reaches. The headers are reached through forwarding headers in an include folder of the target's own, as
# Qt reaches its modules' headers: a target finds the headers of the folders it links, and no others, so an
# include of a folder it does not link does not compile.

# vz_export_folder(<target>): <target> exports the headers of the folder whose CMakeLists.txt calls this.
function(vz_export_folder target)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(forwarded)
    foreach(header ${headers})
        get_filename_component(name "${header}" NAME)
        set(forwarding "${root}/${folder}/${name}")
        # Written only when it changes, so that nothing is rebuilt for nothing.
        file(CONFIGURE OUTPUT "${forwarding}" CONTENT "#include \"${header}\"\n" @ONLY)
        list(APPEND forwarded "${forwarding}")
    endforeach()
    # A header taken out of the folder leaves no forwarding header behind.
    file(GLOB left "${root}/${folder}/*.h")
    foreach(stale ${left})
        if(NOT stale IN_LIST forwarded)
            file(REMOVE "${stale}")
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
