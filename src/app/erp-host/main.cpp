// erp-host, the demo ERP host: opens the ERP database (creating the demo database on first run),
// writes the connection hand-over rows, loads libest11.so, calls DBSync, opens the EST11 report and
// calls LibExit before unloading the library, in the order the library expects.

#include "HostOptions.h"
#include "RuntimeDir.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "files/PrivateFiles.h"
#include "oralite/Driver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

namespace {

using DBSyncFunction = void (*)(void *, void *, void *);
using ReportFunction = void (*)(void *, unsigned char);
using LibExitFunction = void (*)();
using PdfFunction = int (*)(const char *, int, double, double, const char *, const char *, double, char *, int);

void printError(const QString &text)
{
    std::fprintf(stderr, "erp-host: %s\n", qPrintable(text));
}

QString errorText(const std::exception &e)
{
    if (auto *database = dynamic_cast<const db::DatabaseError *>(&e))
        return database->message();
    return QString::fromUtf8(e.what());
}

// The host's own session set-up, then its hand-over rows, read and deleted by DBSync. The password is
// not handed over: the library works on the host's connection and never needs to log on again.
void prepareSession(db::Handle handle, const HostOptions &options)
{
    db::Database host(QStringLiteral("ERP_HOST"));
    host.adopt(handle);
    db::Query query(nullptr, QStringLiteral("ERP_HOST"));
    // The ERP's tables and routines are the role's: the ERP enables it on its connection first
    // (EST11_ROLE_PASSWORD).
    query.setSql(erp::setRoleStatement());
    query.execSQL();
    query.setSql(QStringLiteral("BEGIN VELDA.SET_NLS_PARAMETERS; END;"));
    query.execSQL();
    query.setSql(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(options.company);
    query.execSQL();

    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("SERVER NAME"), options.databasePath},
        {QStringLiteral("USER NAME"), options.user},
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
    };
    query.setSql(QStringLiteral("insert into VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) "
                                "values (:name, :value, :position)"));
    int position = 0;
    for (const auto &[name, value] : rows) {
        query.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
        query.paramByName(QStringLiteral("value")).setAsString(value);
        query.paramByName(QStringLiteral("position")).setAsInteger(++position);
        query.execSQL();
    }
    host.dropHandle();
}

bool anyWindowVisible()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

// EST11_AUTOCLOSE_MS, for the end-to-end tests only: every so many milliseconds, report and close the
// windows that are open (the report window, a message box), so a headless run ends by itself.
void startAutoClose(QApplication &app)
{
    bool ok = false;
    const int interval = qEnvironmentVariableIntValue("EST11_AUTOCLOSE_MS", &ok);
    if (!ok || interval <= 0)
        return;
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [] {
        // Not while a window is still being shown (its show handler may run the event loop): a dialog
        // hidden before its exec() loop starts would wait for ever.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            std::printf("erp-host: window opened: %s\n", qPrintable(widget->windowTitle()));
            std::fflush(stdout);
            widget->close();
        }
    });
    timer->start(interval);
}

// The batch mode: the report window's PDF run, through the library's export.
int runBatch(void *library, const HostOptions &options)
{
    auto pdf = reinterpret_cast<PdfFunction>(dlsym(library, "Ex_PDF_RDivergenciaRecepcaoFisicaPeso"));
    if (!pdf) {
        printError(QStringLiteral("libest11.so lacks its PDF export"));
        return 1;
    }
    const QString target = QFileInfo(options.pdfFile).absoluteFilePath();
    char message[1024] = {};
    const int failed = pdf(QFile::encodeName(target).constData(), options.detail ? 1 : 0, options.company,
                           options.receipt, options.from.toUtf8().constData(), options.to.toUtf8().constData(),
                           options.adjustKg, message, int(sizeof message));
    if (failed) {
        printError(QString::fromUtf8(message));
        return 1;
    }
    std::printf("erp-host: wrote %s\n", qPrintable(target));
    std::fflush(stdout);
    return 0;
}

