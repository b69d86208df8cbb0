// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The caption of message and error boxes: the executable's file name up to its
// first full stop, capitalised, the rest lower case ("voltlab" -> "Voltlab").
QString titleFromExecutable(const QString &path);
QString applicationTitle();
