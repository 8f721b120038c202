#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

/// The application-wide error dialog, a library-wide singleton created hidden at load and reused for
/// every error. DBSync installs Translate as the application's exception handler.
///
/// An ordinary error is shown as the text the database's error function makes of it; its raw text is
/// kept as technical information the user can copy. An error of the online accounting integration
/// (its text holds "CTB_ONLINE") is not shown here: the database records the inconsistencies and the
/// inconsistency window lists them.
class TF_Erro : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);

    /// The application's exception handler; only E's message text is read. When the database cannot
    /// translate the message (locked, read-only, unreachable), the dialog says so in the active language
    /// and keeps both raw texts as the technical information. Throws what fails on the accounting path
    /// (its statements, the inconsistency window).
    void Translate(QObject *Sender, const std::exception &E);

    /// The OK button and the menu item "Fechar": closes the dialog with the result OK.
    void SpeedButton1Click(QObject *Sender);
    /// The menu item "Copiar informações técnicas": the shown and the raw message to the clipboard.
    void Copiarinformaestcnicas1Click(QObject *Sender);

    /// The raw message of the last ordinary error handled.
    QString sMensagemTecnica;

    /// The text box's whole text as the platform gives it: lines joined by CR LF.
    QString textoMemo() const;

    // Controls, in the order the dialog shows them.
    QLabel *Image1 = nullptr;        // background picture over the whole dialog
    QLabel *Image2 = nullptr;        // icon at the upper left of the text area
    QPlainTextEdit *Memo1 = nullptr; // the translated message, read-only
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr; // Memo1's context menu
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    /// Statements of the accounting path, as run on "Data_Base".
    static QString blocoGravaInconsistencia();
    static QString blocoZeraInconsistencia();

protected:
    /// Only OK and Enter close the dialog; Esc does nothing.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void traduzirMensagem(const QString &mensagem);
    void processarInconsistencias();
};

extern TF_Erro *F_Erro;
