// Saves pictures of the print form base and of the preview window showing a multi-page report with
// its outline (not run by ctest). Usage: framework_gallery <folder>

#include "PreviewTestSupport.h"

#include "engine/ReportDocument.h"
#include "engine/Viewer.h"
#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/LanguageDispatcher.h"
#include "framework/U_Preview.h"
#include "format/FormatSettings.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    Application::create();
    // Kept for the whole run, so the form can be switched to Spanish and back below.
    LanguageDispatcher dispatcher;
    // Numbers as a Brazilian workstation writes them.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    format::FormatSettings::current() = format::FormatSettings::fromLocale(brazil);

    // Saves a picture of the window under the folder; a file that cannot be written ends the
    // program through qFatal, and each written path is printed.
    auto save = [&folder](QWidget *window, const QString &name) {
        const QString file = QDir(folder).filePath(name);
        if (!window->grab().save(file))
            qFatal("cannot write %s", qPrintable(file));
        qInfo("%s", qPrintable(file));
    };

    {
        TF_Print_Form5 form;
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        save(&form, QStringLiteral("print_form5.png"));
        dispatcher.setActiveLanguage(LanguageDispatcher::Spanish);
        // The short wait runs pending events, so the language change reaches the form before the
        // second picture.
        QTest::qWait(50);
        save(&form, QStringLiteral("print_form5_es.png"));
        dispatcher.setActiveLanguage(LanguageDispatcher::Portuguese);
    }

    previewtest::GroupedReport source(400);
    TF_Preview preview;
    // Execute runs until the preview closes, so the picture is taken from a zero-delay timer that
    // fires inside its loop; closing the window at the end lets Execute return.
    QTimer::singleShot(0, &preview, [&] {
        (void)QTest::qWaitForWindowActive(&preview);
        // The 400 rows fill several pages at about 50 a page, so moving to page 2 pictures a page
        // that is not the first.
        preview.ppViewer1->gotoPage(2);
        QTest::qWait(100);
        save(&preview, QStringLiteral("preview.png"));
        preview.close();
    });
    preview.Execute(source.report);
    Application::destroy();
    return 0;
}
