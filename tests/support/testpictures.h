// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/pictures.h"

// The program's pictures, loaded once for the whole test program; a picture
// that cannot be read ends the program.
const PictureSet &testPictures();
