# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the bytes of INPUT as a comma-separated list of integer literals to
# OUTPUT, to be #included into an array initializer: plain C++, so it builds
# with every compiler and assembler Debian has, on every architecture.
#   cmake -DINPUT=file -DOUTPUT=file.inc -P EmbedBytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
if(length EQUAL 0)
    message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes a line keeps the file readable and the compiler's lines short.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp" "${bytes}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
