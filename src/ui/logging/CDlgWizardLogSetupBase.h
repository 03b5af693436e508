#pragma once
// The log set-up wizard: builds a log's configuration page by page and programs it into the connected
// instrument, for a new log or to edit the log of a number.
// Until its pages are built, the wizard ends at once with Cancel, shows nothing and programs nothing.

#include <QDialog>

#include <cstdint>

class CMVesk;
class ISettings;

class CDlgWizardLogSetupBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint16_t kNewLog = 0xFFFF;

    // A log number of kNewLog sets up a new log; any other edits that log.
    CDlgWizardLogSetupBase(CMVesk& vesk, ISettings& settings, uint16_t logNumber, QWidget* parent = nullptr);

    bool IsEditMode() const { return m_logNumber != kNewLog; }
    uint16_t GetLogNumber() const { return m_logNumber; }
    int exec() override;

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
    uint16_t m_logNumber;
};
