/*
 * Builds and wires the widgets every lookup dialog shares: the read-only grid with its row
 * indicator and Ctrl+End key, the tool bar, the search strip, the two menus and their texts.
 * followCurrentRow keeps the grid and a db::DatasetModel on one current row in both directions,
 * mapping rows through any proxy models in between. fitColumns sizes the columns and remembers
 * their widths by title on the grid itself. The dialog's keys arrive through the filter from
 * installKeyFilter; lookupKeyOf classifies a press, and routeKey runs the matching handler through
 * Application::guard.
 */
#include "lookup/LookupWidgets.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lookup {

namespace {

// The grid's narrow indicator column: a triangle on the current row instead of row numbers, which
// would not fit.
class RowIndicator : public QHeaderView
{
public:
    // The grid pointer is kept so that painting can read the grid's current row.
    explicit RowIndicator(QTableView *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // The style's header drawing leaves an empty clip behind when the painter had none, which
        // would hide the triangle.
        painter->save();
        // The ordinary section is drawn first, and the triangle goes on top of it only in the
        // section whose index equals the grid's current row.
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
        if (m_grid->currentIndex().row() != logicalIndex)
            return;
        const QPointF centre = QRectF(rect).center();
        // half is a quarter of the shorter side. A 14 by 20 section gives 3.5, so the
        // right-pointing triangle is 7 pixels high and 5.25 wide.
        const qreal half = qMin(rect.width(), rect.height()) / 4.0;
        const QPointF arrow[] = {centre + QPointF(-half / 2, -half), centre + QPointF(half, 0),
                                 centre + QPointF(-half / 2, half)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // The windowText brush draws the triangle in the palette's text colour, so it follows the
        // style and any palette change.
        painter->setBrush(palette().windowText());
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }

private:
    QTableView *m_grid;
};

// Ctrl+End goes to the last row of the result, as a data grid goes to its dataset's last record; the
// view alone would stop at the last row fetched so far.
class LastRowKey : public QObject
{
public:
    explicit LastRowKey(QTableView *grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter watches the grid alone; any other object or event type passes through
        // untouched.
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Masking the keypad modifier lets Ctrl with the keypad End count as well, while any other
        // extra modifier, such as Shift, leaves the key to the view.
        if (key->key() != Qt::Key_End || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        goToLastRow(m_grid);
        // Returning true keeps the view from also moving to its own last fetched row.
        return true;
    }

private:
    QTableView *m_grid;
};

// The grid's model index of a source row of the dataset model, through the proxies in between.
QModelIndex viewIndexOf(QTableView *grid, int sourceRow, int column)
{
    // Prepending while walking inward leaves the innermost proxy first, so the mapping below runs
    // from the dataset model outward to the grid's model.
    QList<const QAbstractProxyModel *> chain;
    const QAbstractItemModel *model = grid->model();
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        chain.prepend(proxy);
        model = proxy->sourceModel();
    }
    // A grid without a model, or a proxy without a source, gives an invalid index.
    if (!model)
        return {};
    // A row outside the dataset model gives an invalid index here, and showCurrentRow then leaves
    // the grid alone.
    QModelIndex index = model->index(sourceRow, column);
    for (const QAbstractProxyModel *proxy : std::as_const(chain))
        index = proxy->mapFromSource(index);
    return index;
}

int sourceRowOf(const QModelIndex &viewIndex)
{
    QModelIndex index = viewIndex;
    // An invalid index has no model, so the loop ends at once and the result is -1.
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

int firstVisibleColumn(QTableView *grid)
{
    const QHeaderView *header = grid->horizontalHeader();
    // Walking visual positions finds the leftmost shown column even after columns have been moved;
    // the logical index is returned. With every column hidden, or none at all, the result is 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

} // namespace

void configureGrid(QTableView *grid)
{
    // Whole-row, single, read-only selection fits a lookup, where one record is picked and nothing
    // is edited.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    // With tab navigation off, Tab leaves the grid for the next widget instead of stepping through
    // cells.
    grid->setTabKeyNavigation(false);
    QHeaderView *titles = grid->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMouseTracking(true); // hot-tracked titles
    auto *indicator = new RowIndicator(grid);
    grid->setVerticalHeader(indicator);
    // Indicator rows keep a fixed height, the font's line height plus 4 pixels, and the column is
    // 14 pixels wide.
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    indicator->setFixedWidth(14);
    // The filter object is a child of the grid, so it lives exactly as long as the grid.
    grid->installEventFilter(new LastRowKey(grid));
}

void goToLastRow(QTableView *grid)
{
    QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    {
        // The inner block limits the Hourglass object's life to the fetching.
        Hourglass hourglass;
        // Without the row-count check, a model whose canFetchMore stays true after a fetch that
        // adds nothing would loop forever.
        while (model->canFetchMore(QModelIndex())) {
            const int before = model->rowCount();
            model->fetchMore(QModelIndex());
            if (model->rowCount() == before) // a failed fetch ends the rows
                break;
        }
    }
    const int last = model->rowCount() - 1;
    if (last < 0)
        return;
    const QModelIndex current = grid->currentIndex();
    // The user's column is kept while it is still shown; otherwise the first visible column is
    // used.
    const int column = current.isValid() && !grid->isColumnHidden(current.column())
                           ? current.column()
                           : firstVisibleColumn(grid);
    // Setting the current index raises the selection model's currentRowChanged, which
    // followCurrentRow passes on to the dataset model.
    grid->setCurrentIndex(model->index(last, column));
    grid->scrollTo(grid->currentIndex());
}

void followCurrentRow(QTableView *grid, db::DatasetModel *model)
{
    // Repainting the indicator's viewport moves the triangle to the new row.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid] { grid->verticalHeader()->viewport()->update(); });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &current) {
                         // The view's row is mapped through every proxy to the dataset row; an
                         // invalid index gives -1, which is ignored.
                         const int row = sourceRowOf(current);
                         if (row >= 0)
                             model->setCurrentRow(row);
                     });
    // This is the other direction: a current-row change made in the dataset model moves the grid.
    QObject::connect(model, &db::DatasetModel::currentRowChanged, grid,
                     [grid](int row) { showCurrentRow(grid, row); });
}

void showCurrentRow(QTableView *grid, int row)
{
    // A negative row, or a grid without a model, leaves the current cell as it is.
    if (row < 0 || !grid->model())
        return;
    const QModelIndex current = grid->currentIndex();
    const int column = current.isValid() && !grid->isColumnHidden(current.column())
                           ? current.column()
                           : firstVisibleColumn(grid);
    const QModelIndex target = viewIndexOf(grid, row, column);
    // Skipping an index equal to the current one means a change echoed back from the dataset model
    // does not set the same index again.
    if (target.isValid() && target != current)
        grid->setCurrentIndex(target);
}

QTableView *dataGrid(QWidget *dialog, db::DatasetModel *model)
{
    auto *grid = new QTableView(dialog);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    configureGrid(grid);
    // The model must be set before followCurrentRow, because the view creates its selection model
    // only in setModel.
    grid->setModel(model);
    followCurrentRow(grid, model);
    return grid;
}

void stackPanels(QWidget *dialog, const QList<QWidget *> &above, QWidget *grid, const QList<QWidget *> &below)
{
    // Zero margins and spacing let the panels touch; the grid's stretch factor of 1 gives it all
    // extra height.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *panel : above)
        layout->addWidget(panel);
    layout->addWidget(grid, 1);
    for (QWidget *panel : below)
        layout->addWidget(panel);
}

void popupOn(QWidget *widget, QMenu *menu)
{
    // Under CustomContextMenu the widget reports the click position in its own coordinates, which
    // are mapped to the screen for popup; the menu is the connection's context, so the connection
    // ends with the menu.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
}

QVariant resultValue(db::Query *query, int resultField)
{
    // resultField is 1-based: 1 reads field 0. Values of 0 or below, and any value above
    // fieldCount, throw std::out_of_range naming the number.
    if (resultField < 1 || resultField > query->fieldCount())
        throw std::out_of_range("ResultField " + std::to_string(resultField) +
                                " is not a column of the result");
    return query->field(resultField - 1).value();
}

void fitColumns(QTableView *grid, int maxWidthPx)
{
    // The widths the last rows found were given, by column title: a search that finds nothing keeps
    // them, as fitted to their titles alone the columns would squeeze together.
    static const char *const kFittedWidths = "est11FittedWidths";
    QHeaderView *titles = grid->horizontalHeader();
    QAbstractItemModel *model = grid->model();
    const bool hasRows = model && model->rowCount() > 0;
    // The map is kept as a dynamic property of the grid, so each grid has its own widths; columns
    // with the same title share one entry.
    QVariantMap fitted = grid->property(kFittedWidths).toMap();
    for (int column = 0; column < titles->count(); ++column) {
        if (titles->isSectionHidden(column))
            continue;
        const QString title = model ? model->headerData(column, Qt::Horizontal).toString() : QString();
        int width = 0;
        if (hasRows) {
            // QTableView declares sizeHintForColumn protected; calling it through the public base
            // declaration is allowed and still dispatches to the table's version.
            width = std::max(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(column),
                             titles->sectionSizeHint(column));
            // The stored width is capped just like the applied one.
            fitted.insert(title, std::min(width, maxWidthPx));
        } else {
            // Example: with no rows, a stored width of 180, a title hint of 60 and a default size
            // of 100 give 180, then the cap applies; a title never seen with rows gets the larger
            // of its hint and the default size.
            width = std::max({fitted.value(title).toInt(), titles->sectionSizeHint(column),
                              titles->defaultSectionSize()});
        }
        titles->resizeSection(column, std::min(width, maxWidthPx));
    }
    grid->setProperty(kFittedWidths, fitted);
}

QPushButton *toolButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // A flat button that is neither default nor auto-default and takes no focus leaves Enter to
    // the key routing, and clicking it keeps the focus in the grid or the search box.
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame *toolBarPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setFixedHeight(37);
    // autoFillBackground makes the palette's white Window colour actually paint the panel.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

ToolBar toolBar(QWidget *dialog, bool withLocate)
{
    ToolBar bar;
    bar.panel = toolBarPanel(dialog);
    bar.ok = toolButton(QString(), bar.panel);
    bar.ok->setObjectName(QStringLiteral("B_OK"));
    // Only the dialogs with Localizar show OK in bold with a dark blue text colour.
    if (withLocate) {
        QFont bold = bar.ok->font();
        bold.setBold(true);
        bar.ok->setFont(bold);
        QPalette navy = bar.ok->palette();
        navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
        bar.ok->setPalette(navy);
    }
    bar.cancel = toolButton(QString(), bar.panel);
    bar.cancel->setObjectName(QStringLiteral("B_Cancela"));
    if (withLocate) {
        bar.locate = toolButton(QString(), bar.panel);
        bar.locate->setObjectName(QStringLiteral("B_Localiza"));
        // Localizar starts disabled; the code in this file never enables it.
        bar.locate->setEnabled(false);
    }
    auto *layout = new QHBoxLayout(bar.panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(bar.ok);
    layout->addWidget(bar.cancel);
    if (bar.locate)
        layout->addWidget(bar.locate);
    // The stretch keeps the buttons packed at the left.
    layout->addStretch();
    return bar;
}

SearchPanel searchPanel(QWidget *dialog, const QStringList &operators, bool withSearchButton)
{
    SearchPanel strip;
    strip.panel = new QFrame(dialog);
    strip.panel->setObjectName(QStringLiteral("Panel1"));
    strip.field = pickList(strip.panel);
    strip.field->setObjectName(QStringLiteral("ComboBox1"));
    strip.op = pickList(strip.panel);
    strip.op->setObjectName(QStringLiteral("ComboBox2"));
    // The entries are the operator texts themselves, in the caller's order, which predicado
    // matches by name.
    strip.op->addItems(operators);
    strip.word = new QLineEdit(strip.panel);
    strip.word->setObjectName(QStringLiteral("Word_Search"));
    if (withSearchButton) {
        strip.search = toolButton(QString(), strip.panel);
        strip.search->setObjectName(QStringLiteral("B_Pesquisa"));
        strip.search->setIcon(dialog->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    }
    strip.upper = new QRadioButton(QString(), strip.panel);
    strip.upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Upper mode starts checked; the three radios share a parent and so exclude one another.
    strip.upper->setChecked(true);
    strip.lower = new QRadioButton(QString(), strip.panel);
    strip.lower->setObjectName(QStringLiteral("RadioMinuscula"));
    strip.identical = new QRadioButton(QString(), strip.panel);
    strip.identical->setObjectName(QStringLiteral("RadioIdentico"));
    auto *layout = new QVBoxLayout(strip.panel);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *fields = new QHBoxLayout;
    fields->addWidget(strip.field);
    fields->addWidget(strip.op);
    // The search box takes the strip's spare width.
    fields->addWidget(strip.word, 1);
    if (strip.search)
        fields->addWidget(strip.search);
    auto *radios = new QHBoxLayout;
    radios->addWidget(strip.upper);
    radios->addWidget(strip.lower);
    radios->addWidget(strip.identical);
    radios->addStretch();
    layout->addLayout(fields);
    layout->addLayout(radios);
    return strip;
}

static QList<QKeySequence> enterKeys()
{
    // The first is the one a menu shows: "Enter", the key's name on the keyboard, not "Return".
    return {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)};
}

GridMenu gridMenu(QWidget *dialog)
{
    GridMenu menu;
    menu.menu = new QMenu(dialog);
    menu.find = menu.menu->addAction(QString());
    menu.find->setObjectName(QStringLiteral("Pesquisar1"));
    menu.find->setShortcut(QKeySequence(Qt::Key_F3));
    menu.menu->addSeparator();
    menu.ok = menu.menu->addAction(QString());
    menu.ok->setObjectName(QStringLiteral("OK1"));
    menu.ok->setShortcuts(enterKeys());
    menu.cancel = menu.menu->addAction(QString());
    menu.cancel->setObjectName(QStringLiteral("Cancela1"));
    menu.cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // WidgetShortcut limits each shortcut to the widget holding the action, here the menu, so the
    // keys show in the menu while Enter, Esc and F3 in the dialog itself are handled by the key
    // filter and routeKey.
    for (QAction *action : {menu.find, menu.ok, menu.cancel})
        action->setShortcutContext(Qt::WidgetShortcut);
    return menu;
}

QMenu *searchMenu(QWidget *dialog, const QString &actionName, QAction **action)
{
    auto *menu = new QMenu(dialog);
    *action = menu->addAction(QString());
    (*action)->setObjectName(actionName);
    (*action)->setShortcuts(enterKeys());
    (*action)->setShortcutContext(Qt::WidgetShortcut);
    return menu;
}

void translateCommon(QWidget *dialog, QPushButton *ok, QPushButton *cancel, QAction *okAction,
                     QAction *cancelAction)
{
    // Every text goes through the "Lookup" translation context, so calling this again after a
    // language change sets the new texts.
    dialog->setWindowTitle(QCoreApplication::translate("Lookup", "Pesquisa "));
    ok->setText(QCoreApplication::translate("Lookup", "&OK"));
    cancel->setText(QCoreApplication::translate("Lookup", "&Cancela"));
    okAction->setText(QCoreApplication::translate("Lookup", "OK"));
    cancelAction->setText(QCoreApplication::translate("Lookup", "Cancela"));
}

void translateCaseModes(QRadioButton *upper, QRadioButton *lower, QRadioButton *identical)
{
    upper->setText(QCoreApplication::translate("Lookup", "&Maiúsculas"));
    lower->setText(QCoreApplication::translate("Lookup", "Mi&núsculas"));
    identical->setText(QCoreApplication::translate("Lookup", "&Idêntico"));
}

void fetchAndFit(QTableView *grid, db::DatasetModel *model)
{
    // Only one batch is fetched here; more rows arrive as the view asks for them, or all at once
    // through goToLastRow.
    if (model->canFetchMore())
        model->fetchMore();
    fitColumns(grid);
}

QComboBox *pickList(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The list shows room for at least 10 characters even while it is empty.
    combo->setMinimumContentsLength(10);
    return combo;
}

void selectEntry(QComboBox *combo, int index)
{
    // An index outside the list selects nothing: with 3 entries, index 3 gives -1 and the list
    // shows blank.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void installKeyFilter(QWidget *dialog, QObject *filter)
{
    // findChildren searches at every depth, but only widgets existing at this call get the filter,
    // so it must run after all panels and the grid exist.
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Menus and drop-down lists are windows of their own: their Enter is their own.
        if (widget->window() == dialog && !qobject_cast<QMenu *>(widget))
            widget->installEventFilter(filter);
    }
}

LookupKey lookupKeyOf(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return LookupKey::None;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Any modifier other than keypad leaves the key alone, so Shift+Enter or Ctrl+F3 pass on; the
    // keypad's Enter carries the keypad modifier, hence the mask.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return LookupKey::None;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return LookupKey::Enter;
    case Qt::Key_Escape:
        return LookupKey::Escape;
    case Qt::Key_F3:
        return LookupKey::F3;
    default:
        return LookupKey::None;
    }
}

bool routeKey(QObject *dialog, LookupKey key, bool inSearchBox, bool findEnabled, const KeyRoutes &routes)
{
    switch (key) {
    case LookupKey::Enter:
        // Enter in the search box runs the search; anywhere else it accepts. The chosen handler
        // runs through Application::guard with the dialog.
        Application::guard(dialog, inSearchBox ? routes.search : routes.ok);
        return true;
    case LookupKey::Escape:
        Application::guard(dialog, routes.cancel);
        return true;
    case LookupKey::F3:
        if (findEnabled)
            Application::guard(dialog, routes.find);
        // F3 is consumed even while find is disabled, so it never reaches the focused widget.
        return true;
    case LookupKey::None:
        break;
    }
    // Returning false lets every other event go on to its target.
    return false;
}

} // namespace lookup
