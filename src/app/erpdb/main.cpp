// erpdb: creates the embedded ERP database (empty or with demo data), runs Oracle-dialect statements
// on it and keeps its users, role password and server clock.
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"
#include "oralite/OraError.h"
#include "oralite/Translator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const char kUsage[] = R"(Usage: erpdb <command> <database> [options]

Commands:
  create <db> [--empty] [--companies N] [--receipts N] [--products N] [--boxes N]
              [--seed N] [--today YYYY-MM-DD]
      Creates a new database: one file holding every schema.
      Default size: 4 companies, 60 receipts, 3 products per receipt, 6 boxes per product.
  sql <db> [--user NAME] [--bind NAME=VALUE ...] [STATEMENT ...]
      Runs statements and blocks in the Oracle dialect, from the arguments or, when none is given,
      from standard input (a statement ends with ';' at the end of a line; a block with a line
      holding only '/'). Rows are printed as an aligned table. The user's password is read from
      the environment variable EST11_ERP_PASSWORD; without --user the demo user is used. As in
      the ERP, the session reaches the tables and routines through the role VELDA_USER, enabled
      with the role password EST11_ROLE_PASSWORD.
      VALUE is read as a number, as a date (DD/MM/YYYY [HH:MM:SS]) or as text; empty is NULL.
      Transactions are those of Oracle's command-line tool: the statements' changes form one
      transaction that COMMIT or ROLLBACK ends (the next change begins another). What is left open
      is committed when the statements end normally, and rolled back when a statement fails (the
      statements after it do not run) or the process dies.
  add-user <db> <user> [--companies 1,2,...]
  set-password <db> <user>
  set-role-password <db> [role]
      The new password is read from standard input (one line; not echoed on a terminal).
  set-clock <db> <seconds>
      SYSDATE becomes the machine's clock plus this offset.
  upgrade <db>
      Converts a database of the former layout (one file per schema beside the main file) into
      one file, all or nothing; the schema files are removed once the new file is in place.

Settings: EST11_DEMO_USER, EST11_DEMO_PASSWORD, EST11_ROLE_PASSWORD (see docs/erp-database.md).
Exit status: 0 on success, 1 on failure, 2 on a usage error.
)";

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

struct UsageError
{
    QString text;
};

int intOption(const QStringList &args, int &i, int minimum = 0, int maximum = 1000000)
{
    if (i + 1 >= args.size())
        throw UsageError{QStringLiteral("%1 needs a value").arg(args[i])};
    bool ok = false;
    const int v = args[++i].toInt(&ok);
    if (!ok || v < minimum || v > maximum)
        throw UsageError{QStringLiteral("%1: not a whole number from %2 to %3: %4")
                             .arg(args[i - 1])
                             .arg(minimum)
                             .arg(maximum)
                             .arg(args[i])};
    return v;
}

QString readSecret(const QString &prompt)
{
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        err() << prompt << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err() << Qt::endl;
    }
    if (line.isEmpty())
        throw UsageError{QStringLiteral("no password given on standard input")};
    return line;
}

QVariant bindValue(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (ok)
        return n;
    // Date and time read apart, in no time zone: a DATE may name an hour a local clock change skips.
    const QString datePart = text.section(QLatin1Char(' '), 0, 0);
    const QString timePart = text.section(QLatin1Char(' '), 1);
    const QDate date = QDate::fromString(datePart, QStringLiteral("dd/MM/yyyy"));
    const QTime time = timePart.isEmpty() ? QTime(0, 0) : QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
    if (date.isValid() && time.isValid())
        return QDateTime(date, time, Qt::UTC);
    return text;
}

QString cellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QStringLiteral("<BLOB %1 bytes>").arg(v.toByteArray().size());
    default: {
        QString t = v.toString();
        t.replace(QLatin1String("\r"), QLatin1String("\\r"))
            .replace(QLatin1String("\n"), QLatin1String("\\n"));
        return t;
    }
    }
}

bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
           v.typeId() == QMetaType::LongLong;
}

// Prints the rows as they are read; false when reading them failed (the rows before the error are
// printed, then the error, as Oracle's tools do). The columns' widths are those of the header and the
// first rows: a later, longer cell widens its line only, and memory stays flat whatever the rows.
bool printTable(QSqlQuery &query)
{
    constexpr int measuredRows = 1000;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << record.fieldName(c);
    QList<QStringList> rows;
    QList<QList<bool>> right;
    auto read = [&](QStringList &row, QList<bool> &r) {
        if (!query.next())
            return false;
        row.clear();
        r.clear();
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            row << cellText(v);
            r << isNumber(v);
        }
        return true;
    };
    QStringList row;
    QList<bool> r;
    bool more = true;
    while (rows.size() < measuredRows && (more = read(row, r))) {
        rows << row;
        right << r;
    }
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        int w = header[c].size();
        for (const QStringList &cells : std::as_const(rows))
            w = std::max(w, int(cells[c].size()));
        widths << w;
    }
    auto line = [&](const QStringList &cells, const QList<bool> &alignRight) {
        QStringList parts;
        for (int c = 0; c < columns; ++c)
            parts << (alignRight.value(c) ? cells[c].rightJustified(widths[c])
                                          : cells[c].leftJustified(widths[c]));
        QString text = parts.join(QLatin1String(" | "));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out() << text << '\n';
    };
    line(header, {});
    QStringList rule;
    for (int w : widths)
        rule << QString(w, QLatin1Char('-'));
    out() << rule.join(QLatin1String("-+-")) << '\n';
    qint64 count = rows.size();
    for (int i = 0; i < rows.size(); ++i)
        line(rows[i], right[i]);
    rows.clear();
    right.clear();
    while (more && read(row, r)) {
        line(row, r);
        ++count;
    }
    if (query.lastError().isValid()) {
        out() << Qt::flush;
        err() << "erpdb: " << query.lastError().databaseText() << Qt::endl;
        return false;
    }
    out() << "(" << count << (count == 1 ? " row)" : " rows)") << '\n' << Qt::flush;
    return true;
}

// Cuts a script read line by line into statements: one ends with ';' at the end of a line, a block
// with a line holding only '/'. Each line is looked at once, so a long script costs its length.
// The most bytes of a line read at once: the longest statement taken, in UTF-8, and its line break.
constexpr qint64 maxLineBytes = 4 * qint64(oralite::Translator::maxStatementLength) + 2;

// One line of `in`, its break included, but never more than maxLineBytes of it. Read in small pieces:
// asking Qt for a line of up to maxLineBytes allocates that much for every line of a script.
QByteArray readBoundedLine(QIODevice &in)
{
    QByteArray line;
    char piece[64 * 1024];
    while (line.size() < maxLineBytes) {
        // readLine() keeps one byte of the buffer for its terminating zero
        const qint64 room = std::min<qint64>(qint64(sizeof piece), maxLineBytes - line.size() + 1);
        const qint64 got = in.readLine(piece, room);
        if (got <= 0)
            break;
        line.append(piece, got);
        if (piece[got - 1] == '\n')
            break;
    }
    return line;
}

class StatementReader
{
public:
    /// Takes one line (without its '\n'); true when a statement is complete (take() gives it).
    bool feed(const QString &line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("/")) {
            m_inBlock = false;
            return finish(false);
        }
        if (!m_hasContent) {
            if (trimmed.isEmpty()) {
                m_current.clear();
                return false;
            }
            // Whether the statement is a block is known from its first line.
            m_inBlock = blockStart().match(line).hasMatch();
            m_hasContent = true;
        }
        m_current += line;
        m_current += QLatin1Char('\n');
        if (!m_inBlock && trimmed.endsWith(QLatin1Char(';')))
            return finish(true);
        // Past the longest statement taken: handed on at once, to be refused as one argument is,
        // without reading the rest of it.
        if (m_current.size() > oralite::Translator::maxStatementLength) {
            m_overLong = true;
            return finish(false);
        }
        return false;
    }
    /// At the end of the input: true when a last statement is left.
    bool finishInput() { return finish(false); }
    QString take() { return std::exchange(m_ready, QString()); }
    bool overLong() const { return m_overLong; }

