#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TNumEdit;

namespace engine {
class Report;
class ReportDocument;
class ReportViewer;
} // namespace engine

/// The on-screen preview of a report: a maximised modal window with the page viewer in the middle, a
/// tool bar for closing, printing, paging (first, prior, the page box, next, last) and zoom, and a
/// status line. The report's outline, thumbnails and text search appear beside the page when the
/// report enables them (Ctrl+F, Ctrl+L and Ctrl+M reach them). Portuguese in every language.
///
/// Use: create it (owned by the report window, or by the application), Execute() with a report whose
/// data is open, then release it, also when Execute() throws; ShowModal() does all three. The window
/// generates the pages itself, once per showing, when the page box first takes the focus: in slices
/// from the event loop, so the first page shows as soon as it is laid out and the window answers
/// while the rest follows (the status line says which page is being laid out). Closing the window
/// stops generation at once; printing finishes it first. A failed generation is reported through the
/// application's handler and tried again at the next focus.
class TF_Preview : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    /// Makes Report the viewer's report and shows the window modally, maximised; returns when it
    /// closes. The report must outlive the call.
    void Execute(engine::Report &Report);

    /// Creates a preview owned by `owner` (by the application when null) into F_Preview, runs
    /// Execute and releases the window (deferred) however Execute ends.
    static void ShowModal(QWidget *owner, engine::Report &Report);

    // --- tool bar, left to right
    QWidget *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QWidget *ToolButton7 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel2 = nullptr; // paging group
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton3 = nullptr; // first page
    QToolButton *SpeedButton4 = nullptr; // prior page
    TNumEdit *NumEdit1 = nullptr;        // page box
    QToolButton *SpeedButton5 = nullptr; // next page
    QToolButton *SpeedButton6 = nullptr; // last page
    QWidget *Panel3 = nullptr;           // zoom group
    QLabel *Label3 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    // --- page viewer and status bar
    engine::ReportViewer *ppViewer1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    // --- context menu; its shortcuts work anywhere in the window
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;     // Ctrl+P
    QAction *Irparapgina1 = nullptr; // Ctrl+G
    QAction *Zoom1 = nullptr;        // Ctrl+Z
    QAction *Sair1 = nullptr;        // Esc

    /// Generation has started during this showing (and not failed).
    bool Executed() const { return m_executed; }
    /// Pages are still being laid out behind the ones shown.
    bool Generating() const;
    /// The document of the report being shown; null before Execute.
    engine::ReportDocument *Document() const { return m_document.get(); }

    // --- handlers (each runs under the application's guard when an event reaches it)
    void FormShow(QObject *Sender);
    /// First focus of the page box in a showing generates the report's pages.
    void NumEdit1Enter(QObject *Sender);
    /// Goes to the page typed.
    void NumEdit1Exit(QObject *Sender);
    /// The page box's keys: Enter goes to the page typed; Page Up/Down, Home/End (Ctrl: first/last
    /// page) and the arrows move the viewer.
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void AdrockComboBox1Change(QObject *Sender);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gotoTypedPage();
    void generateSlice();
    void stopGenerating();

    std::unique_ptr<engine::ReportDocument> m_document;
    QTimer *m_generation = nullptr; // runs the slices from the event loop
    bool m_inSlice = false;
    bool m_executed = false;
    bool m_boxEntered = false; // the page box has been entered (not merely got the focus back)
};

/// The preview window of the run in progress (null when none).
extern QPointer<TF_Preview> F_Preview;
