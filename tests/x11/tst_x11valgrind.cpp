// SPDX-License-Identifier: GPL-3.0-or-later
// A short session of the real program under memcheck on Xvfb, driven through
// real input: no memory error and no definite leak may remain once the
// suppressions (library noise only) have had their say.
#include "xsession.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

namespace
{
// Starts the program through a valgrind wrapper, clicks and types its way through one experiment,
// and judges the XML report after the process has exited, because leaks and the closing state are
// written last. readXml streams that report into a Memcheck, with one MemError and its Frames for
// each error that counts. describe turns what is left into text for the log, using Frame::ours to
// tell the program's code from that of libraries. The run passes only if the report is complete,
// holds no error and the exit code is 0.
struct Frame {
    QString fn, obj, dir, file;
    int line = 0;
    // The program's own code is linked into the executable from app/, bench/,
    // check/, platform/ and screens/.
    bool ours() const
    {
        static const QString exe = QFileInfo(voltlabExecutable()).canonicalFilePath();
        if (!obj.isEmpty() && QFileInfo(obj).canonicalFilePath() == exe)
            return true;
        // The slash added to dir lets the folder itself match: a dir ending in /app becomes /app/
        // and counts, while one ending in /apple does not.
        for (const char *part : {"/app/", "/bench/", "/check/", "/platform/", "/screens/"})
            if ((dir + QLatin1Char('/')).startsWith(sourceDir() + QLatin1String(part)))
                return true;
        return false;
    }
};

struct MemError {
    QString kind, what;
    QList<Frame> stack;
};

struct Memcheck {
    bool finished = false; // valgrind saw the program through to its end
    QList<MemError> errors;
};

Memcheck readXml(const QString &path)
{
    Memcheck r;
    QFile f(path);
    // An unreadable report leaves finished false, so the caller fails instead of taking the empty
    // error list for a good result.
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QXmlStreamReader xml(&f);
    // Both pointers aim into lists that may move when they grow, so each is set anew right after
    // its list is appended to.
    MemError *error = nullptr;
    Frame *frame = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"error") {
                r.errors.emplaceBack();
                error = &r.errors.last();
            } else if (name == u"state") {
                // readElementText also consumes the end tag, so the end-element branch below never
                // sees the elements read this way.
                if (xml.readElementText() == QLatin1String("FINISHED"))
                    r.finished = true;
            } else if (error && name == u"kind") {
                error->kind = xml.readElementText();
            } else if (error && (name == u"what" || (name == u"text" && error->what.isEmpty()))) {
                // A leak keeps its message in a nested text element. Such text is taken only while
                // no message is held, so a later auxiliary text cannot replace the main one.
                error->what = xml.readElementText();
            } else if (error && name == u"frame" && error->stack.size() < 60) {
                // Past 60 frames nothing is appended and frame stays null, so the children of the
                // surplus frames are ignored. All stacks of one error share this list.
                error->stack.emplaceBack();
                frame = &error->stack.last();
            } else if (frame && name == u"fn") {
                frame->fn = xml.readElementText();
            } else if (frame && name == u"obj") {
                frame->obj = xml.readElementText();
            } else if (frame && name == u"dir") {
                frame->dir = xml.readElementText();
            } else if (frame && name == u"file") {
                frame->file = xml.readElementText();
            } else if (frame && name == u"line") {
                frame->line = xml.readElementText().toInt();
            }
        } else if (xml.isEndElement()) {
            if (name == u"frame") {
                frame = nullptr;
            } else if (name == u"error") {
                // Only definite leaks count, as with --errors-for-leak-kinds=definite.
                if (error->kind.startsWith(QLatin1String("Leak_")) &&
                    error->kind != QLatin1String("Leak_DefinitelyLost"))
                    r.errors.removeLast();
                // The entry may just have been removed from the list, so the pointer must not
                // outlive this point.
                error = nullptr;
            } else if (name == u"stack" && error)
                frame = nullptr;
        }
    }
    return r;
}

