// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QByteArray;

// libwayland writes its own log straight to standard error (that
// XDG_RUNTIME_DIR is not set, say), past the capture of Qt's messages. Where
// Qt may start on Wayland (`platform` as the command line asks for it), it
// goes through Qt's messages instead, under the category "wayland": held
// while Qt starts, the reason a failed start gives.
void routeWaylandLog(const QByteArray &platform);
