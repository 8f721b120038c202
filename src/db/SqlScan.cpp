/*
 * Makes one pass over a statement, copying it into preparedText and collecting its ":NAME"
 * parameters. Quoted runs are copied unchanged, comments are copied with quote and placeholder
 * characters blanked, and each placeholder is written in upper case while its first spelling is
 * recorded. The result is that Qt's own placeholder scanner finds exactly the names collected
 * here.
 */
#include "db/SqlScan.h"

namespace db {

namespace {

// The characters Qt's scanner (QSqlResult) accepts in a placeholder name.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Inside a comment these would start a quoted run or a placeholder for Qt's scanner.
bool confusesQtScanner(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\'' || u == '"' || u == '`' || u == '[' || u == ':' || u == '?';
}

} // namespace

SqlScan scanSql(const QString &text)
{
    SqlScan scan;
    QString &out = scan.preparedText;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto copyComment = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            out += confusesQtScanner(text.at(k)) ? QChar(u' ') : text.at(k);
    };
    while (i < n) {
        const QChar c = text.at(i);
        // A quote with no closing match runs to the end of the text, so the rest is copied as it
        // is and nothing after it is taken for a parameter.
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            // The line comment ends just before the newline, which is then copied by the ordinary
            // branch.
            qsizetype j = text.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            copyComment(i, j);
            i = j;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            copyComment(i, j);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameChar(text.at(i + 1)) &&
                   (i == 0 || text.at(i - 1) != u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            bool known = false;
            for (const QString &seen : std::as_const(scan.names)) {
                // Names are compared without case, so ":Id" followed by ":ID" records only "Id".
                if (seen.compare(name, Qt::CaseInsensitive) == 0) {
                    known = true;
                    break;
                }
            }
            if (!known)
                scan.names.append(name);
            // Every occurrence is upper-cased, so all spellings of a name become one placeholder
            // for Qt's case-sensitive binding.
            out += QLatin1Char(':') + name.toUpper();
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return scan;
}

} // namespace db
