// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qtdrawing.h"

#include <QImageReader>

QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