private:
    static const QRegularExpression &blockStart()
    {
        static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN|DECLARE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
        return re;
    }
    bool finish(bool chopSemicolon)
    {
        const bool any = m_hasContent;
        if (any) {
            // (an over-long one is handed on as read: trimmed, it could come back under the limit)
            m_ready = m_overLong ? m_current : m_current.trimmed();
            if (chopSemicolon)
                m_ready.chop(1);
            if (m_ready.trimmed().isEmpty())
                m_ready.clear();
        }
        m_current.clear();
        m_hasContent = false;
        return any && !m_ready.isEmpty();
    }

    QString m_current;
    QString m_ready;
    bool m_hasContent = false;
    bool m_inBlock = false;
    bool m_overLong = false;
};

int runSql(const QString &path, const QStringList &args)
{
    QString user;
    QList<QPair<QString, QVariant>> binds;
    QStringList statements;
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--user") || args[i] == QLatin1String("--bind")) && i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(args[i])};
        if (args[i] == QLatin1String("--user")) {
            user = args[++i];
            // An empty name is a mistake, never "the demo user".
            if (user.trimmed().isEmpty())
                throw UsageError{QStringLiteral("--user needs a user name")};
        } else if (args[i] == QLatin1String("--bind")) {
            const QString b = args[++i];
            const qsizetype eq = b.indexOf(QLatin1Char('='));
            if (eq <= 0)
                throw UsageError{QStringLiteral("--bind needs NAME=VALUE")};
            QString name = b.left(eq).trimmed();
            if (name.startsWith(QLatin1Char(':')))
                name.remove(0, 1);
            binds.append({name, bindValue(b.mid(eq + 1))});
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("unknown option %1").arg(args[i])};
        } else {
            if (args[i].trimmed().isEmpty())
                throw UsageError{QStringLiteral("an empty statement")};
            if (args[i].contains(QChar::ReplacementCharacter))
                throw UsageError{QStringLiteral("a statement that is not valid UTF-8 text")};
            statements << args[i];
        }
    }
    if (!QFile::exists(path)) {
        err() << "erpdb: database not found: " << path << Qt::endl;
        return 1;
    }
    QString password;
    if (user.isEmpty()) {
        user = erp::demoUser();
        password = erp::demoPassword();
    } else {
        password = qEnvironmentVariable("EST11_ERP_PASSWORD");
    }

    erp::registerRoutines();
    oralite::registerDriver();
    int status = 0;
    std::optional<UsageError> usage;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("erpdb"));
        db.setDatabaseName(path);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open()) {
            err() << "erpdb: " << db.lastError().databaseText() << Qt::endl;
            status = 1;
        } else {
            // The user works as in the ERP: through the application role, enabled after logging on.
            try {
                erp::enableRole(db);
            } catch (const oralite::OraError &e) {
                err() << "erpdb: " << e.message() << Qt::endl;
                status = 1;
            }
        }
        // As in Oracle's command-line tool, the script's DML is one transaction that COMMIT or
        // ROLLBACK ends; what is open at the end is committed, and rolled back when the script fails
        // (or the process dies: SQLite never keeps what was not committed).
        if (status == 0 && !db.transaction()) {
            err() << "erpdb: " << db.lastError().databaseText() << Qt::endl;
            status = 1;
        }
        auto runOne = [&](const QString &statement) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.prepare(statement)) {
                err() << "erpdb: " << query.lastError().databaseText() << Qt::endl;
                return false;
            }
            for (const auto &[name, value] : binds) {
                const QRegularExpression used(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(name)),
                                              QRegularExpression::CaseInsensitiveOption);
                if (used.match(statement).hasMatch())
                    query.bindValue(QLatin1Char(':') + name, value);
            }
            if (!query.exec()) {
                err() << "erpdb: " << query.lastError().databaseText() << Qt::endl;
                return false;
            }
            if (query.isSelect())
                return printTable(query);
            out() << "OK" << Qt::endl;
            return true;
        };
        if (status == 0 && !statements.isEmpty()) {
            for (const QString &statement : std::as_const(statements)) {
                if (!runOne(statement)) {
                    status = 1;
                    break;
                }
            }
        } else if (status == 0) {
            // Statements run as they are read, so a long script starts at once and a statement
            // refused for its length is refused without reading the rest.
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                usage = UsageError{QStringLiteral("cannot read standard input")};
            } else {
                QStringDecoder utf8(QStringDecoder::Utf8);
                StatementReader reader;
                bool atEnd = false;
                while (status == 0 && !usage && !atEnd) {
                    // A line is read up to what the longest statement can take, never whole: a longer
                    // one is handed on cut there, and refused for its length.
                    QByteArray bytes = readBoundedLine(in);
                    atEnd = bytes.isEmpty();
                    if (bytes.endsWith('\n'))
                        bytes.chop(1);
                    const QString line = utf8.decode(bytes);
                    if (utf8.hasError()) {
                        usage = UsageError{QStringLiteral("standard input is not valid UTF-8 text")};
                        break;
                    }
                    const bool complete = atEnd ? reader.finishInput() : reader.feed(line);
                    if (complete && !runOne(reader.take()))
                        status = 1;
                }
            }
        }
        if (db.isOpen()) {
            if (status == 0 && !usage) {
                if (!db.commit()) {
                    err() << "erpdb: " << db.lastError().databaseText() << Qt::endl;
                    status = 1;
                }
            } else {
                db.rollback();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("erpdb"));
    if (usage)
        throw *usage;
    return status;
}

