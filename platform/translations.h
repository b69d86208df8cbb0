// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// The program's own catalogue of texts, built in: its source texts are the
// Russian ones, and it gives their plural forms (1 деление, 2 деления,
// 5 делений), which Qt takes only from a loaded catalogue. False only if the
// built-in catalogue cannot be read. Installing it again does nothing.
bool installProgramTexts(QCoreApplication &app);

// The program's catalogue, then Qt's own texts (a field's context menu,
// standard dialog buttons) in Russian, as the rest of the program is, whatever
// the machine's language. False when Qt's Russian translation is not
// installed; Qt's texts then stay English.
bool installQtTranslations(QCoreApplication &app);
