#include "session/U_Erro.h"

#include "controls/DesktopKeys.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/FormParts.h"
#include "framework/Hourglass.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

#include <memory>

TF_Erro *F_Erro = nullptr;

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

// Every line break (CR LF, CR or LF) as one line feed: the box holds lines, and textoMemo() joins them
// with the platform's CR LF.
QString emLinhas(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Runs a PL/SQL block in a query of its own on the library's alias.
void executarBloco(const QString &bloco)
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(bloco);
    query.execSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    framework::applyFormFont(this);
    controls::followDesktopKeys(this);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(QPixmap(QStringLiteral(":/est11/session/erro_fundo.png")));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(QPixmap(QStringLiteral(":/est11/session/erro_icone.png")));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::white);
    memo.setColor(QPalette::Text, kNavy);
    Memo1->setPalette(memo);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // the text box is the only control that takes the focus
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette button = SpeedButton1->palette();
    button.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(button);
    connect(SpeedButton1, &QToolButton::clicked, this,
            Application::guarded(this, [this](auto &&...) { SpeedButton1Click(SpeedButton1); }));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            Application::guarded(
                this, [this](auto &&...) { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); }));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter first: the menu shows the first shortcut, and the key is called Enter, not Return.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    connect(Fechar1, &QAction::triggered, this,
            Application::guarded(this, [this](auto &&...) { SpeedButton1Click(Fechar1); }));
    // The menu's shortcuts work while the dialog has the focus, as the platform's popup menus do.
    addAction(Copiarinformaestcnicas1);
    addAction(Fechar1);

    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });

    setFocusProxy(Memo1);
}

QString TF_Erro::blocoGravaInconsistencia()
{
    return QStringList{QStringLiteral("BEGIN"),
                       QStringLiteral("  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                       QStringLiteral("END;")}
        .join(QString());
}

QString TF_Erro::blocoZeraInconsistencia()
{
    return QStringList{QStringLiteral("BEGIN"),
                       QStringLiteral("  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                       QStringLiteral("  DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;"),
                       QStringLiteral("END;")}
        .join(QString());
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString mensagem = exceptionMessage(E);
    if (mensagem.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive))
        processarInconsistencias();
    else
        traduzirMensagem(mensagem);
}

void TF_Erro::traduzirMensagem(const QString &mensagem)
{
    sMensagemTecnica = mensagem;
    try {
        Hourglass ampulheta; // a locked database keeps the query waiting
        // Owned by the dialog while it runs, freed on every path.
        std::unique_ptr<db::Query> query = std::make_unique<db::Query>(this, QStringLiteral("Data_Base"));
        query->setSql(QStringLiteral("select velda.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query->paramByName(QStringLiteral("1")).setAsString(mensagem);
        query->open();
        const db::Field &texto = query->fieldByName(QStringLiteral("mensagem"));
        Memo1->setPlainText(emLinhas(texto.isNull() ? QString() : texto.asString()));
    } catch (const std::exception &falha) {
        // The database could not word the error (locked, read-only, gone): say so in the user's
        // language rather than show a raw text; both raw texts stay to be copied.
        // The menu item keeps its Portuguese caption in every language: name it as it is shown.
        Memo1->setPlainText(tr("Ocorreu um erro e o banco de dados não pôde descrevê-lo agora. "
                               "Tente novamente; se o erro continuar, clique com o botão direito nesta "
                               "mensagem, escolha \"Copiar informações técnicas\" e envie o texto ao "
                               "suporte."));
        sMensagemTecnica = mensagem + QLatin1Char('\n') + exceptionMessage(falha);
    }
    // An error raised while the dialog is up (a timer, a nested loop) only replaces its text.
    if (isVisible())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
    exec();
}

void TF_Erro::processarInconsistencias()
{
    {
        Hourglass ampulheta;
        executarBloco(blocoGravaInconsistencia());
    }

    // The window goes once the message loop has finished with it; the reset runs whatever happened.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> janela;
    try {
        bool vazia = true;
        {
            Hourglass ampulheta;
            F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia();
            janela = F_ProcessarContabilizacaoInconsistencia;
            Application::instance()->own(janela);
            janela->Q_Inconsistencia->close();
            janela->Q_Inconsistencia->open();
            vazia = janela->Q_Inconsistencia->isEmpty();
        }
        if (!vazia)
            Application::execModal(janela);
    } catch (...) {
        if (janela)
            janela->Release();
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        executarBloco(blocoZeraInconsistencia());
        throw;
    }
    if (janela)
        janela->Release();
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    executarBloco(blocoZeraInconsistencia());
}

QString TF_Erro::textoMemo() const
{
    return Memo1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    done(QDialog::Accepted);
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), textoMemo(), QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString &linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(texto);
}
