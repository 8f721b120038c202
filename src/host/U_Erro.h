#pragma once

#include <QDialog>

#include <exception>

/// The application-wide error dialog, a library-wide singleton created hidden at load. DBSync installs
/// Translate as the application's exception handler. For now it shows the error's own text; the
/// translation of the message through the database arrives with the error dialog's own work.
class TF_Erro : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);

    /// The application's exception handler: shows the error to the user.
    void Translate(QObject *Sender, const std::exception &E);
};

extern TF_Erro *F_Erro;
