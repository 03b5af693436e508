#pragma once
// Looks for a newer release of the program and downloads its installer. The caller sets the application
// id and the running version before exec(); afterwards it asks whether a verified installer is ready and
// lets the dialog start it. An installer whose checksum or signature did not verify is never reported.
// Until its pages are built, the dialog ends at once with Cancel, downloads nothing and has no installer.

#include <QDialog>
#include <QString>

class CDlgStdCheckForAppUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgStdCheckForAppUpdate(QWidget* parent = nullptr);

    void SetApplicationId(int id) { m_applicationId = id; }
    int GetApplicationId() const { return m_applicationId; }
    void SetCurrentVersion(const QString& version) { m_currentVersion = version; }
    const QString& GetCurrentVersion() const { return m_currentVersion; }

    // True only for an installer that was downloaded and verified.
    bool HasVerifiedInstaller() const { return m_installerVerified; }
    const QString& GetInstallerPath() const { return m_installerPath; }
    // Starts the verified installer; false when there is none or it could not start (its box shown).
    bool LaunchInstaller();

    int exec() override;

private:
    int m_applicationId = 0;
    QString m_currentVersion;
    QString m_installerPath;
    bool m_installerVerified = false;
};
