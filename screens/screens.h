// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/pictures.h"

class QWidget;

// The two static screens; nothing on them reacts to the mouse or keyboard.
void buildTitleScreen(QWidget *P1, const PictureSet &pics);
void buildProcedureScreen(QWidget *P2, const PictureSet &pics);

// The procedure screen's texts.
extern const char *const kAimText;
extern const char *const kInstructionLines[7];
