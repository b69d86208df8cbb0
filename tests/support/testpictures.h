// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/pictures.h"

// The program's pictures, decoded once for the whole test program; a picture
// that does not decode ends the program.
const PictureSet &testPictures();
