#include "library/U_Library.h"

#include "db/Database.h"
#include "format/DateTime.h"
#include "format/FormatSettings.h"
#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "session/U_VELDA.h"
#include "session/WorkstationClock.h"

#include <QApplication>
#include <QSqlDatabase>

#include <cstdlib>
#include <stdexcept>

// The load sequence may run among the library's static initialisers, before the one that registers
// the host's pictures: register them first (registering twice is harmless).
// Global scope: the macro declares the registration function, which no namespace may hold.
static void registerLibraryResources()
{
    Q_INIT_RESOURCE(session_resources);
}

namespace {

// Where the library is in its life. Plain enum: it is read while the library is still loading.
enum class State { NotLoaded, Loaded, Finalised };
State g_state = State::NotLoaded;

// The clocks may differ by 3 hours either way, bounds included.
constexpr float ToleranciaRelogio = 0.125f; // in days

void ensureLoaded()
{
    if (g_state == State::NotLoaded)
        est11::loadLibrary();
    else if (g_state == State::Finalised)
        throw std::logic_error("libest11 was finalised by LibExit");
}

template <class T> void freeSingleton(T *&global)
{
    T *object = global;
    global = nullptr;
    delete object;
}

// Set by the process's exit handlers: from then on Qt's own globals may be gone, and what the library
// still holds is left for the process's end.
bool g_processEnding = false;

void endLibraryLife();

void onApplicationEnd()
{
    // The library's own QApplication is destroyed by the application object, which is already going.
    if (Application::instance() && Application::instance()->ownsQApplication())
        return;
    endLibraryLife();
}

void onProcessEnd()
{
    g_processEnding = true;
    // The one thing not left for the process's end: our Qt SQL connection, which Qt SQL would otherwise
    // close while destroying its own globals, after the driver's. The host's handle stays open.
    try {
        if (DataModule_Library)
            DataModule_Library->Database1->close();
    } catch (...) {
    }
}

// Frees what LibExit frees, then the windows the application object still owns (and the QApplication
// the library made). Runs when the library is unloaded, or earlier when the host's QApplication is
// destroyed first: a host need not call LibExit.
void endLibraryLife()
{
    qRemovePostRoutine(onApplicationEnd);
    LibExit();
    Application::destroy();
}

// Once per life of the library in the process (each load is a new one).
void watchForTheEnd()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    // Post routines run first thing in ~QApplication, while every window and Qt SQL still work.
    qAddPostRoutine(onApplicationEnd);
    // A process that exits runs its exit handlers in reverse order of registration and only then
    // unloads its libraries. Qt SQL's connection list exists before our handler is registered, so it
    // is destroyed after the handler has closed our connection and told the unload to touch nothing.
    QSqlDatabase::contains(QString());
    std::atexit(onProcessEnd);
}

template <class T> T *createOwnedWindow()
{
    auto *window = new T();
    Application::instance()->own(window);
    return window;
}

} // namespace

namespace est11 {

void loadLibrary()
{
    if (g_state == State::Loaded)
        return;
    Application::create();
    watchForTheEnd();
    registerLibraryResources();

    F_PesquisaGlobal = createOwnedWindow<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = createOwnedWindow<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = createOwnedWindow<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = createOwnedWindow<TF_PesquisaGlobal5Report>();
    F_Erro = createOwnedWindow<TF_Erro>();
    DataModule_Library = new TDataModule_Library(Application::instance());

    // The library's own settings; the host's are not touched.
    format::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    g_state = State::Loaded;
}

bool libraryLoaded()
{
    return g_state == State::Loaded;
}

} // namespace est11

void DBSync(void *, void *Handle, void *)
{
    ensureLoaded();
    Application *application = Application::instance();
    application->mainWindow();
    application->setOnException([](QObject *sender, const std::exception &e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            Messages::error(exceptionMessage(e));
    });

    db::Database *database = DataModule_Library->Database1;
    database->closeDatasets();
    database->close();
    database->adopt(Handle);
    const QString lines = LerParametrosSessao();
    database->dropHandle();
    database->setParams(lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    database->adopt(Handle);

    bool numeric = false;
    int language = database->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&numeric);
    if (!numeric)
        language = LanguageDispatcher::Portuguese;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void Ex_F_RDivergenciaRecepcaoFisicaPeso(void *, unsigned char Modal)
{
    ensureLoaded();
    ExibirFormulario(createOwnedWindow<TF_RDivergenciaRecepcaoFisicaPeso>(), Modal != 0);
}

void ExibirFormulario(QWidget *Form, bool Modal)
{
    // Day counts in double precision, as the system compares them.
    const double servidor = format::toDelphiDateTime(DataHoraServidor());
    const double local = format::toDelphiDateTime(est11::workstationClock()());
    if (!Modal) {
        Form->show();
        return;
    }
    if (servidor - ToleranciaRelogio > local || servidor + ToleranciaRelogio < local)
        Messages::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    else
        Application::execModal(Form);
    // No handler of the window is running any more: it can go at once, before the host may unload us.
    delete Form;
}

void LibExit()
{
    if (g_state != State::Loaded)
        return;
    freeSingleton(F_PesquisaGlobal);
    freeSingleton(F_PesquisaGlobal2);
    freeSingleton(F_PesquisaGlobal5);
    freeSingleton(F_PesquisaGlobal5Report);
    freeSingleton(F_Erro);
    freeSingleton(DataModule_Library);
    g_state = State::Finalised;
}

namespace {

// The load sequence runs when the library is loaded into a process that has its QApplication (the
// host dlopen()s us after creating it). Loaded any earlier (linked into a program, before main), it
// waits for the first export or an explicit est11::loadLibrary().
// It runs among the library's static initialisers, in link order: what the singletons' constructors
// reach must not rely on namespace-scope objects with dynamic initialisation (use function-local
// statics instead).
__attribute__((constructor)) void onLibraryLoad()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    try {
        est11::loadLibrary();
    } catch (const std::exception &e) {
        // Nothing may escape into the dynamic loader; the first export tries again and reports.
        qWarning("libest11: load sequence failed: %s", e.what());
    }
}

// Unloading frees the singletons when the host did not call LibExit, then what the application object
// still owns: modeless report windows, and the QApplication the library created for a host without one.
// At the process's exit it frees nothing: Qt's own globals are gone by then.
__attribute__((destructor)) void onLibraryUnload()
{
    if (!g_processEnding)
        endLibraryLife();
}

} // namespace
