// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/pictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

class KeyBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class SurfaceView;
class SwitchArea;

// The experiment screen's bench controls, named as on the form.
struct BenchControls {
    Q_DECLARE_TR_FUNCTIONS(BenchControls)

public:
    QGroupBox *GroupBox3 = nullptr;
    SurfaceView *Img_osn = nullptr;
    SwitchArea *Img_vkl = nullptr;
    QLabel *Img_str = nullptr;
    QLabel *Lbl_Rm1 = nullptr;
    QLabel *Lbl_Rm2 = nullptr;
    SurfaceView *Img_shema = nullptr;
    QPushButton *Button8 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button10 = nullptr;
    QLabel *Label8 = nullptr;
    KeyBox *keys[2][4] = {};
    // The lamp as a screen reader's review of the window reads it; it shows
    // nothing itself.
    QWidget *lampState = nullptr;

    KeyBox *keyBox(int box, int n) const { return keys[box - 1][n - 1]; }
    QPushButton *taskButton(int task) const;

    // What a screen reader hears of the needle once it stands still, `offset`
    // px right of zero; not told while it moves.
    void needleAtRest(int offset) const;
    // The ohms beside box 1 or 2, shown and heard («R1 = 10 Ом»).
    void resistanceShown(int box, int ohms) const;
    void lampFor(bool lit) const;
    // Which circuit the diagram beside the keys shows.
    void diagramFor(int task) const;
    // "вольтметр подключён к R1" and so on: where the task puts the meter.
    static QString circuitText(int task);
};

// Builds them on P3 at their places; the two views show the given surfaces.
BenchControls buildBenchControls(QWidget *P3, const QImage *osn, const QImage *shema,
                                 const PictureSet &pics);
