#pragma once
// A page of the log set-up wizard on its own against the test instrument: a fake wizard host over the
// instrument facade and the settings, the configuration the page edits, and the page's boxes answered.

#include "FakeLogSetupWizardHost.h"
#include "LoggingPanelFixture.h"

#include "controls/ControlIds.h"
#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/UnitsAndTimes.h"
#include "sitedb/WizardLogConversion.h"

#include <QLineEdit>

#include <memory>

class WizardPageTest : public LoggingPanelTest
{
protected:
    // An instrument of that type whose first sensor samples at most every fastestMs, with its log types.
    void ConnectTo(uint16_t deviceType, uint16_t fastestMs = 1000,
                   std::vector<velsim::SupportedLogType> logTypes = {})
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(deviceType);
        for (velsim::SensorDescription& sensor : desc.sensors) {
            sensor.fastestMs = fastestMs;
        }
        if (!logTypes.empty()) {
            desc.device.logTypes = std::move(logTypes);
        }
        Connect(desc);
    }

    template <typename Page> std::unique_ptr<Page> MakePage()
    {
        auto page = std::make_unique<Page>(host);
        page->SetConfigData(&config);
        page->resize(600, 420);
        return page;
    }

    static void Type(QWidget& page, int id, const QString& text)
    {
        QLineEdit* edit = FindControl<QLineEdit>(&page, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }
    static QString Text(QWidget& page, int id)
    {
        QLineEdit* edit = FindControl<QLineEdit>(&page, id);
        return edit ? edit->text() : QStringLiteral("<no edit %1>").arg(id);
    }
    // The texts of the boxes shown so far, each once.
    QString LastBox() const { return BoxTexts().empty() ? QString() : BoxTexts().back(); }
    uint32_t LastBoxStyle() const { return prompts.Boxes().empty() ? 0xFFFF : prompts.Boxes().back().style; }

    // The instrument's log configuration the wizard programs from the record.
    CDataLogConfiguration Programmed() const
    {
        CDataLogConfiguration device;
        BuildDeviceLogConfig(device, config);
        return device;
    }

    FakeLogSetupWizardHost host{services, settings};
    CLogConfigurationData_s config;
    // The last used level set-up the pages load.
    CLevelConfigurationData_s& lastUsedLevel = host.levelEntries;
};
