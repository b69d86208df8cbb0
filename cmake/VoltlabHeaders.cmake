# SPDX-License-Identifier: GPL-3.0-or-later
# voltlab_headers(<target>): the target's own headers, and only those, become
# includable as "<folder>/<name>.h" by the target and by whatever links it.
# Each library gets an include root of its own in the build tree, holding
# links to its headers, in place of the whole source tree: an include of a
# library that a target does not link finds no file, so the layering in
# docs/ARCHITECTURE.md is kept by the build.
function(voltlab_headers target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            get_filename_component(name ${source} NAME)
            file(CREATE_LINK ${dir}/${source} ${root}/${folder}/${name} COPY_ON_ERROR SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