// One life of the library in this process: load, DBSync, the report, LibExit, unload.
int runLibrary(db::Handle handle, const HostOptions &options)
{
    const QString libraryPath =
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("libest11.so"));
    void *library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        printError(QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto report = reinterpret_cast<ReportFunction>(dlsym(library, "Ex_F_RDivergenciaRecepcaoFisicaPeso"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    if (!dbSync || !report || !libExit) {
        printError(QStringLiteral("libest11.so lacks its exports"));
        dlclose(library);
        return 1;
    }

    int status = 0;
    try {
        dbSync(nullptr, handle, nullptr);
        if (options.batch()) {
            status = runBatch(library, options);
            libExit();
            dlclose(library);
            return status;
        }
        report(nullptr, options.modeless ? 0 : 1);
        if (options.modeless && anyWindowVisible()) {
            QApplication::setQuitOnLastWindowClosed(true);
            QApplication::exec();
        }
    } catch (const std::exception &e) {
        printError(errorText(e));
        status = 1;
    }
    libExit();
    dlclose(library);
    return status;
}

// What a cycle left behind, so a person (and a test) can see that nothing grows.
void printCycle(int cycle, int cycles)
{
    QFile status(QStringLiteral("/proc/self/status"));
    long residentKb = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                residentKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    const qsizetype openFiles =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
    std::printf("erp-host: cycle %d of %d: %ld kB resident, %lld open files\n", cycle, cycles, residentKb,
                static_cast<long long>(openFiles));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Without TZ, glibc checks /etc/localtime again for every local date conversion, which is most of
    // the cost of reading DATE columns.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // A headless session has no runtime folder; Qt would warn about it on every start.
    provideRuntimeDir();
    // The options come first, read without the GUI: --help and bad arguments need no display.
    HostOptions options;
    {
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("erp-host"));
        options = HostOptions::parse(QCoreApplication::arguments());
    }
    if (!options.error.isEmpty()) {
        printError(options.error);
        std::fprintf(stderr, "Run erp-host --help for the options.\n");
        return 2;
    }
    if (options.help) {
        std::printf("%s", qPrintable(options.helpText));
        return 0;
    }
    // The batch mode shows no window: it renders with the offscreen platform unless told otherwise.
    if (options.batch() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                           && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (options.cycles > 1) {
        // Repeated loading runs unattended: each report window closes by itself once it is shown.
        if (qEnvironmentVariableIsEmpty("EST11_AUTOCLOSE_MS"))
            qputenv("EST11_AUTOCLOSE_MS", "700");
        if (noDisplay)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (noDisplay && !options.batch()) {
        printError(QStringLiteral("the report window needs a display and none is set (DISPLAY, WAYLAND_DISPLAY); "
                                  "without one, use --pdf to write a report to a file."));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp-host"));

    oralite::registerDriver();
    erp::registerRoutines();

    db::Session &session = db::Session::defaultSession();
    db::Handle handle = nullptr;
    try {
        if (!QFileInfo::exists(options.databasePath)) {
            std::printf("erp-host: creating the demo database %s\n", qPrintable(options.databasePath));
            std::fflush(stdout);
            // The database's folder is its owner's alone, as the file itself; a folder that was
            // already there keeps its mode.
            files::makePrivateFolder(QFileInfo(options.databasePath).absolutePath());
            erp::createDatabase(options.databasePath);
        }
        handle = session.open(QStringLiteral("QORALITE"), options.databasePath, options.user,
                              options.password, QStringLiteral("erp-host"));
        prepareSession(handle, options);
    } catch (const std::exception &e) {
        printError(errorText(e));
        if (handle)
            session.close(handle);
        return 1;
    }

    startAutoClose(app);
    int status = 0;
    for (int cycle = 1; cycle <= options.cycles && status == 0; ++cycle) {
        if (cycle > 1) {
            // DBSync deleted the rows of the last cycle.
            try {
                prepareSession(handle, options);
            } catch (const std::exception &e) {
                printError(errorText(e));
                status = 1;
                break;
            }
        }
        status = runLibrary(handle, options);
        if (options.cycles > 1)
            printCycle(cycle, options.cycles);
    }
    session.close(handle);
    return status;
}