int run(const QStringList &all)
{
    if (all.size() < 2 || all.contains(QLatin1String("--help")) || all.contains(QLatin1String("-h"))) {
        out() << kUsage << Qt::flush;
        return all.size() < 2 && !all.contains(QLatin1String("--help")) ? 2 : 0;
    }
    const QString command = all[1];
    if (all.size() < 3)
        throw UsageError{QStringLiteral("%1 needs a database file").arg(command)};
    const QString path = all[2];
    if (path.isEmpty() || path.contains(QChar::ReplacementCharacter))
        throw UsageError{QStringLiteral("the database path is empty or not valid text")};
    const QStringList rest = all.mid(3);

    if (command == QLatin1String("create")) {
        erp::DemoSize size;
        for (int i = 0; i < rest.size(); ++i) {
            const QString &a = rest[i];
            if (a == QLatin1String("--empty"))
                size.receipts = 0;
            else if (a == QLatin1String("--companies"))
                size.companies = intOption(rest, i, 4, 9999); // the special companies need four
            else if (a == QLatin1String("--receipts"))
                size.receipts = intOption(rest, i, 0, 10000000);
            else if (a == QLatin1String("--products"))
                size.productsPerReceipt = intOption(rest, i, 1, 30);
            else if (a == QLatin1String("--boxes"))
                size.boxesPerProduct = intOption(rest, i, 1, 10000);
            else if (a == QLatin1String("--seed"))
                size.seed = quint64(intOption(rest, i, 0, INT_MAX));
            else if (a == QLatin1String("--today")) {
                if (i + 1 >= rest.size())
                    throw UsageError{QStringLiteral("--today needs a value")};
                size.today = QDate::fromString(rest[++i], Qt::ISODate);
                // DATE values of the demo reach back 30 days and are kept as four-digit years.
                if (!size.today.isValid() || size.today.year() < 1900 || size.today.year() > 9999)
                    throw UsageError{QStringLiteral("--today needs a date YYYY-MM-DD from 1900 to 9999")};
            } else
                throw UsageError{QStringLiteral("unknown option %1").arg(a)};
        }
        const erp::DemoInfo info = erp::createDatabase(path, size);
        out() << "Created " << path << " with " << info.receipts << " receipts." << Qt::endl;
        if (info.receipts > 0) {
            out() << "Demo user: " << erp::demoUser() << " (password: setting EST11_DEMO_PASSWORD or the "
                  << "documented default)" << Qt::endl;
            out() << "Receipts of company 1 today: ";
            QStringList ids;
            for (int id : info.todayReceipts)
                ids << QString::number(id);
            out() << ids.join(QLatin1String(", ")) << Qt::endl;
            out() << "Accounting-error receipt: " << info.accountingErrorReceipt
                  << "; materials only: " << info.materialsOnlyReceipt << "; return: " << info.returnReceipt
                  << "; hidden company: " << info.hiddenCompany << Qt::endl;
        }
        return 0;
    }
    if (command == QLatin1String("sql"))
        return runSql(path, rest);
    if (command == QLatin1String("add-user")) {
        if (rest.isEmpty())
            throw UsageError{QStringLiteral("add-user needs a user name")};
        QList<int> companies;
        for (int i = 1; i < rest.size(); ++i) {
            if (rest[i] == QLatin1String("--companies") && i + 1 < rest.size()) {
                for (const QString &c : rest[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    companies << c.trimmed().toInt(&ok);
                    if (!ok)
                        throw UsageError{QStringLiteral("--companies needs numbers separated by commas")};
                }
            } else {
                throw UsageError{QStringLiteral("unknown option %1").arg(rest[i])};
            }
        }
        erp::addUser(path, rest[0], readSecret(QStringLiteral("Password: ")), companies);
        out() << "User " << rest[0].toUpper() << " added." << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("set-password")) {
        if (rest.size() != 1)
            throw UsageError{QStringLiteral("set-password needs a user name")};
        erp::setUserPassword(path, rest[0], readSecret(QStringLiteral("New password: ")));
        out() << "Password of " << rest[0].toUpper() << " changed." << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("set-role-password")) {
        const QString role = rest.value(0, erp::roleName());
        erp::setRolePassword(path, role, readSecret(QStringLiteral("New role password: ")));
        out() << "Password of role " << role.toUpper() << " changed." << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("upgrade")) {
        if (!rest.isEmpty())
            throw UsageError{QStringLiteral("unknown option %1").arg(rest[0])};
        const int tables = erp::upgradeDatabase(path);
        out() << "Converted " << path << " into one file (" << tables << " tables)." << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("set-clock")) {
        bool ok = false;
        const qint64 seconds = rest.value(0).toLongLong(&ok);
        if (rest.size() != 1 || !ok)
            throw UsageError{QStringLiteral("set-clock needs a number of seconds")};
        // SYSDATE must stay a DATE: from year 1 to 9999, as long as the machine's clock is not far off.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint64 earliest = now.secsTo(QDateTime(QDate(1, 1, 2), QTime(0, 0), Qt::UTC));
        const qint64 latest = now.secsTo(QDateTime(QDate(9999, 12, 30), QTime(0, 0), Qt::UTC));
        if (seconds < earliest || seconds > latest)
            throw UsageError{QStringLiteral("set-clock takes an offset from %1 to %2 seconds (the server's date "
                                            "between the years 1 and 9999)")
                                 .arg(earliest)
                                 .arg(latest)};
        erp::setClockOffsetSeconds(path, seconds);
        out() << "Server clock offset: " << seconds << " s." << Qt::endl;
        return 0;
    }
    throw UsageError{QStringLiteral("unknown command %1").arg(command)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const UsageError &e) {
        err() << "erpdb: " << e.text << "\n(erpdb --help shows the usage)" << Qt::endl;
        return 2;
    } catch (const oralite::OraError &e) {
        err() << "erpdb: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err() << "erpdb: " << e.what() << Qt::endl;
        return 1;
    }
}
