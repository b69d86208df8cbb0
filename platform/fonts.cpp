#include "platform/fonts.h"

namespace {
const QString kFamily = QStringLiteral("Liberation Sans");
}

QFont arialFont(int pixelHeight, bool bold, bool italic)
{
    QFont f(kFamily);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    // Whole-pixel advances, as the layout was measured with.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), kFamily);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), kFamily);
}
