#pragma once

// A small table of people on the "Data_Base" alias, and a driver for modal dialogs.

#include "DbTestSupport.h"

#include "db/Database.h"
#include "framework/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

/// VELDA.PESSOA: five people, two inactive, one without a city, names with accents and a quote.
class LookupFixture
{
public:
    LookupFixture()
    {
        m_db.exec(QStringLiteral(
            "CREATE TABLE VELDA.PESSOA (ID NUMBER, NOME VARCHAR2(60), CIDADE VARCHAR2(40), ATIVO NUMBER)"));
        const QStringList rows{
            QStringLiteral("1, 'JOÃO DA SILVA', 'RECIFE', 1"), QStringLiteral("2, 'MARIA SOUZA', 'NATAL', 1"),
            QStringLiteral("3, 'JOSÉ D''ÁVILA', 'RECIFE', 0"), QStringLiteral("4, 'ANA MARIA', NULL, 1"),
            QStringLiteral("5, 'pedro lima', 'SALVADOR', 0")};
        for (const QString &row : rows)
            m_db.exec(
                QStringLiteral("INSERT INTO VELDA.PESSOA (ID, NOME, CIDADE, ATIVO) VALUES (%1)").arg(row));
        m_alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_alias->adopt(m_db.handle);
        Messages::setInterceptor([this](const Messages::Box &box) {
            boxes << box;
            return Messages::Answer::Ok;
        });
    }
    ~LookupFixture()
    {
        Messages::setInterceptor({});
        m_alias.reset();
    }

    /// The message boxes shown so far (answered with OK).
    QList<Messages::Box> boxes;

private:
    DbFixture m_db;
    std::unique_ptr<db::Database> m_alias;
};

/// Runs steps on the next modal dialog once it is shown and active; a dialog the steps leave open is
/// cancelled, so a failed check never hangs the test.
inline void whenModal(std::function<void(QDialog *)> steps)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [attempt, steps] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(5, *attempt);
            return;
        }
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("modal dialog never became active");
        QTest::qWait(20); // deferred show handlers
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    };
    QTimer::singleShot(0, *attempt);
}

/// A key press on the widget that has the focus (or the given widget).
inline void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, key, modifiers);
}

/// 625 rows (IDs 1111 to 5555), more than the grid fetches at first.
inline QString manyPeople(bool withMark)
{
    return QStringLiteral("SELECT %1A.ID * 1000 + B.ID * 100 + C.ID * 10 + D.ID AS ID, A.NOME "
                          "FROM VELDA.PESSOA A, VELDA.PESSOA B, VELDA.PESSOA C, VELDA.PESSOA D ORDER BY %2")
        .arg(withMark ? QStringLiteral("0 AS SEL, ") : QString(),
             withMark ? QStringLiteral("2") : QStringLiteral("1"));
}

/// The dark pixels of a row's section in the grid's indicator column (the current row's triangle).
inline int indicatorInk(QTableView *grid, int row)
{
    QHeaderView *indicator = grid->verticalHeader();
    const QImage image = indicator->viewport()->grab().toImage();
    const int top = indicator->sectionViewportPosition(row);
    const int bottom = top + indicator->sectionSize(row);
    int ink = 0;
    for (int y = std::max(top + 2, 0); y < std::min(bottom - 2, image.height()); ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ink += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return ink;
}
