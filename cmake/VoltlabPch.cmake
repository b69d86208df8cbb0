# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's headers are most of each file's compile time: they are parsed once into
# a precompiled header that every target using Qt Widgets shares, the tests
# too (it leaves out Qt Test, whose headers take each test's own build folder
# as a macro). This halves the compiler's time for a whole build. Only Qt's
# own headers are in it; a file that leaves out an include of Qt's still
# builds with it, so CI also builds with VOLTLAB_PCH=OFF. -Winvalid-pch turns a
# header that a target cannot use (its flags or macros differ) into a warning.
option(VOLTLAB_PCH "Share precompiled Qt headers between the targets" ON)

set(voltlab_pch_widgets_headers
    <QApplication> <QByteArray> <QCoreApplication> <QEvent> <QFile> <QFont> <QGroupBox>
    <QImage> <QLabel> <QLineEdit> <QList> <QObject> <QPainter> <QPushButton> <QRect>
    <QString> <QStringList> <QTimer> <QWidget>)

# Whether `target` links Qt Widgets, itself or through a library of this project.
function(voltlab_links_widgets target out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
        if(lib STREQUAL "Qt6::Widgets")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${lib} AND lib MATCHES "^voltlab_")
            voltlab_links_widgets(${lib} found)
            if(found)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

function(voltlab_targets_in dir out)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        voltlab_targets_in(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called last, once every target is defined.
function(voltlab_share_qt_pch)
    if(NOT VOLTLAB_PCH)
        return()
    endif()
    voltlab_targets_in(${PROJECT_SOURCE_DIR} targets)
    add_library(voltlab_pch_widgets STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/widgets.cpp)
    target_link_libraries(voltlab_pch_widgets PRIVATE Qt6::Widgets)
    target_precompile_headers(voltlab_pch_widgets PRIVATE ${voltlab_pch_widgets_headers})
    target_compile_options(voltlab_pch_widgets PRIVATE ${VOLTLAB_WARNING_FLAGS})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
            continue()
        endif()
        voltlab_links_widgets(${target} widgets)
        if(NOT widgets)
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM voltlab_pch_widgets)
        target_compile_options(${target} PRIVATE -Winvalid-pch)
    endforeach()
endfunction()
