#pragma once

#include "engine/DisplayList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace engine {

/// Text measured once, in millimetres, on reference metrics (1200 dpi, no hinting, no kerning): the
/// layout every device then draws. Fonts are registered once and used by id, so measuring a text is
/// a sum of cached advances.
class TextMetrics
{
public:
    struct FontMm
    {
        double ascent = 0;
        double descent = 0;
        double height = 0; // ascent + descent: the line pitch of memos
    };

    static TextMetrics &instance();

    int fontId(const FontSpec &fontSpec);
    const FontSpec &font(int id) const;
    const FontMm &metrics(int id) const;
    double width(int id, const QString &text);

    struct Line
    {
        QString text;
        bool endsParagraph = false; // last line before a line break or the end: never justified
    };

    /// Breaks `text` into lines no wider than `mmWidth` at blanks; line breaks in the text start new
    /// lines and empty lines are kept; a word wider than the line is broken between characters (a
    /// character wider than the line gets a line of its own). Runs of blanks are kept, except where
    /// a line breaks and at the end of a paragraph.
    std::vector<Line> wrap(int id, const QString &text, double mmWidth);

    ~TextMetrics();

private:
    TextMetrics();
    struct Font;
    std::vector<std::unique_ptr<Font>> m_fonts;
};

} // namespace engine
