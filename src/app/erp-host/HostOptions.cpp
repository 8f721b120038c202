/*
 * Turns the command line and a few environment variables into a HostOptions value, validating as
 * it goes. The first unusable value stores a message in error and returns at once, so every field
 * after it keeps its struct default. General options are checked first; the batch-only ones are
 * read and checked only when --pdf names a file, and are an error without it. helpText is always
 * filled, whether or not parsing succeeds.
 */
#include "HostOptions.h"

#include "erp/ErpDatabase.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QStandardPaths>

#include <cmath>

QString HostOptions::defaultDatabasePath()
{
    // GenericDataLocation is the per-user data folder Qt reports for this platform; the est11
    // subfolder is not created here, which is left to whoever creates the database.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(folder).filePath(QStringLiteral("est11/erp.db"));
}

HostOptions HostOptions::parse(const QStringList &arguments)
{
    // Starts from the struct's defaults, which are what an early return hands back for every field
    // not yet reached.
    HostOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Demo ERP host: opens the ERP database, hands its connection to libest11.so and opens "
                       "the report EST11 - Divergências da Recepção Física."));
    // A plain option rather than Qt's built-in help, so parsing only records the request and the
    // caller decides to print helpText and exit.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("ERP database file (created with demo data when missing). "
                                               "Default: $EST11_HOST_DB, else ") +
                                    defaultDatabasePath(),
                                QStringLiteral("file"));
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("Database user. Default: $EST11_DEMO_USER, else the demo user."),
        QStringLiteral("name"));
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral(
            "Database password. Default: $EST11_DEMO_PASSWORD (prefer it: arguments are visible to "
            "other users), else the demo password."),
        QStringLiteral("password"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("1 Portuguese (default), 2 Spanish, 3 English."),
                                      QStringLiteral("1|2|3"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("Company of the session (default 1)."),
                                     QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Opens the report window modeless and runs until the "
                                                     "windows are closed."));
    const QCommandLineOption cycles(
        QStringLiteral("cycles"),
        QStringLiteral("Loads the library, opens and closes the report, calls LibExit and unloads the library, "
                       "this many times (default 1); prints the memory and open files after each cycle. With more "
                       "than one, each window closes by itself once shown (no display needed)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption pdf(
        QStringLiteral("pdf"),
        QStringLiteral("Batch mode: writes the report of --receipt (of the --company) to this PDF file without "
                       "showing a window, then exits (no display needed). Exit status 1 when the report fails "
                       "(no file is left behind), 2 for bad arguments."),
        QStringLiteral("file"));
    const QCommandLineOption kind(QStringLiteral("kind"),
                                  QStringLiteral("Batch mode: listing (divergences) or detail (the receipt's "
                                                 "boxes)."),
                                  QStringLiteral("listing|detail"));
    const QCommandLineOption receipt(QStringLiteral("receipt"), QStringLiteral("Batch mode: the receipt number."),
                                     QStringLiteral("n"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Batch mode: period start (with --to; default: the receipt's "
                                                 "date)."),
                                  QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Batch mode: period end."),
                                QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption adjust(QStringLiteral("adjust"),
                                    QStringLiteral("Batch mode: weight adjustment in kilograms (default 0)."),
                                    QStringLiteral("kg"), QStringLiteral("0"));
    parser.addOptions({help, db, user, password, language, company, modeless, cycles, pdf, kind, receipt, from, to,
                       adjust});
    // Taken before parsing so it is available even when parse() fails.
    options.helpText = parser.helpText();

    // parse() rather than process(): Qt does not print or exit on its own, and the error goes back
    // to the caller.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    // Only the first unexpected positional argument is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        options.error =
            QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.help = parser.isSet(help);

    // Precedence is --db, then EST11_HOST_DB, then the default path; defaultDatabase stays true
    // only in the last case. A variable that is set but empty still counts as chosen and gives an
    // empty path.
    if (parser.isSet(db)) {
        options.databasePath = parser.value(db);
        options.defaultDatabase = false;
    } else if (qEnvironmentVariableIsSet("EST11_HOST_DB")) {
        options.databasePath = qEnvironmentVariable("EST11_HOST_DB");
        options.defaultDatabase = false;
    } else {
        options.databasePath = defaultDatabasePath();
    }
    options.user = parser.isSet(user) ? parser.value(user) : erp::demoUser();
    options.password = parser.isSet(password) ? parser.value(password) : erp::demoPassword();

    bool ok = false;
    // For example "4" converts with ok true but fails the range test, while "pt" fails the
    // conversion; both give the same message.
    options.language = parser.value(language).toInt(&ok);
    if (!ok || options.language < 1 || options.language > 3) {
        options.error = QStringLiteral("--language must be 1, 2 or 3.");
        return options;
    }
    // Any whole number passes, zero and negatives included.
    options.company = parser.value(company).toInt(&ok);
    if (!ok) {
        options.error = QStringLiteral("--company must be a whole number.");
        return options;
    }
    options.modeless = parser.isSet(modeless);
    options.cycles = parser.value(cycles).toInt(&ok);
    if (!ok || options.cycles < 1) {
        options.error = QStringLiteral("--cycles must be a whole number of at least 1.");
        return options;
    }

    // Without --pdf the value is empty, so batch() is false and the interactive checks end below.
    options.pdfFile = parser.value(pdf);
    const bool batchOnly = parser.isSet(kind) || parser.isSet(receipt) || parser.isSet(from) || parser.isSet(to) ||
                           parser.isSet(adjust);
    // In interactive mode this is the last check: success unless a batch-only option was given.
    if (!options.batch()) {
        if (batchOnly)
            options.error = QStringLiteral("--kind, --receipt, --from, --to and --adjust go with --pdf.");
        return options;
    }
    // An absent --kind has an empty value, which fails this test, so --kind is required in batch
    // mode.
    if (parser.value(kind) != QLatin1String("listing") && parser.value(kind) != QLatin1String("detail")) {
        options.error = QStringLiteral("--kind must be listing or detail.");
        return options;
    }
    options.detail = parser.value(kind) == QLatin1String("detail");
    // An absent --receipt also converts to nothing with ok false, so a receipt number is required.
    options.receipt = parser.value(receipt).toInt(&ok);
    if (!ok || options.receipt <= 0) {
        options.error = QStringLiteral("--receipt must be a receipt number (a whole number above 0).");
        return options;
    }
    options.from = parser.value(from);
    options.to = parser.value(to);
    // Exactly one of the two being empty is the error; neither means the receipt's own date is
    // used.
    if (options.from.isEmpty() != options.to.isEmpty()) {
        options.error = QStringLiteral("--from and --to go together.");
        return options;
    }
    for (const QString &date : {options.from, options.to}) {
        // The format is exact two-digit day and month with a four-digit year, and impossible days
        // such as 31 in a thirty-day month are refused as invalid.
        if (!date.isEmpty() && !QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid()) {
            options.error = QStringLiteral("Not a date (DD/MM/YYYY): %1").arg(date);
            return options;
        }
    }
    QString kg = parser.value(adjust);
    // A decimal comma is accepted: "2,5" becomes "2.5" and reads as 2.5 kg.
    options.adjustKg = kg.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // What the window's field holds: nine whole digits at most (it keeps two decimals).
    constexpr double maxAdjustKg = 999999999.99;
    if (!ok || !std::isfinite(options.adjustKg) || std::fabs(options.adjustKg) > maxAdjustKg) {
        options.error =
            QStringLiteral("--adjust must be a number of kilograms from -999999999.99 to 999999999.99.");
        return options;
    }
    // Checked last, so an earlier batch error is the one reported when several apply.
    if (options.cycles != 1 || options.modeless) {
        options.error = QStringLiteral("--pdf runs once, without --cycles or --modeless.");
        return options;
    }
    return options;
}
