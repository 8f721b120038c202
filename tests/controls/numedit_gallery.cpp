// Saves PNGs of TNumEdit in the three alignments, with and without thousands separators, focused
// and unfocused, plus a disabled one, into the folder given as the first argument
// (default /tmp/numedit-gallery). Run with QT_QPA_PLATFORM=offscreen on a machine without display.
#include "controls/NumEdit.h"
#include "format/FormatSettings.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTest>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The default locale and FormatSettings are both set to Brazilian Portuguese first, so every
    // control below shows a comma for decimals and a full stop for grouping, whatever the host
    // locale is.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    format::FormatSettings::current() =
        format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/numedit-gallery");
    // mkpath also creates any missing parent folders.
    QDir().mkpath(folder);
    QTextStream out(stdout);

    const struct
    {
        const char *name;
        Qt::AlignmentFlag flag;
    } alignments[] = {{"left", Qt::AlignLeft}, {"right", Qt::AlignRight}, {"centre", Qt::AlignHCenter}};

    QList<QPair<QString, QImage>> shots;
    // Each grab is written to disk and also kept in `shots`, in order, for the contact sheet built
    // at the end. Its path is printed so a caller can collect the files.
    auto save = [&](QWidget &w, const QString &name) {
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        const QImage image = w.grab().toImage();
        image.save(path);
        shots.append({name, image});
        out << path << Qt::endl;
    };

    // Three alignments times two separator settings times two focus states gives 12 shots. Each
    // shot gets a fresh window, so no focus or selection state carries over from one shot to the
    // next.
    for (const auto &a : alignments) {
        for (const bool separators : {true, false}) {
            for (const bool focused : {false, true}) {
                QWidget window;
                window.resize(250, 40);
                TNumEdit edit(&window);
                edit.setGeometry(10, 8, 180, 24);
                QLineEdit other(&window); // takes the focus for the unfocused shots
                other.setGeometry(200, 8, 40, 24);
                edit.setAlignment(a.flag);
                edit.setShowSeparator(separators);
                edit.setValue(-1234567.891);
                window.show();
                window.activateWindow();
                // Focus only takes effect in an active window. If activation times out, the
                // program exits with 1 and saves no further images.
                if (!QTest::qWaitForWindowActive(&window))
                    return 1;
                if (focused) {
                    edit.setFocus(Qt::OtherFocusReason);
                    edit.end(false); // the typed text, caret at the end
                } else {
                    other.setFocus(Qt::OtherFocusReason);
                }
                // A short wait lets pending focus and paint events run before the grab.
                QTest::qWait(20);
                save(window, QStringLiteral("%1-%2-%3")
                                 .arg(QLatin1String(a.name),
                                      separators ? QStringLiteral("grouped") : QStringLiteral("plain"),
                                      focused ? QStringLiteral("focused") : QStringLiteral("unfocused")));
            }
        }
    }
    // The disabled shot keeps the control's default alignment and separator setting, which its
    // name records as right and grouped. It skips the activation wait because nothing here needs
    // the focus.
    QWidget window;
    window.resize(200, 40);
    TNumEdit edit(&window);
    edit.setGeometry(10, 8, 180, 24);
    edit.setValue(1234.5);
    edit.setEnabled(false);
    window.show();
    save(window, QStringLiteral("right-grouped-disabled"));

    // Everything on one sheet, labelled, for a quick look.
    const int rowPx = 44;
    // Each of the 13 shots gets one 44-pixel row. The label sits in the left 250 pixels and the
    // grab starts at x=255, 2 pixels below the row top.
    QImage sheet(510, rowPx * int(shots.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < shots.size(); ++i) {
        p.drawText(QRect(4, i * rowPx, 250, rowPx), Qt::AlignVCenter, shots.at(i).first);
        p.drawImage(QPoint(255, i * rowPx + 2), shots.at(i).second);
    }
    // The painter is ended before saving so that all drawing is in the image.
    p.end();
    const QString sheetPath = folder + QStringLiteral("/all.png");
    sheet.save(sheetPath);
    out << sheetPath << Qt::endl;
    return 0;
}
