/*
 * Builds the frame shared by the form bases: a zero-margin vertical layout holding the toolbar
 * strip, with ClientArea below it taking the stretch. addToolButton and addToolDivider append to
 * the same strip, so inheriting constructors add their buttons in left-to-right order.
 */
#include "framework/C_Global_Form5.h"

#include "controls/DesktopKeys.h"
#include "framework/FormParts.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    framework::applyFormFont(this);
    controls::followDesktopKeys(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The strip is kept as a member because later addToolButton calls append to it;
    // Panel_Separator_1 is its first item, ahead of every button.
    m_strip = framework::buildToolBarStrip(this);
    Panel_ToolBar = m_strip.panel;
    Panel_TopToolBar = m_strip.topStrip;
    ToolBar1 = m_strip.toolBar;
    Bevel_Panel = m_strip.bevel;
    Panel_Separator_1 = framework::addDivider(m_strip, QStringLiteral("Panel_Separator_1"), 1);
    layout->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);

    resize(398, 210);
}

QToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    return framework::addSpeedButton(m_strip, name, caption, hint);
}

QWidget *TF_Global_Form5::addToolDivider(const QString &name, int widthPx)
{
    return framework::addDivider(m_strip, name, widthPx);
}
