#pragma once

#include <QString>
#include <QStringList>

/// What erp-host was asked to do, read from its command line and environment.
struct HostOptions
{
    QString databasePath;        // the ERP database's main file
    bool defaultDatabase = true; // the demo database in the user's data folder
    QString user;
    QString password;
    int language = 1; // 1 Portuguese, 2 Spanish, 3 English
    int company = 1;  // the host session's company, handed over as "DEFAULT COMPANY"
    bool modeless = false;
    int cycles = 1; // load, use and unload the library this many times in one process
    bool help = false;

    // Batch mode (--pdf): one report of one receipt written to a PDF file, no window shown.
    QString pdfFile;        // empty: the interactive host
    bool detail = false;    // --kind detail; listing otherwise
    int receipt = 0;
    QString from, to;       // DD/MM/YYYY, both or neither (neither: the receipt's own date)
    double adjustKg = 0;    // weight adjustment
    bool batch() const { return !pdfFile.isEmpty(); }

    QString error; // set when the command line cannot be used
    QString helpText;

    /// Reads the arguments (argv[0] first). Defaults: EST11_HOST_DB or the demo database in the user's
    /// data folder; the demo user and password of the ERP stand-in (EST11_DEMO_USER,
    /// EST11_DEMO_PASSWORD).
    static HostOptions parse(const QStringList &arguments);

    /// Where the demo database lives when nothing else is chosen.
    static QString defaultDatabasePath();
};
