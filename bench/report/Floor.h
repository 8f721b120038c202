#pragma once

#include <QString>

/// Draws report `detail` (else the listing) of `receipt` from `database` to `file` as a plain Qt program
/// would, and prints "wall-seconds cpu-seconds peak-kB".
int runFloor(bool detail, int receipt, const QString &database, const QString &file);
