// SPDX-License-Identifier: GPL-3.0-or-later
// The font configuration read ahead is the one FcInit makes, in everything a
// font is chosen and drawn by; where FcInit would fall back on one of its own,
// FcInit is left to.
#include "fonts/fontpreload.h"

#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include <utility>

namespace
{
// Takes the list over and frees it, so a caller may pass a fontconfig call's result straight in.
// The strings belong to the list and are copied before it goes. A null list gives an empty result.
QStringList strings(FcStrList *list)
{
    QStringList out;
    if (!list)
        return out;
    while (FcChar8 *s = FcStrListNext(list))
        out << QString::fromUtf8(reinterpret_cast<const char *>(s));
    FcStrListDone(list);
    return out;
}

// Counts the configuration files that have a description entry in `config`.
int fileInfos(FcConfig *config)
{
    FcConfigFileInfoIter iter;
    FcConfigFileInfoIterInit(config, &iter);
    int n = 0;
    // The iterator starts on the first entry, so it is read before it is moved on. With no entries
    // the read fails and the count stays 0.
    do {
        FcChar8 *name = nullptr, *description = nullptr;
        FcBool enabled = FcFalse;
        if (FcConfigFileInfoIterGet(config, &iter, &name, &description, &enabled)) {
            ++n;
            // Both strings are allocated for the caller on each successful read.
            FcStrFree(name);
            FcStrFree(description);
        }
    } while (FcConfigFileInfoIterNext(config, &iter));
    return n;
}

// The face a pattern ends at and how it is to be drawn.
QString matched(FcConfig *config, const char *pattern)
{
    // Fontconfig needs this order: the configuration's rules first, then the defaults for what is
    // still unset, then the match. The rules of `config` thus show in the result.
    FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern));
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern *m = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    if (!m)
        return QStringLiteral("no match");
    static const char *const kObjects[] = {
        FC_FILE,       FC_INDEX,    FC_FAMILY, FC_STYLE,      FC_ANTIALIAS,       FC_HINTING,
        FC_HINT_STYLE, FC_AUTOHINT, FC_RGBA,   FC_LCD_FILTER, FC_EMBEDDED_BITMAP, FC_EMBOLDEN};
    FcObjectSet *set = FcObjectSetCreate();
    for (const char *o : kObjects)
        FcObjectSetAdd(set, o);
    // Keeps only the properties listed above, so that a difference in any other one does not fail
    // the comparison.
    FcPattern *shown = FcPatternFilter(m, set);
    FcChar8 *text = FcNameUnparse(shown);
    const QString out = QString::fromUtf8(reinterpret_cast<const char *>(text));
    FcStrFree(text);
    FcPatternDestroy(shown);
    FcObjectSetDestroy(set);
    FcPatternDestroy(m);
    return out;
}

const char *const kPatterns[] = {
    "Voltlab Sans:pixelsize=11", "Liberation Sans:pixelsize=21:bold",
    "Arial:pixelsize=16:italic", "MS Sans Serif:pixelsize=11",
    "sans-serif:lang=ru",        "serif",
    "monospace:pixelsize=13",    "Times New Roman:bold:italic",
};
} // namespace

class TestFontPreload : public QObject
{
    Q_OBJECT
private slots:
    void sameAsFcInitLessTheTemplates();
    void madeCurrent();
    void fallbacksLeftToFcInit_data();
    void fallbacksLeftToFcInit();
};

void TestFontPreload::sameAsFcInitLessTheTemplates()
{
    // Loaded first and apart from the reference; neither of the two is made current here.
    const FontConfiguration ours = loadFontConfiguration();
    QVERIFY(ours);
    const FontConfiguration theirs(FcInitLoadConfigAndFonts());
    QVERIFY(theirs);

    QCOMPARE(strings(FcConfigGetConfigFiles(ours.get())),
             strings(FcConfigGetConfigFiles(theirs.get())));
    QCOMPARE(strings(FcConfigGetFontDirs(ours.get())), strings(FcConfigGetFontDirs(theirs.get())));
    QCOMPARE(strings(FcConfigGetCacheDirs(ours.get())),
             strings(FcConfigGetCacheDirs(theirs.get())));
    // The font sets belong to their configurations and are not freed here.
    const FcFontSet *ourFonts = FcConfigGetFonts(ours.get(), FcSetSystem);
    const FcFontSet *theirFonts = FcConfigGetFonts(theirs.get(), FcSetSystem);
    QVERIFY(ourFonts && theirFonts);
    QCOMPARE(ourFonts->nfont, theirFonts->nfont);
    // Equal counts do not prove equal fonts, so the result of matching is compared for each
    // pattern as well.
    for (const char *pattern : kPatterns)
        QCOMPARE(matched(ours.get(), pattern), matched(theirs.get(), pattern));

    // What is left out: only the templates' descriptions.
    QVERIFY2(fileInfos(ours.get()) < fileInfos(theirs.get()),
             qPrintable(QStringLiteral("%1 files described, FcInit %2")
                            .arg(fileInfos(ours.get()))
                            .arg(fileInfos(theirs.get()))));
}

void TestFontPreload::madeCurrent()
{
    FontConfiguration ours = loadFontConfiguration();
    QVERIFY(ours);
    // Kept because `ours` is empty once it is moved from.
    FcConfig *const made = ours.get();
    useFontConfiguration(std::move(ours));
    // Fontconfig would load a configuration by itself here if none were set; the same pointer
    // shows that the one handed over is in use.
    FcConfig *current = FcConfigGetCurrent();
    QCOMPARE(current, made);
    const FontConfiguration reference(FcInitLoadConfigAndFonts());
    QCOMPARE(strings(FcConfigGetConfigFiles(current)),
             strings(FcConfigGetConfigFiles(reference.get())));
    QCOMPARE(matched(current, kPatterns[0]), matched(reference.get(), kPatterns[0]));
}

void TestFontPreload::fallbacksLeftToFcInit_data()
{
    QTest::addColumn<QByteArray>("conf");
    // An empty text means that no file is written, so the variable names a path that does not
    // exist.
    QTest::newRow("no such file") << QByteArray();
    // Read, but with nowhere to keep caches: FcInit adds its own.
    QTest::newRow("no cache directory")
        << QByteArray("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir>"
                      "</fontconfig>\n");
}

void TestFontPreload::fallbacksLeftToFcInit()
{
    QFETCH(QByteArray, conf);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    if (!conf.isEmpty()) {
        // The file object ends with this block, which flushes and closes it before the
        // configuration is read.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conf);
    }
    // Put back right after the load and before the last check: a failed QVERIFY returns at once
    // and would leave the variable pointing into the temporary directory. An empty value is
    // treated as unset.
    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", path.toLocal8Bit());
    const FontConfiguration ours = loadFontConfiguration();
    if (before.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", before);
    // Null tells the caller to leave the work to FcInit.
    QVERIFY(!ours);
}

// Only a QCoreApplication is made, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFontPreload)
#include "tst_fontpreload.moc"
