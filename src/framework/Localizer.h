#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

/// The localizer of the library's own controls: replaces their built-in texts (the date edit's, the
/// grid's) with those of a translation file the deployment puts beside the host's executable.
///
/// File format ("traducaodevexpress.ini", UTF-8):
///
///     ; a comment (also "#")
///     [Português]                 <- each section is a language; languages count from 0 in file order
///     TDateEdit.Hoje=Hoje          <- <class of the control>.<built-in text>=<text to show>
///     [Español]
///     TDateEdit.Hoje=Hoy
///     TDateEdit.Limpar=Borrar
///
/// The class name ends at the first "."; the built-in text runs to the first "=" (it cannot hold one);
/// blanks around the key and value are dropped; "\n" in a value is a line break and "\\" a backslash.
/// Lines before the first section are ignored. The controls ask for their texts with tr(), so a text
/// the file does not define keeps the catalogue's or the built-in one.
class Localizer : public QTranslator
{
    Q_OBJECT

public:
    explicit Localizer(QObject *parent = nullptr);

    /// Reads a translation file; throws std::runtime_error when it cannot be read.
    void loadFromFile(const QString &path);
    /// Parses the text of a translation file.
    void loadFromText(const QString &text);

    QStringList languages() const { return m_languages; }
    /// Selects a language by its index in the file, counting from 0; clamped to the languages present.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts; // per language: "class.text" -> translation
    int m_index = 0;
    bool m_active = false;
};
