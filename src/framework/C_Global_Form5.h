#pragma once

#include "framework/FormParts.h"

#include <QDialog>

class QFrame;
class QToolButton;
class QVBoxLayout;

/// The empty frame of the single-record and consult windows: the white toolbar strip across the top
/// and the area below it, where inheriting windows place their controls (in a layout of ClientArea
/// or at fixed positions inside it). Caption "<Inserir um Título>", 398 x 210, single border,
/// centred, "MS Sans Serif". No behaviour of its own.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    // --- toolbar strip, top to bottom
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    /// The tool bar: its buttons sit left to right; hidden buttons take no place.
    QWidget *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

    /// Everything below the toolbar strip.
    QWidget *ClientArea = nullptr;

protected:
    /// Adds a speed button (65 x 26, bold navy caption, never focused) at the end of ToolBar1.
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint);
    /// Adds a divider of the given width at the end of ToolBar1.
    QWidget *addToolDivider(const QString &name, int widthPx);

private:
    framework::ToolBarStrip m_strip;
};
