// A host that ends its use of libest11.so in one of the ways a real host may, without LibExit:
//   lifecycle_host MODE DATABASE
// MODE:
//   return         DBSync, a modeless report window open, then main returns (the QApplication goes first)
//   exit           DBSync, a modeless report window open, then exit() with the QApplication alive
//   unload         DBSync, a modeless report window open, dlclose, then main returns
//   own-qt         no QApplication of the host: the library makes its own; DBSync, then main returns
//   own-qt-unload  the same, with dlclose before main returns
//   cycles         three full lives (hand-over rows with the Spanish language, DBSync, a modeless report
//                  window left open, LibExit, dlclose), each checked for what it left behind
//   beside-first   another vendor's library with our global names (libnamesake.so) loaded first, then
//                  libest11.so, both with RTLD_GLOBAL: DBSync and the batch PDF of RECEIPT (company 1)
//                  written to PDF; then both libraries must still be whole
//   beside-after   the same with libest11.so loaded first
//   (lifecycle_host beside-first|beside-after DATABASE RECEIPT PDF)
// Prints "lifecycle_host: DBSync done" once the library holds the connection; exit status 0 unless a
// step fails (a crash ends it by a signal).

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using DBSyncFunction = void (*)(void *, void *, void *);
using ReportFunction = void (*)(void *, unsigned char);

int fail(const char *what)
{
    std::fprintf(stderr, "lifecycle_host: %s\n", what);
    return 1;
}

void handOverSpanish(db::Handle handle)
{
    db::Database host(QStringLiteral("LIFECYCLE_HOST"));
    host.adopt(handle);
    db::Query query(nullptr, QStringLiteral("LIFECYCLE_HOST"));
    query.setSql(QStringLiteral("insert into VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) values ('*BDE*LANGUAGE', '2', 1)"));
    query.execSQL();
    host.dropHandle();
}

// What one life of the library may not leave behind: a window, a Qt SQL connection, its translator.
int checkLeftovers(int cycle)
{
    if (!QApplication::topLevelWidgets().isEmpty())
        return fail(qPrintable(QStringLiteral("cycle %1 left %2 windows").arg(cycle).arg(
            QApplication::topLevelWidgets().size())));
    if (QSqlDatabase::connectionNames().size() != 1)
        return fail(qPrintable(QStringLiteral("cycle %1 left connections: %2")
                                   .arg(cycle)
                                   .arg(QSqlDatabase::connectionNames().join(QStringLiteral(", ")))));
    if (QCoreApplication::translate("Messages", "Warning") != QStringLiteral("Warning"))
        return fail(qPrintable(QStringLiteral("cycle %1 left its translator").arg(cycle)));
    std::printf("lifecycle_host: cycle %d left nothing behind\n", cycle);
    return 0;
}

int runCycles(db::Handle handle)
{
    for (int cycle = 1; cycle <= 3; ++cycle) {
        handOverSpanish(handle);
        void *library = dlopen(EST11_BINARY_DIR "/bin/libest11.so", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return fail(dlerror());
        auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
        auto report = reinterpret_cast<ReportFunction>(dlsym(library, "Ex_F_RDivergenciaRecepcaoFisicaPeso"));
        auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
        if (!dbSync || !report || !libExit)
            return fail("libest11.so lacks its exports");
        try {
            dbSync(nullptr, handle, nullptr);
            report(nullptr, 0);
        } catch (const std::exception &e) {
            return fail(e.what());
        }
        if (QCoreApplication::translate("Messages", "Warning") != QStringLiteral("Advertencia"))
            return fail("the hand-over's language is not active");
        if (cycle == 1)
            std::printf("lifecycle_host: DBSync done\n");
        libExit();
        dlclose(library);
        if (dlopen(EST11_BINARY_DIR "/bin/libest11.so", RTLD_NOW | RTLD_NOLOAD))
            return fail("libest11.so stayed loaded after dlclose");
        if (const int failed = checkLeftovers(cycle))
            return failed;
    }
    return 0;
}

using PdfFunction = int (*)(const char *, int, double, double, const char *, const char *, double, char *, int);

int runBeside(db::Handle handle, bool namesakeFirst, double receipt, const char *pdfFile)
{
    const char *namesakePath = EST11_BINARY_DIR "/tests/library/libnamesake.so";
    void *namesake = namesakeFirst ? dlopen(namesakePath, RTLD_NOW | RTLD_GLOBAL) : nullptr;
    void *library = dlopen(EST11_BINARY_DIR "/bin/libest11.so", RTLD_NOW | RTLD_GLOBAL);
    if (!namesakeFirst)
        namesake = dlopen(namesakePath, RTLD_NOW | RTLD_GLOBAL);
    if (!library || !namesake)
        return fail(dlerror());
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto pdf = reinterpret_cast<PdfFunction>(dlsym(library, "Ex_PDF_RDivergenciaRecepcaoFisicaPeso"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    auto intact = reinterpret_cast<int (*)()>(dlsym(namesake, "namesake_intact"));
    if (!dbSync || !pdf || !libExit || !intact)
        return fail("a library lacks its exports");
    if (!intact())
        return fail("libnamesake.so's names were taken over on loading");
    char message[512] = {};
    try {
        dbSync(nullptr, handle, nullptr);
        if (pdf(pdfFile, 0, 1, receipt, "", "", 0, message, int(sizeof message)) != 0)
            return fail(message);
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    if (!intact())
        return fail("libnamesake.so's names were taken over by the report library");
    libExit();
    dlclose(library);
    dlclose(namesake);
    std::printf("lifecycle_host: both libraries work\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    const bool beside = mode.startsWith("beside-");
    if (argc != (beside ? 5 : 3))
        return fail("usage: lifecycle_host MODE DATABASE [RECEIPT PDF]");
    const bool ownQt = mode.startsWith("own-qt");
    std::unique_ptr<QApplication> app;
    if (!ownQt)
        app = std::make_unique<QApplication>(argc, argv);

    oralite::registerDriver();
    erp::registerRoutines();
    db::Handle handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), QString::fromLocal8Bit(argv[2]),
                                                           erp::demoUser(), erp::demoPassword());
    if (!handle)
        return fail("cannot open the database");
    try {
        erp::enableRole(db::Session::defaultSession().connection(handle)); // as the ERP host does
    } catch (const std::exception &e) {
        return fail(e.what());
    }

    if (beside) {
        const int status = runBeside(handle, mode == "beside-first", std::atof(argv[3]), argv[4]);
        db::Session::defaultSession().close(handle);
        return status;
    }
    if (mode == "cycles") {
        const int status = runCycles(handle);
        db::Session::defaultSession().close(handle);
        return status;
    }

    void *library = dlopen(EST11_BINARY_DIR "/bin/libest11.so", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail(dlerror());
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto report = reinterpret_cast<ReportFunction>(dlsym(library, "Ex_F_RDivergenciaRecepcaoFisicaPeso"));
    if (!dbSync || !report)
        return fail("libest11.so lacks its exports");
    try {
        dbSync(nullptr, handle, nullptr);
        if (!ownQt)
            report(nullptr, 0);
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    std::printf("lifecycle_host: DBSync done\n");
    std::fflush(stdout);

    if (mode == "unload" || mode == "own-qt-unload")
        dlclose(library);
    else if (mode != "return" && mode != "own-qt" && mode != "exit")
        return fail("unknown mode");
    // The host closes its own connection, as it does after any use of the library; the library's
    // adopted one is the library's business.
    db::Session::defaultSession().close(handle);
    if (mode == "exit")
        std::exit(0);
    return 0;
}
