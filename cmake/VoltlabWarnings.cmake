# SPDX-License-Identifier: GPL-3.0-or-later
# The project's own warning flags, put on its own targets only: Qt's headers come
# in as system headers, and a packager's CFLAGS/CXXFLAGS stay as they are.
# Whether warnings stop the build is CMAKE_COMPILE_WARNING_AS_ERROR's business
# (on for developers and CI through the Makefile, off for everyone else).
set(VOLTLAB_WARNING_FLAGS -Wall -Wextra)

# voltlab_apply_warnings(<dir>): every compiled target defined in <dir> and below.
function(voltlab_apply_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_options(${t} PRIVATE ${VOLTLAB_WARNING_FLAGS})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        voltlab_apply_warnings(${sub})
    endforeach()
endfunction()
