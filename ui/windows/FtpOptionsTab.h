#pragma once

#include "settings/SettingProblem.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quarvel::ui {

struct AppContext;

// The options dialog's "FTP Options" page: the server, the login and
// whether the chunk set goes up after slicing, plus how the connection is
// protected. load fills it from the store; save trims, checks and writes.
class FtpOptionsTab : public QWidget
{
    Q_OBJECT

public:
    // pageOrigin: where the page lies inside the tab control, whose
    // coordinates the control places are given in.
    FtpOptionsTab(AppContext& context, QPoint pageOrigin, QWidget* parent = nullptr);

    void load();
    void save();

    QLabel* lblFTPHost;
    QLineEdit* txtFTPHost;
    QLabel* lblRemoteDirectory;
    QLineEdit* txtRemoteDirectory;
    QLabel* lblUserID;
    QLineEdit* txtFTPUserID;
    QCheckBox* chkAnonymousLogin;
    QLabel* lblFTPPassword;
    QLineEdit* txtFTPPassword;
    QCheckBox* chkSavePassword;
    QCheckBox* chkEnableSliceToFTP;
    QCheckBox* chkGenerateHTML;
    // How an ftp:// server is reached: "tls", "tls-if-offered" or "none".
    QComboBox* cboFTPSecurity;
    // An sftp:// server's remembered key; shown in the combo's place.
    QLineEdit* txtFTPHostKey;
    QLineEdit* txtFTPCaFile;
    QLabel* lblClearTextWarning;
    // Says which stored value could not be used and is shown as its default.
    QLabel* lblStoredValueProblem;

private:
    void createControls(QPoint pageOrigin);
    void chkAnonymousLogin_Click();
    void chkEnableSliceToFTP_Click();
    // Host key or security choice, and the warning, after the host, the
    // security or the login changed.
    void showConnectionKind();
    void showStoredValueProblem(const std::optional<settings::SettingProblem>& problem);
    void savePassword();
    void trimRemoteDirectory();
    // Clears "Enable Slice to FTP" when the host or the user is missing.
    void checkFtpOptions();
    void refuseFtp(const QString& missing, const QString& title);

    AppContext& m_context;
    QString m_loadedHostKey;
};

} // namespace quarvel::ui
