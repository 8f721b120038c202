// A host without a QApplication: the library creates its own at the first export.

#include "framework/Application.h"
#include "library/U_Library.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"

#include <QApplication>

#include <cstdio>

int main()
{
    int failures = 0;
    auto check = [&failures](bool condition, const char *what) {
        std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
        failures += condition ? 0 : 1;
    };

    // Linked into a program before main, the library waited for a QApplication.
    check(!est11::libraryLoaded(), "nothing created before an application object exists");
    check(QCoreApplication::instance() == nullptr, "no application object yet");

    LibExit(); // harmless before anything was created
    est11::loadLibrary();
    check(est11::libraryLoaded() && F_Erro && DataModule_Library, "singletons created");
    check(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr,
          "the library made a QApplication");
    check(Application::instance() && Application::instance()->ownsQApplication(), "and owns it");

    LibExit();
    check(!F_Erro && !DataModule_Library, "LibExit freed the singletons");
    Application::destroy();
    check(QCoreApplication::instance() == nullptr, "its QApplication goes with the application object");
    return failures;
}
