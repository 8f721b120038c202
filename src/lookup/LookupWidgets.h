#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QEvent;
class QObject;
class QFrame;
class QPushButton;
class QTableView;
class QWidget;

namespace db {
class DatasetModel;
class Query;
} // namespace db

/// Widgets and settings the lookup dialogs share.
namespace lookup {

/// The read-only grid: row selection, bold titles, column and row lines, resizable columns, clickable
/// and hot-tracked titles, a narrow indicator column with a triangle on the current row, and Ctrl+End
/// going to the last row (goToLastRow).
void configureGrid(QTableView *grid);

/// Fetches every row not fetched yet (with the hourglass) and makes the last row current, in the
/// current column.
void goToLastRow(QTableView *grid);

/// Keeps the grid's current row and the query's current row the same, through any proxy between the
/// grid and the dataset model.
void followCurrentRow(QTableView *grid, db::DatasetModel *model);

/// Makes a visible row current in the grid (the first visible column); nothing for -1.
void showCurrentRow(QTableView *grid, int row);

/// The dialog's grid DBGrid1 over model: configured by configureGrid, following the model's current row.
QTableView *dataGrid(QWidget *dialog, db::DatasetModel *model);

/// Stacks a dialog's panels top to bottom without margins, the grid taking the room left.
void stackPanels(QWidget *dialog, const QList<QWidget *> &above, QWidget *grid,
                 const QList<QWidget *> &below = {});

/// Shows menu where widget is right-clicked.
void popupOn(QWidget *widget, QMenu *menu);

/// The value of the current row's column resultField (1-based); std::out_of_range when the result has
/// no such column.
QVariant resultValue(db::Query *query, int resultField);

/// Fits the columns to their titles and first rows, no column wider than the grid's maxWidthPx.
void fitColumns(QTableView *grid, int maxWidthPx = 320);

/// A flat tool-bar button that takes no focus and is never a default button (Alt with its underlined
/// letter clicks it).
QPushButton *toolButton(const QString &text, QWidget *parent);

/// The white tool-bar strip at the top of a lookup dialog.
QFrame *toolBarPanel(QWidget *parent);

/// The tool bar of a lookup dialog: OK and Cancela, and with withLocate a Localizar button (disabled
/// until a search is possible) and a bold navy OK, as the newer dialogs have.
struct ToolBar
{
    QFrame *panel = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *locate = nullptr; // null without withLocate
};
ToolBar toolBar(QWidget *dialog, bool withLocate);

/// The search strip of the newer dialogs: field and operator lists, the search box, an optional button
/// after it (B_Pesquisa) and the three case modes, Maiúsculas checked.
struct SearchPanel
{
    QFrame *panel = nullptr;
    QComboBox *field = nullptr;
    QComboBox *op = nullptr;
    QLineEdit *word = nullptr;
    QPushButton *search = nullptr; // null without withSearchButton
    QRadioButton *upper = nullptr;
    QRadioButton *lower = nullptr;
    QRadioButton *identical = nullptr;
};
SearchPanel searchPanel(QWidget *dialog, const QStringList &operators, bool withSearchButton);

/// The grid's menu: search (F3), a separator, OK (Enter), Cancela (Esc). The shortcuts are only shown:
/// the dialogs route the keys themselves, once per key press.
struct GridMenu
{
    QMenu *menu = nullptr;
    QAction *find = nullptr;
    QAction *ok = nullptr;
    QAction *cancel = nullptr;
};
GridMenu gridMenu(QWidget *dialog);

/// The search box's menu: one action (Enter) named actionName, shown only like gridMenu's.
QMenu *searchMenu(QWidget *dialog, const QString &actionName, QAction **action);

/// The texts every lookup dialog shares: its title, and OK and Cancela on the tool bar and in the grid's
/// menu.
void translateCommon(QWidget *dialog, QPushButton *ok, QPushButton *cancel, QAction *okAction,
                     QAction *cancelAction);

/// The texts of the three case modes of the search strip.
void translateCaseModes(QRadioButton *upper, QRadioButton *lower, QRadioButton *identical);

/// Loads the first rows after an opening and fits the columns to them.
void fetchAndFit(QTableView *grid, db::DatasetModel *model);

/// A drop-down list without typing.
QComboBox *pickList(QWidget *parent);

/// Selects entry index, or no entry when index is outside the list.
void selectEntry(QComboBox *combo, int index);

/// Installs a key filter on every widget of a dialog except its menus.
void installKeyFilter(QWidget *dialog, QObject *filter);

/// Which key a dialog routes itself: Enter, Esc, F3; None for any other key or with modifiers.
enum class LookupKey { None, Enter, Escape, F3 };
LookupKey lookupKeyOf(const QEvent *event);

/// The handlers a dialog runs for its own keys.
struct KeyRoutes
{
    std::function<void()> search; // Enter in the search box
    std::function<void()> ok;     // Enter elsewhere
    std::function<void()> cancel; // Esc
    std::function<void()> find;   // F3
};

/// Runs the handler of key under the dialog's error guard: search or ok for Enter (by inSearchBox),
/// cancel for Esc, find for F3 only when findEnabled. False for None: the key is not the dialog's;
/// any other key is consumed, so that it reaches no shortcut as well.
bool routeKey(QObject *dialog, LookupKey key, bool inSearchBox, bool findEnabled, const KeyRoutes &routes);

} // namespace lookup
