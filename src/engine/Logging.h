#pragma once

#include <QLoggingCategory>

namespace engine {
// "est11.engine": pagination and device timings (off by default).
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
} // namespace engine
