// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include "platform/embeddedfonts.h"

#include <QFontDatabase>
#include <QtDebug>

namespace
{
// Gives the fixed layout one font family and fills the gaps in what the machine has installed.
// installFontSubstitutes() asks Qt's font database which styles exist, tries the built-in copy for
// the absent ones and then points two other family names at the same family. arialFont() only
// names that family, so the faces have to be registered before text is drawn.
const QString kFamily = QStringLiteral("Liberation Sans");
int g_loaded = 0;

struct Face {
    const char *style; // as fontconfig names it
    const char *file;
};
constexpr Face kFaces[] = {{"Regular", "LiberationSans-Regular.ttf"},
                           {"Bold", "LiberationSans-Bold.ttf"},
                           {"Italic", "LiberationSans-Italic.ttf"},
                           {"Bold Italic", "LiberationSans-BoldItalic.ttf"}};

void loadMissingFaces()
{
    // Starts afresh, so the count covers the latest call and does not add up over several.
    g_loaded = 0;
    const QStringList present = QFontDatabase::styles(kFamily);
    for (const Face &face : kFaces) {
        if (present.contains(QLatin1String(face.style)))
            continue;
        // Raw data: Qt and FreeType read the built-in bytes in place, no copy.
        const QByteArrayView data = embeddedFace(face.file);
        // An absent copy and one Qt refuses (a negative id) end in the same warning, and the loop
        // goes on. With Regular and Bold installed, only the two italic faces are tried, so the
        // count ends between 0 and 2.
        if (!data.isEmpty() && QFontDatabase::addApplicationFontFromData(
                                   QByteArray::fromRawData(data.data(), data.size())) >= 0)
            ++g_loaded;
        else
            qWarning("Liberation Sans %s is not installed and not built in: texts may not fit",
                     face.style);
    }
}
} // namespace

QFont arialFont(int pixelHeight, bool bold, bool italic)
{
    QFont f(kFamily);
    // Pixels, not points, keep the text height independent of the screen's DPI.
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    // Whole-pixel advances, as the layout was measured with.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void installFontSubstitutes()
{
    loadMissingFaces();
    QFont::insertSubstitution(QStringLiteral("Arial"), kFamily);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), kFamily);
}

int embeddedFacesLoaded()
{
    return g_loaded;
}