// Each error with its stack; our frames are marked, library noise has none.
QString describe(const QList<MemError> &errors)
{
    QString s;
    for (const MemError &e : errors) {
        bool ours = false;
        QString frames;
        for (const Frame &f : e.stack) {
            ours = ours || f.ours();
            // Only 16 frames are printed, but the loop goes on, so that a frame of ours deeper
            // down still sets the flag.
            if (&f - e.stack.data() >= 16)
                continue;
            frames += QStringLiteral("    %1 %2 %3\n")
                          .arg(f.ours() ? QStringLiteral("*") : QStringLiteral(" "),
                               f.fn.isEmpty() ? QStringLiteral("???") : f.fn,
                               f.file.isEmpty()
                                   ? f.obj
                                   : QStringLiteral("%1/%2:%3").arg(f.dir, f.file).arg(f.line));
        }
        // One arg call fills in all the strings together, so a percent sequence inside a message
        // is not taken for a placeholder.
        s +=
            QStringLiteral("%1: %2%3\n%4")
                .arg(e.kind, e.what,
                     ours
                         ? QString()
                         : QStringLiteral(" (library only: a suppression belongs in voltlab.supp)"),
                     frames);
    }
    return s;
}
} // namespace

class TestX11Valgrind : public QObject
{
    Q_OBJECT
private slots:
    void sessionHasNoMemoryErrors();
};

void TestX11Valgrind::sessionHasNoMemoryErrors()
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        QSKIP("valgrind is not installed (package valgrind)");
    const QString suppressions = QStringLiteral(VOLTLAB_X11_TEST_DIR "/voltlab.supp");
    QVERIFY(QFile::exists(suppressions));
    START_X_SESSION(TestXServer::Kind::Xvfb);

    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("memcheck.xml"));
    VoltlabProcess app(env);
    // Destroyed before app, so a failed test is photographed while the program still runs; app
    // then kills it before dir is removed.
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open(
        {valgrind, QStringLiteral("--tool=memcheck"), QStringLiteral("--error-exitcode=99"),
         QStringLiteral("--errors-for-leak-kinds=definite"), QStringLiteral("--leak-check=full"),
         QStringLiteral("--show-leak-kinds=definite"), QStringLiteral("--num-callers=40"),
         QStringLiteral("--child-silent-after-fork=yes"),
         QStringLiteral("--suppressions=") + suppressions, QStringLiteral("--xml=yes"),
         QStringLiteral("--xml-file=") + xml},
        {}, 240000));

    // Each step waits for what it shows, so every handler runs under memcheck.
    const int slow = 60000;
    QVERIFY(app.click(form::kExperimentButton));
    // The needle's shape is learnt here, at rest; every later needle check compares against it.
    const NeedleShape rest = waitForRestingNeedle(probe, app.at(form::kNeedleBand), slow);
    QVERIFY(rest.valid());
    auto needleAt = [&](int left) {
        return waitForNeedleAt(probe, rest, app.at(form::kNeedleBand), left, slow);
    };

    QVERIFY(app.click(form::keyBox(1, 4))); // R1 = 5
    QVERIFY(app.click(form::kSwitch));
    QCOMPARE(needleAt(form::kNeedleBase + 67), form::kNeedleBase + 67);
    // The typed keys go to whatever has the focus, so the field is clicked first.
    QVERIFY(app.click(form::kEdPok));
    QVERIFY(typeText(env, QStringLiteral("3,35")));
    QVERIFY(app.click(form::kCheckButton));
    QTRY_VERIFY_WITH_TIMEOUT(
        countColour(probe.grab(app.at(form::kVerdict)), QColor(255, 0, 0), 40) > 30, slow);
    QVERIFY(app.click(form::kSwitch));
    QCOMPARE(needleAt(form::kNeedleBase), form::kNeedleBase);
    QVERIFY(app.click(form::taskButton(3)));
    QVERIFY(app.click(form::kTitleButton));
    // A negative result means that the needle's shape fits nowhere in the band.
    QTRY_VERIFY_WITH_TIMEOUT(needleLeft(rest, probe.grab(app.at(form::kNeedleBand))) < 0, slow);

    QVERIFY(app.click(form::kCloseButton));
    // The leak search runs while the process is ending, hence the five minutes.
    QVERIFY2(app.waitForExit(300000), "did not end under valgrind");
    QVERIFY(app.exitedNormally());

    const Memcheck result = readXml(xml);
    QVERIFY2(result.finished, qPrintable(app.output()));
    // Printed before the check below, because a failing QVERIFY2 returns from the function.
    if (!result.errors.isEmpty())
        qWarning().noquote() << describe(result.errors);
    QVERIFY2(
        result.errors.isEmpty(),
        qPrintable(QStringLiteral("%1 memcheck error(s), listed above").arg(result.errors.size())));
    QCOMPARE(app.exitCode(), 0); // 99 would be memcheck's verdict
}

// Runs on a QCoreApplication, so the test process needs no display of its own to start.
QTEST_GUILESS_MAIN(TestX11Valgrind)
#include "tst_x11valgrind.moc"
