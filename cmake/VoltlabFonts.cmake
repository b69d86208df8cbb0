# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own font, built into <target> (fonts/embeddedfonts.cpp): the
# four Liberation Sans faces of the build machine's fonts-liberation2, cut down
# to the characters the program shows and renamed Voltlab Sans by
# scripts/subset-font, then written out as array initializers
# (cmake/EmbedBytes.cmake), which every architecture's compiler takes. Taken from the system rather than kept in the
# repository: no binary history, and the faces follow the distribution's fixes.
function(voltlab_embed_fonts target)
    set(styles Regular Bold Italic BoldItalic)
    find_path(VOLTLAB_LIBERATION_DIR LiberationSans-Regular.ttf
              PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
                    /usr/share/fonts/liberation-sans /usr/share/fonts/liberation
              DOC "Folder holding the Liberation Sans TTF files to embed")
    if(NOT VOLTLAB_LIBERATION_DIR)
        message(FATAL_ERROR "Liberation Sans is not installed (Debian: fonts-liberation2); "
                            "install it or configure with -DVOLTLAB_EMBED_FONTS=OFF")
    endif()
    # The system's interpreter first: that is where Debian's python3-fonttools is.
    find_program(VOLTLAB_FONT_PYTHON python3 HINTS /usr/bin
                 DOC "Python 3 with fontTools, which cuts the faces down")
    if(VOLTLAB_FONT_PYTHON)
        execute_process(COMMAND ${VOLTLAB_FONT_PYTHON} -c "import fontTools.subset"
                        RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT VOLTLAB_FONT_PYTHON OR no_fonttools)
        message(FATAL_ERROR "Python 3 with fontTools is needed to build the font in "
                            "(Debian: python3-fonttools); install it or configure with "
                            "-DVOLTLAB_EMBED_FONTS=OFF")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
    set(faces)
    foreach(style IN LISTS styles)
        set(source ${VOLTLAB_LIBERATION_DIR}/LiberationSans-${style}.ttf)
        set(ttf ${dir}/VoltlabSans-${style}.ttf)
        set(face ${dir}/VoltlabSans-${style}.inc)
        add_custom_command(
            OUTPUT ${face}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${VOLTLAB_FONT_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/subset-font ${source}
                    ${ttf}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${ttf} -DOUTPUT=${face} -P
                    ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
            DEPENDS ${source} ${PROJECT_SOURCE_DIR}/scripts/subset-font
                    ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
            COMMENT "Cutting down Liberation Sans ${style}"
            VERBATIM)
        list(APPEND faces ${face})
    endforeach()
    # Listed as sources so that the faces are made before the target is built;
    # included into it by fonts/embeddedfonts.cpp.
    target_sources(${target} PRIVATE ${faces})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/fonts/embeddedfonts.cpp APPEND
                 PROPERTY OBJECT_DEPENDS ${faces})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/fonts/embeddedfonts.cpp APPEND
                 PROPERTY COMPILE_DEFINITIONS VOLTLAB_EMBED_FONTS)
    target_include_directories(${target} PRIVATE ${dir})
    include(GNUInstallDirs)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-OFL.txt
            DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts)
endfunction()
