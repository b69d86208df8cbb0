// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AnswerField;
class QAccessibleInterface;

// An answer field as a screen reader sees it: an editable text of one run.
// Qt 6.4's own line edit gives every offset an empty run of attributes, and
// Orca 43, which walks the runs to say a text, says it one character short
// («1» for 10, «0,2» for 0,25).
QAccessibleInterface *fieldAccessible(AnswerField *field);
