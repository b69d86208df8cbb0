# SPDX-License-Identifier: GPL-3.0-or-later
# Liberation Sans, built into <target> (platform/embeddedfonts.cpp) for machines
# whose fontconfig has none. The faces are taken from the build machine's
# fonts-liberation2 rather than kept in the repository: no megabytes of binary
# history, and the faces follow the distribution's fixes.
function(voltlab_embed_fonts target)
    set(faces LiberationSans-Regular.ttf LiberationSans-Bold.ttf
              LiberationSans-Italic.ttf LiberationSans-BoldItalic.ttf)
    find_path(VOLTLAB_LIBERATION_DIR LiberationSans-Regular.ttf
              PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
                    /usr/share/fonts/liberation-sans /usr/share/fonts/liberation
              DOC "Folder holding the Liberation Sans TTF files to embed")
    if(NOT VOLTLAB_LIBERATION_DIR)
        message(FATAL_ERROR "Liberation Sans is not installed (Debian: fonts-liberation2); "
                            "install it or configure with -DVOLTLAB_EMBED_FONTS=OFF")
    endif()
    set(copies)
    foreach(face IN LISTS faces)
        configure_file(${VOLTLAB_LIBERATION_DIR}/${face} ${CMAKE_CURRENT_BINARY_DIR}/fonts/${face}
                       COPYONLY)
        list(APPEND copies ${CMAKE_CURRENT_BINARY_DIR}/fonts/${face})
    endforeach()
    # Assembled into the program by platform/embeddedfonts.cpp (.incbin).
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/platform/embeddedfonts.cpp APPEND
                 PROPERTY OBJECT_DEPENDS ${copies})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/platform/embeddedfonts.cpp APPEND
                 PROPERTY COMPILE_DEFINITIONS VOLTLAB_FONT_DIR="${CMAKE_CURRENT_BINARY_DIR}/fonts")
    include(GNUInstallDirs)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-OFL.txt
            DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts)
endfunction()
