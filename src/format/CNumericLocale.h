#pragma once

#include "est11format_export.h"

#include <locale.h>

namespace format {

/// While it lives, the C library on this thread writes and reads numbers the C way (a decimal point),
/// whatever locale the process runs under; everything else of the thread's locale is kept. For C
/// code that writes files with printf (libxlsxwriter): Qt's QApplication applies the session's
/// locale (LANG=pt_BR.UTF-8 gives a decimal comma), and the library does not own the host process,
/// so the process-wide locale is left alone. Qt and QLocale are not affected either way.
class EST11FORMAT_EXPORT CNumericLocale
{
public:
    /// Throws std::bad_alloc when the C library cannot make the locale.
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous;
};

} // namespace format
