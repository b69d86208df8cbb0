// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The program's pictures as it draws them, decoded when it was built
// (scripts/bake-pictures): the fourteen of the form in their order, then the
// copies drawn at twice the size in the same order. PictureSet reads them.
QByteArrayView builtInPictures();
