// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/fonts.h"

#include "fonts/embeddedfonts.h"

#include <QFontDatabase>
#include <QList>
#include <QtDebug>

#include <iterator>
#include <utility>

namespace
{
const QString kBuiltInFamily = QStringLiteral("Voltlab Sans");
const QString kSystemFamily = QStringLiteral("Liberation Sans");

struct Face {
    const char *style;           // as the built-in copy names it
    const char *fontconfigStyle; // as fontconfig names the system's face
};
constexpr Face kFaces[] = {
    {"Regular", "Regular"}, {"Bold", "Bold"}, {"Italic", "Italic"}, {"BoldItalic", "Bold Italic"}};

bool g_installed = false;
QList<int> g_loaded;

bool builtIn()
{
    return !embeddedFace("Regular").isEmpty();
}

void loadBuiltInFaces()
{
    for (const Face &face : kFaces) {
        // Raw data: Qt and FreeType read the built-in bytes in place, no copy.
        const QByteArrayView data = embeddedFace(face.style);
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(data.data(), data.size()));
        if (id < 0)
            break;
        g_loaded.append(id);
    }
    if (g_loaded.size() == int(std::size(kFaces)))
        return;
    // Half a family would be completed with faked bold and slant: all or none.
    for (const int id : std::as_const(g_loaded))
        QFontDatabase::removeApplicationFont(id);
    g_loaded.clear();
    qWarning("The program's own font could not be loaded: texts are drawn in Liberation Sans");
    QFont::insertSubstitution(kBuiltInFamily, kSystemFamily);
}

void checkSystemFaces()
{
    const QStringList present = QFontDatabase::styles(kSystemFamily);
    for (const Face &face : kFaces)
        if (!present.contains(QLatin1String(face.fontconfigStyle)))
            qWarning("Liberation Sans %s is not installed: texts may not fit",
                     face.fontconfigStyle);
}
} // namespace

QString programFontFamily()
{
    return builtIn() ? kBuiltInFamily : kSystemFamily;
}

QFont programFont(int pixelHeight, bool bold, bool italic)
{
    QFont f(programFontFamily());
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    // Whole-pixel advances, as the layout was measured with.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void installFontSubstitutes()
{
    if (!g_installed) {
        g_installed = true;
        if (builtIn())
            loadBuiltInFaces();
        else
            checkSystemFaces();
    }
    QFont::insertSubstitution(QStringLiteral("Arial"), programFontFamily());
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), programFontFamily());
}

int embeddedFacesLoaded()
{
    return int(g_loaded.size());
}
