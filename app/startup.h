#pragma once

#include <QString>

// Why the program cannot open a window here, or empty when it can. Checked
// before Qt starts, which would otherwise abort with a core dump.
QString missingDisplayReason();
