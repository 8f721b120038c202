#pragma once

#include <QString>
#include <QStringList>

namespace db {

/// What a statement's text holds for binding: the ":NAME" parameters outside string literals, comments
/// and quoted identifiers, and the text to prepare.
struct SqlScan
{
    /// Parameter names in order of first occurrence, as first written, without the colon; one per name
    /// regardless of case.
    QStringList names;
    /// The text with every placeholder in upper case (names are case-insensitive, Qt's binding is not) and
    /// the characters that Qt's own placeholder scanner takes for quotes or placeholders blanked inside
    /// comments, so that Qt sees exactly the parameters found here.
    QString preparedText;
};

SqlScan scanSql(const QString &text);

} // namespace db
