/*
 * Parses a sectioned key=value text into one hash per language and answers QTranslator lookups
 * from the selected language's hash, keyed "context.sourceText". loadFromFile reads the file as
 * UTF-8 and hands the text to loadFromText, which replaces everything loaded before. translate
 * returns an empty string while inactive or when no entry matches, which lets the application ask
 * its other translators.
 */
#include "framework/Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include <stdexcept>

namespace {

// Only a backslash followed by "n" or by another backslash is an escape; any other backslash, and
// one at the very end, is copied as written. Example: the four characters a, backslash, n, b give
// "a", a line break, "b".
QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

std::runtime_error unreadable(const QString &path, const QString &why)
{
    return std::runtime_error(
        QCoreApplication::translate("Localizer", "Não foi possível ler o arquivo de tradução %1: %2")
            .arg(path, why)
            .toStdString());
}

} // namespace

Localizer::Localizer(QObject *parent) : QTranslator(parent) {}

void Localizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw unreadable(path, file.errorString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QString text = in.readAll();
    // The stream's status is checked too, since readAll() itself reports no failure.
    if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        throw unreadable(path, file.errorString());
    loadFromText(text);
}

void Localizer::loadFromText(const QString &text)
{
    m_languages.clear();
    m_texts.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each section appends a name and an empty hash together, so index i of m_languages
            // always matches index i of m_texts.
            m_languages.append(line.mid(1, line.size() - 2).trimmed());
            m_texts.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines with no "=" and lines that begin with one (an empty key);
        // entries before the first section find no hash and are skipped.
        if (m_texts.isEmpty() || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The key needs a "." after at least one character: "TDateEdit.Hoje" is kept, ".Hoje" and
        // "Hoje" are dropped.
        if (key.indexOf(QLatin1Char('.')) <= 0)
            continue;
        // A key repeated in one section keeps the last value.
        m_texts.last().insert(key, unescape(line.mid(equals + 1).trimmed()));
    }
    // The index kept from before is clamped again to the new number of languages.
    setLanguageIndex(m_index);
}

void Localizer::setLanguageIndex(int index)
{
    // With no languages the upper bound is 0; with two languages, 5 becomes 1 and -1 becomes 0.
    m_index = qBound(0, index, qMax(0, int(m_languages.size()) - 1));
}

QString Localizer::translate(const char *context, const char *sourceText, const char *, int) const
{
    // m_index >= size also covers a text with no sections.
    if (!m_active || m_index >= m_texts.size() || !context || !sourceText)
        return {};
    const QString key = QString::fromUtf8(context) + QLatin1Char('.') + QString::fromUtf8(sourceText);
    return m_texts.at(m_index).value(key);
}

bool Localizer::isEmpty() const
{
    // True only when no section was read, whatever the active flag says.
    return m_texts.isEmpty();
}
