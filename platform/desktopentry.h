// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a launcher needs from a freedesktop.org desktop entry file.
struct DesktopEntry {
    bool valid = false; // has a [Desktop Entry] group of Type=Application
    bool hidden = false;
    QStringList categories;
    QString tryExec;
    QString exec;

    static DesktopEntry read(const QString &path);
};

// The Exec= value as program and arguments, unquoted and unescaped as the
// desktop entry format says, its field codes (%f, %U, %i, …) dropped and %%
// made %. Nothing when the value is malformed or names no program.
std::optional<QStringList> splitExec(const QString &exec);
