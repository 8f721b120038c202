// Saves PNGs of TNumEdit in the three alignments, with and without thousands separators, focused
// and unfocused, plus a disabled one, into the folder given as the first argument
// (default /tmp/numedit-gallery). Run with QT_QPA_PLATFORM=offscreen on a machine without display.
#include "controls/NumEdit.h"
#include "format/FormatSettings.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTest>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    format::FormatSettings::current() =
        format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/numedit-gallery");
    QDir().mkpath(folder);
    QTextStream out(stdout);

    const struct
    {
        const char *name;
        Qt::AlignmentFlag flag;
    } alignments[] = {{"left", Qt::AlignLeft}, {"right", Qt::AlignRight}, {"centre", Qt::AlignHCenter}};

    auto save = [&](QWidget &w, const QString &name) {
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        w.grab().save(path);
        out << path << Qt::endl;
    };

    for (const auto &a : alignments) {
        for (const bool separators : {true, false}) {
            for (const bool focused : {false, true}) {
                QWidget window;
                window.resize(200, 40);
                TNumEdit edit(&window);
                edit.setGeometry(10, 8, 180, 24);
                edit.setAlignment(a.flag);
                edit.setShowSeparator(separators);
                edit.setValue(-1234567.891);
                window.show();
                window.activateWindow();
                if (!QTest::qWaitForWindowActive(&window))
                    return 1;
                if (focused)
                    edit.setFocus(Qt::OtherFocusReason);
                QTest::qWait(20);
                save(window, QStringLiteral("%1-%2-%3")
                                 .arg(QLatin1String(a.name),
                                      separators ? QStringLiteral("grouped") : QStringLiteral("plain"),
                                      focused ? QStringLiteral("focused") : QStringLiteral("unfocused")));
            }
        }
    }
    QWidget window;
    window.resize(200, 40);
    TNumEdit edit(&window);
    edit.setGeometry(10, 8, 180, 24);
    edit.setValue(1234.5);
    edit.setEnabled(false);
    window.show();
    save(window, QStringLiteral("right-grouped-disabled"));
    return 0;
}
