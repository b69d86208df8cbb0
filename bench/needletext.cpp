// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/needletext.h"

#include "bench/needlereading.h"

#include <QCoreApplication>

#include <cstdlib>

QString needleRestingText(int offsetPx)
{
    const int halves = needle::halfDivisions(offsetPx);
    const int whole = std::abs(halves) / 2;
    const QString sign = halves < 0 ? QStringLiteral("-") : QString();
    // A half takes the genitive singular whatever the number before it.
    if (halves % 2 != 0)
        return QCoreApplication::translate("Needle", "стрелка: %1,5 деления от нуля")
            .arg(sign + QString::number(whole));
    // The word's form follows the count (1 деление, 2 деления, 5 делений), from
    // the catalogue; the sign stays with the number.
    return QCoreApplication::translate("Needle", "стрелка: %1 делений от нуля", nullptr, whole)
        .arg(sign + QString::number(whole));
}
