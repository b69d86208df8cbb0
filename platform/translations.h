// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's own texts (a field's context menu, standard dialog buttons) in Russian,
// as the rest of the program is, whatever the machine's language. False when
// Qt's Russian translation is not installed; the texts then stay English.
bool installQtTranslations(QCoreApplication &app);
