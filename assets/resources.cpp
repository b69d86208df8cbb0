// SPDX-License-Identifier: GPL-3.0-or-later
// The resources live in an object library that qt_add_resources attaches to
// this target; this file only gives the static library a translation unit.
namespace voltlab_assets
{
int linked = 1;
}
