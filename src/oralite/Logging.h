#pragma once

#include <QLoggingCategory>

// "est11.oralite": statements as translated, connections opened; never a password nor SET ROLE text.
Q_DECLARE_LOGGING_CATEGORY(lcOralite)
