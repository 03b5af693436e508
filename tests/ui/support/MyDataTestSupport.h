#pragma once
// Tests of the My Data forms and the preference dialogs: settings, application data, a private
// runtime folder and a working folder of the test's own, the process-wide store made for the test, a
// recording prompt sink, and a main view whose My Data panel keeps every tree request posted to it.

#include "support/qt/RecordingPromptSink.h"

#include "support/qt/NullMainView.h"
#include "controls/WindowMessages.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "platform/ModemCall.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <map>

#include <memory>
#include <utility>
#include <vector>

// The My Data panel as the forms see it: it keeps the requests posted to it (null for a rebuild).
class RecordingTreePanel : public QObject
{
public:
    struct Posted
    {
        std::unique_ptr<MyDataTreeRefreshRequest_s> request;
        intptr_t select = 0;
    };

    bool event(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(WindowMessage::MyDataTreeRefreshRequest)) {
            return QObject::event(event);
        }
        auto* message = static_cast<WindowMessageEvent*>(event);
        posted.push_back({message->TakePayload(), message->LParam()});
        return true;
    }

    // Delivers what was posted and gives it.
    std::vector<Posted>& Requests()
    {
        QCoreApplication::sendPostedEvents(this);
        return posted;
    }

    std::vector<Posted> posted;
};

// A main panel as the settings dialogs see it: it counts the messages posted to it, and notes each one in
// the log that both panels share, so the order across panels shows.
class CountingPanel : public QWidget
{
public:
    CountingPanel(int index, std::vector<std::pair<int, WindowMessage>>& log) : m_index(index), m_log(log) {}

    bool event(QEvent* event) override
    {
        if (event->type() < QEvent::User || event->type() > QEvent::MaxUser) {
            return QWidget::event(event);
        }
        auto* message = static_cast<WindowMessageEvent*>(event);
        m_log.emplace_back(m_index, message->Message());
        ++m_counts[message->Message()];
        EXPECT_EQ(message->WParam(), 0u);
        EXPECT_EQ(message->LParam(), 0);
        return true;
    }

    // The messages of that kind delivered so far (posted ones delivered first).
    int Count(WindowMessage message)
    {
        QCoreApplication::sendPostedEvents();
        return m_counts[message];
    }
    // Every message delivered so far.
    int Total()
    {
        QCoreApplication::sendPostedEvents();
        int total = 0;
        for (const auto& [message, count] : m_counts) {
            total += count;
        }
        return total;
    }

private:
    int m_index;
    std::vector<std::pair<int, WindowMessage>>& m_log;
    std::map<WindowMessage, int> m_counts;
};

class FakeMainView : public NullMainView
{
public:
    QWidget* Panel(int index) const override
    {
        if (index == kHomePanelIndex) {
            return &homePanel;
        }
        return index == kMyDataPanelIndex ? &myDataPanel : nullptr;
    }
    bool SwitchMainPanel(int) override { return true; }
    bool OnConnect() override
    {
        ++connects;
        return connectResult;
    }
    bool FillDashboardSiteCombo() override
    {
        ++dashboardRefills;
        return true;
    }
    void EnablePasteCommand(bool enable) override { pasteEnabled = enable; }
    void EnableDeleteCommand(bool enable) override { deleteEnabled = enable; }
    void EnableExportCsvCommand(bool enable) override { exportCsvEnabled = enable; }
    void UpdateSiteCommandState() override { ++siteCommandUpdates; }
    CMVesk* GetVesk() override { return vesk; }
    QObject* GetMyDataPanel() override { return &panel; }
    QString GetSelectedMyDataSiteGroup() override { return selectedGroup; }

    RecordingTreePanel panel;
    // The messages both panels received, in order: (panel index, message).
    std::vector<std::pair<int, WindowMessage>> panelMessages;
    mutable CountingPanel homePanel{kHomePanelIndex, panelMessages};
    mutable CountingPanel myDataPanel{kMyDataPanelIndex, panelMessages};
    CMVesk* vesk = nullptr;
    QString selectedGroup;
    bool connectResult = true;
    int connects = 0;
    int dashboardRefills = 0;
    int siteCommandUpdates = 0;
    bool pasteEnabled = false;
    bool deleteEnabled = false;
    bool exportCsvEnabled = false;
};

class MyDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SelectMessageStringTable(0);
        ResetSystemSettingsCache();
        std::filesystem::create_directories(WorkingFolder());
        std::filesystem::create_directories(m_temp.Path() / "runtime");
        ASSERT_EQ(SetWorkingDirectory(CWideString::FromUtf8(WorkingFolder().string()).GetBuffer()), 0u);
        ASSERT_EQ(CreateSecondaryServices(), 1);
        // No modem probing of the serial lines: the modem list is the one configured here.
        platform::SetConfiguredModems({TestModem()});
    }
    void TearDown() override
    {
        platform::SetConfiguredModems({});
        ReleaseSecondaryServices();
        ResetSystemSettingsCache();
    }

    static platform::ModemDefinition TestModem()
    {
        platform::ModemDefinition modem;
        modem.name = "Test Modem";
        modem.devicePath = "/dev/null";
        return modem;
    }

    std::filesystem::path WorkingFolder() const { return m_temp.Path() / "work"; }
    ISettings& Settings() { return *GetSettingsInterface(); }
    ILocationMaster& Sites() { return *GetLocationMasterInterface(); }

    // Box texts in the order shown.
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const MessageBoxRequest& box : prompts.Boxes()) {
            texts.push_back(QString::fromStdString(box.text.ToUtf8()));
        }
        return texts;
    }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_machineDefaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "data").string()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    ScopedEnvironment m_state{"XDG_STATE_HOME", (m_temp.Path() / "state").string()};
    RecordingPromptSink prompts{kMessageBoxIdOk};
    FakeMainView view;
};
