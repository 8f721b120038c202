/*
 * Runs the report lookup dialog from building the form to returning keys. buildForm lays out the
 * search strip, the active/inactive check boxes, a grid over a MarkModel seen through a
 * sort/filter proxy, and the mark buttons, and wires each control to its handler under the
 * application's guard. Open reads parametrosPesquisa, learns the columns from a first unfiltered
 * opening, offers the searchable ones and runs the dialog. showEvent defers FormShow, which runs
 * the first search. Each search rebuilds the wrapped statement, adds the search condition and the
 * active filter, and reopens the query, whose after-open hook lays the grid out again.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "framework/Messages.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupWidgets.h"
#include "lookup/MarkModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

// The grid holds a check column, nine data columns and the hidden active-flag column.
constexpr int GridColumns = 11;
// Fixed width of the check column, applied after every opening in multi-select mode only.
constexpr int CheckColumnWidthPx = 41;
// The first data column is never narrower, also when fitted to narrow contents or dragged.
constexpr int FirstDataColumnMinWidthPx = 50;

} // namespace

// The base builds the tool bar with a locate button, the query, its data source and a 526×380
// search strip with Iniciado as first operator and no separate search button; FormCreate then puts
// the parameters at their defaults.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : lookup::WordSearchDialog(QStringLiteral("F_PesquisaGlobal5Report"), 526, 380, true,
                               lookup::operatorsIniciadoFirst(), false, parent)
{
    buildForm();
    FormCreate();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::buildForm()
{
    // Takes the locate button from the base dialog's tool bar instead of creating one.
    B_Localiza = locateButton();
    Panel1->setFixedHeight(54);
    Panel1->layout()->setSpacing(2);

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QString(), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Active rows only is the starting filter; FormShow sets the same pair again on every showing.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QString(), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *ativoLayout = new QHBoxLayout(pnlAtivo);
    ativoLayout->setContentsMargins(4, 0, 4, 2);
    ativoLayout->addWidget(chkAtivos);
    ativoLayout->addWidget(chkInativos);
    ativoLayout->addStretch();

    m_model = new MarkModel(this);
    m_model->setDataSource(DataSource1);
    // The proxy sorts by the edit role's values rather than the display text, and its filter
    // ignores case for setGridFilter.
    m_view = new QSortFilterProxyModel(this);
    m_view->setSourceModel(m_model);
    m_view->setSortRole(Qt::EditRole);
    m_view->setFilterCaseSensitivity(Qt::CaseInsensitive);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    lookup::configureGrid(cxGrid1);
    cxGrid1->setModel(m_view);
    // The grid's own sorting works on the loaded rows; no sort until a title is clicked.
    cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting is enabled only after the indicator is cleared, so enabling it sorts by no column.
    cxGrid1->setSortingEnabled(true);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette selected = cxGrid1->palette();
    // The same selection colours in both groups keep the selected row equally visible when the
    // grid loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selected.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        selected.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(selected);
    lookup::followCurrentRow(cxGrid1, m_model);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    // Icon-only 23×23 buttons; their tool tips are set in retranslateUi so they follow language
    // changes.
    const auto markButton = [this](const char *name, QStyle::StandardPixmap picture) {
        auto *button = lookup::toolButton(QString(), pnlMultiplasSelecao);
        button->setObjectName(QLatin1String(name));
        button->setIcon(style()->standardIcon(picture));
        button->setFixedSize(23, 23);
        return button;
    };
    b_SelecionarTodos = markButton("b_SelecionarTodos", QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = markButton("b_DesmarcarTodos", QStyle::SP_DialogDiscardButton);
    b_InverterSelecao = markButton("b_InverterSelecao", QStyle::SP_BrowserReload);
    auto *markLayout = new QHBoxLayout(pnlMultiplasSelecao);
    markLayout->setContentsMargins(2, 1, 2, 1);
    markLayout->setSpacing(2);
    markLayout->addWidget(b_SelecionarTodos);
    markLayout->addWidget(b_DesmarcarTodos);
    markLayout->addWidget(b_InverterSelecao);
    markLayout->addStretch();

    lookup::stackPanels(this, {Panel_ToolBar, Panel1, pnlAtivo}, cxGrid1, {pnlMultiplasSelecao});

    // The grid's own filter: a column title's menu.
    QHeaderView *titles = cxGrid1->horizontalHeader();
    titles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titles, &QWidget::customContextMenuRequested, this,
            Application::guarded(this, [this, titles](const QPoint &pos) {
                // logicalIndexAt gives -1 to the right of the last section; no menu is shown
                // there.
                const int column = titles->logicalIndexAt(pos);
                if (column < 0)
                    return;
                QMenu menu;
                QAction *filter = menu.addAction(QCoreApplication::translate("Lookup", "Filtrar..."));
                QAction *clear = menu.addAction(QCoreApplication::translate("Lookup", "Remover filtro"));
                // Remove is offered only while a filter pattern is set; a fixed string of empty
                // text leaves the pattern empty.
                clear->setEnabled(!m_view->filterRegularExpression().pattern().isEmpty());
                QAction *chosen = menu.exec(titles->mapToGlobal(pos));
                if (chosen == filter) {
                    bool ok = false;
                    const QString text =
                        QInputDialog::getText(this, QCoreApplication::translate("Lookup", "Filtrar"),
                                              m_model->headerData(column, Qt::Horizontal).toString(),
                                              QLineEdit::Normal, QString(), &ok);
                    // Cancelling the input dialog keeps the current filter; confirming an empty
                    // text removes it.
                    if (ok)
                        setGridFilter(column, text);
                } else if (chosen == clear) {
                    setGridFilter(column, QString());
                }
            }));

    connect(B_Localiza, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_LocalizaClick(); }));
    connect(Word_Search, &QLineEdit::textChanged, this,
            Application::guarded(this, [this] { Word_SearchChange(); }));
    connect(chkAtivos, &QCheckBox::clicked, this, Application::guarded(this, [this] { chkAtivosClick(); }));
    connect(chkInativos, &QCheckBox::clicked, this,
            Application::guarded(this, [this] { chkInativosClick(); }));
    connect(b_SelecionarTodos, &QPushButton::clicked, this,
            Application::guarded(this, [this] { b_SelecionarTodosClick(); }));
    connect(b_DesmarcarTodos, &QPushButton::clicked, this,
            Application::guarded(this, [this] { b_DesmarcarTodosClick(); }));
    connect(b_InverterSelecao, &QPushButton::clicked, this,
            Application::guarded(this, [this] { b_InverterSelecaoClick(); }));
    // A click in the check column toggles the mark of the source row behind the proxy row, so
    // sorting and filtering do not mark the wrong row.
    connect(cxGrid1, &QTableView::clicked, this, Application::guarded(this, [this](const QModelIndex &index) {
                if (m_multi && index.column() == m_model->markColumn())
                    m_model->toggle(m_view->mapToSource(index).row());
            }));
    Query->setAfterOpen([this](db::Query &) {
        // Every opening resets the grid's columns: lay them out again.
        QHeaderView *header = cxGrid1->horizontalHeader();
        // Shows every column again except the active-flag column; m_activeColumn is -1 until Open
        // has found it.
        for (int column = 0; column < Query->fieldCount(); ++column)
            header->setSectionHidden(column, column == m_activeColumn);
        // Loads one batch so the fitting below measures real contents.
        if (m_model->canFetchMore())
            m_model->fetchMore();
        // Up to three columns share the width; more are fitted to their contents and stay
        // user-sizable.
        const bool fitted = ComboBox1->property("fitted").toBool();
        header->setSectionResizeMode(fitted ? QHeaderView::Interactive : QHeaderView::Stretch);
        if (fitted)
            lookup::fitColumns(cxGrid1);
        if (m_multi) {
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            header->resizeSection(0, CheckColumnWidthPx);
        }
        keepFirstDataColumnWide();
    });
    // Resizing the first data column below the minimum is undone; the resize this triggers stops
    // the repeat, since the size is then 50.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == firstDataColumn())
            keepFirstDataColumnWide();
    });

    finishWordSearchForm(cxGrid1, Word_Search);
}

int TF_PesquisaGlobal5Report::firstDataColumn() const
{
    return m_multi ? 1 : 0;
}

void TF_PesquisaGlobal5Report::keepFirstDataColumnWide()
{
    QHeaderView *header = cxGrid1->horizontalHeader();
    const int column = firstDataColumn();
    // Only interactive sections are corrected: a stretched column is sized by the header. A column
    // fitted to 30 pixels becomes 50.
    if (column < header->count() && header->sectionResizeMode(column) == QHeaderView::Interactive &&
        header->sectionSize(column) < FirstDataColumnMinWidthPx)
        header->resizeSection(column, FirstDataColumnMinWidthPx);
}

void TF_PesquisaGlobal5Report::retranslateUi()
{
    lookup::WordSearchDialog::retranslateUi();
    B_Localiza->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    chkAtivos->setText(QCoreApplication::translate("Lookup", "Ativos"));
    chkInativos->setText(QCoreApplication::translate("Lookup", "Inativos"));
    b_SelecionarTodos->setToolTip(QCoreApplication::translate("Lookup", "Selecionar Todos"));
    b_DesmarcarTodos->setToolTip(QCoreApplication::translate("Lookup", "Desmarcar Todos"));
    b_InverterSelecao->setToolTip(QCoreApplication::translate("Lookup", "Inverter Seleção"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    Localizar1->setText(QCoreApplication::translate("Lookup", "Localizar"));
}

// Back to the struct's defaults: empty statement, ResultField 1, DefaultField 2, DefaultOperator
// 3, no flag column, single-select.
void TF_PesquisaGlobal5Report::LimparParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// The query is closed before its lines change. "SELECT ID, NOME FROM X" gives the lines "SELECT
// T.*  FROM (", "SELECT ID, NOME FROM X", ") T " and the two marker lines that later searches
// write after.
void TF_PesquisaGlobal5Report::MontarSql(bool run)
{
    Query->close();
    Query->clearSql();
    Query->setSql(QStringList{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                              QStringLiteral(") T "), lookup::WhereMarker, lookup::OrderByMarker});
    if (run)
        Query->open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        TParametrosPesquisa &p = parametrosPesquisa;
        m_multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setHidden(!m_multi);
        // Any occurrence of ATIVO in the upper-cased statement turns the flag column on under that
        // name.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        const bool ativo = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setHidden(!ativo);

        // The columns must be known before the first opening lays them out.
        m_activeColumn = -1;
        m_model->setMarkColumn(-1);
        m_model->setActiveColumn(-1, false);
        ComboBox1->setProperty("fitted", false);
        // This opening runs the caller's statement unfiltered to learn its column names; the grid
        // is laid out with nothing hidden yet.
        MontarSql(true);

        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        QStringList entries = Query->fieldNames();
        // Multi-select allows 11 columns (SEL, nine data, flag), single-select 10. Eleven columns
        // in single-select throw before the dialog shows.
        if (entries.size() > (m_multi ? GridColumns : GridColumns - 1))
            throw std::runtime_error(
                QCoreApplication::translate(
                    "Lookup", "A pesquisa tem %1 colunas; a grade mostra no máximo nove colunas de dados.")
                    .arg(entries.size())
                    .toStdString());
        int selColumn = -1;
        for (int i = 0; i < entries.size(); ++i) {
            const QString name = entries.at(i).toUpper();
            // The flag name is compared with upper-cased column names, so it must be given in
            // upper case.
            if (ativo && name == p.nomeCampoAtivo)
                m_activeColumn = i;
            if (m_multi && name == QLatin1String("SEL"))
                selColumn = i;
        }
        // The check column is taken to be column 0, where the statement must put SEL.
        m_model->setMarkColumn(m_multi ? 0 : -1);
        m_model->setActiveColumn(m_activeColumn, ativo);
        if (m_activeColumn >= 0)
            entries.removeAt(m_activeColumn);
        // Few columns share the grid's width; more are fitted to their contents (SEL still counted).
        ComboBox1->setProperty("fitted", entries.size() > 3);
        // Columns SEL, ID, NOME, ATIVO: removing ATIVO (3) leaves three, not fitted; SEL (0) is
        // removed unshifted, offering ID, NOME. A flag column before SEL shifts SEL's index down
        // by one.
        if (selColumn >= 0)
            entries.removeAt(m_activeColumn >= 0 && m_activeColumn < selColumn ? selColumn - 1 : selColumn);
        offerColumns(entries, p.DefaultField.toInt(), p.DefaultOperator.toInt());
        // Runs the layout hook again, now that the flag column, check column and fitting are
        // known.
        Query->afterOpen(*Query);
        m_wordSearch = true;

        std::optional<QStringList> list;
        // The parameters are reset only after resultList has read ResultField; a rejection resets
        // them in done.
        if (exec() == QDialog::Accepted) {
            list = resultList();
            LimparParametros();
        }
        m_wordSearch = false;
        Query->close();
        return list;
    } catch (...) {
        m_wordSearch = false;
        LimparParametros();
        Query->close();
        throw;
    }
}

int TF_PesquisaGlobal5Report::keyColumn() const
{
    // Multi-select counts SEL as position 0, so ResultField 1 is column 1; single-select makes
    // ResultField 1 column 0. SEL is never a key.
    const int column = parametrosPesquisa.ResultField.toInt() - (m_multi ? 0 : 1);
    if (column < 0 || column >= Query->fieldCount() || (m_multi && column == 0))
        throw std::out_of_range("ResultField " + std::to_string(parametrosPesquisa.ResultField.toInt()) +
                                " is not a data column of the result");
    return column;
}

QString TF_PesquisaGlobal5Report::keyOf(int row) const
{
    return db::displayTextOf(Query->valueAt(row, keyColumn()));
}

// An accepted dialog with no rows returns an empty list, not an absent one.
std::optional<QStringList> TF_PesquisaGlobal5Report::resultList()
{
    QStringList keys;
    if (!Query->isActive() || Query->isEmpty())
        return keys;
    if (!m_multi) {
        keys << keyOf(Query->currentRow());
        return keys;
    }
    Hourglass hourglass;
    // Fetching one more row tells whether the result holds exactly one; then its key is returned
    // whether marked or not.
    Query->first();
    Query->fetchMore(1);
    if (Query->allRowsFetched() && Query->fetchedRowCount() == 1) {
        keys << keyOf(0);
        return keys;
    }
    // One pass over the rows, in result order, marks included where the grid's filter hides them.
    for (int row = 0;; ++row) {
        while (row >= Query->fetchedRowCount() && !Query->allRowsFetched())
            Query->fetchMore(4096);
        if (row >= Query->fetchedRowCount())
            break;
        // Marks are looked up by query row, which is the model's row, not the grid's.
        if (m_model->isMarked(row))
            keys << keyOf(row);
    }
    return keys;
}

void TF_PesquisaGlobal5Report::setGridFilter(int column, const QString &text)
{
    // One column at a time: filtering another column replaces the previous filter.
    m_view->setFilterKeyColumn(column);
    m_view->setFilterFixedString(text);
}

// Replaces the base's direct call of FormShow: a single-row search accepts, and that accept must
// come once exec's loop runs. A window closed before the timer fires skips the search.
void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first search may accept the dialog at once: it runs when the modal loop is running.
    QTimer::singleShot(0, this, Application::guarded(this, [this] {
                           if (isVisible())
                               FormShow();
                       }));
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // Cancel, Esc and closing the window all reset the parameters; an accept leaves them for
    // resultList.
    if (result != QDialog::Accepted)
        FormCloseQuery();
    QDialog::done(result);
}

void TF_PesquisaGlobal5Report::FormCreate()
{
    LimparParametros();
}

// The search text from the previous call stays and runs at once with the active-only filter.
void TF_PesquisaGlobal5Report::FormShow()
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::FormCloseQuery()
{
    LimparParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    const bool ativo = !pnlAtivo->isHidden();
    // With both boxes cleared nothing can match, so the user is told and the query stays as it
    // was.
    if (ativo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        Messages::information(
            QCoreApplication::translate("Lookup", "Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        // The lines only: the statement runs once, with its condition.
        MontarSql(false);
        Hourglass hourglass;
        QStringList lines = withSearchCondition(Query->sql());
        if (ativo) {
            // After the ORDER BY marker: this dialog never sorts there, so the line extends the WHERE.
            const QString flag = parametrosPesquisa.nomeCampoAtivo;
            // Flag ATIVO with only Ativos checked gives "AND ATIVO = 1"; both checked give an
            // empty line, no filter.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 1");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 0");
            else
                lines << QString();
        }
        Query->setSql(lines);
        Query->open();
    }
    // One row accepts the dialog; several end the handler with a silent abort; none leaves it
    // open.
    acceptSingleRow();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::Word_SearchChange()
{
    // Only the button follows the text: Pesquisar1 and F3 still search with an empty box.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::chkAtivosClick()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::markShownRows(bool (*change)(bool marked))
{
    // Single-select or no rows: nothing to mark.
    if (!m_multi || !Query->isActive() || Query->isEmpty())
        return;
    Hourglass hourglass;
    // The grid holds every row, as its own sorting and filtering work on all of them.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    // The rows shown are taken before any mark changes: sorted by the mark column, the grid moves rows
    // as their marks change.
    const int shownCount = m_view->rowCount();
    QList<int> rows;
    rows.reserve(shownCount);
    for (int shown = 0; shown < shownCount; ++shown)
        rows.append(m_view->mapToSource(m_view->index(shown, 0)).row());
    // Rows hidden by the grid's filter keep their marks.
    m_model->setMarks(rows, change);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    markShownRows([](bool) { return true; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    markShownRows([](bool) { return false; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    markShownRows([](bool marked) { return !marked; });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    // The double-clicked row is marked so the accepted list holds it with the other marks.
    if (m_multi)
        m_model->setMarked(Query->currentRow(), true);
    B_OKClick();
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    // Space toggles the current row's mark in multi-select mode and is consumed even with no
    // current row.
    if (watched == cxGrid1 && m_multi && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = cxGrid1->currentIndex();
        if (current.isValid())
            m_model->toggle(m_view->mapToSource(current).row());
        return true;
    }
    // Other keys go to the base routing; Enter counts as a search only in the search box.
    return routeKeys(watched, event, watched == Word_Search, Pesquisar1->isEnabled());
}
