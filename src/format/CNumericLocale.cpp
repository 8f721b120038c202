/*
 * Installs, for the object's lifetime, a copy of the thread's locale whose numeric part is C. The
 * destructor restores the previous thread locale before freeing the copy, so the thread never runs
 * on a freed locale.
 */
#include "format/CNumericLocale.h"

#include <new>

namespace format {

namespace {

locale_t cNumericCopyOfCurrent()
{
    const locale_t current = duplocale(uselocale(locale_t(0)));
    if (!current)
        throw std::bad_alloc();
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", current);
    if (!numeric) {
        freelocale(current);
        throw std::bad_alloc();
    }
    return numeric; // newlocale took over `current`
}

} // namespace

CNumericLocale::CNumericLocale() : m_locale(cNumericCopyOfCurrent()), m_previous(uselocale(m_locale)) {}

CNumericLocale::~CNumericLocale()
{
    uselocale(m_previous);
    freelocale(m_locale);
}

} // namespace format
