// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// Qt splits a drawing of 96 rows or more across its thread pool (seen on 6.4.2
// and 6.8.2); drawn in bands of this many rows, it stays on the calling thread.
constexpr int kSingleThreadBandRows = 64;

// A PNG through Qt's own reader: with the format named and detection off,
// QImageReader does not load every image plugin to ask it about the file
// (which it does on Qt 6.4.2 and 6.8.2, no longer on 6.11.2).
QImage readPng(const QString &path);
