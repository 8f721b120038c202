/*
 * Declares lcDb, the category under which Query logs its openings.
 */
#pragma once

#include <QLoggingCategory>

namespace db {
Q_DECLARE_LOGGING_CATEGORY(lcDb)
}
