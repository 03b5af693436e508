/*
 * Moves two float registers of the instrument into two edit fields and back. exec calls InitDialog
 * before the dialog is shown; each value is read and judged on its own, so one can be missing
 * while the other is filled in. OnOk takes both entries, keeps them in the members and writes
 * salinity first, then the barometric value, closing only after both writes succeeded. Reading and
 * writing each fetch the channel and address anew and treat a missing channel as a failure.
 */
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr uint32_t kRegisterTimeoutMs = 500;
constexpr uint16_t kRegisterRetries = 3;

// The framework's float text, with the language's decimal sign.
QString FloatText(float value)
{
    // %g gives up to six significant digits and drops trailing zeros: 35.0 shows as 35, 1013.25 in
    // full and 1013.2567 as 1013.26.
    return ToQString(CWideString(u"%g", static_cast<double>(value)));
}

CLabel* AddLabel(QWidget* dialog, QBoxLayout* layout, const QString& text)
{
    auto* label = new CLabel(dialog);
    label->setText(text);
    label->SetTransparent(true);
    layout->addWidget(label);
    return label;
}

// The edit with its unit beside it: the instrument holds the pressure in mbar, the salinity in PSU.
void AddValueRow(QWidget* dialog, QBoxLayout* layout, QLineEdit* edit, const char* unit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    AddLabel(dialog, row, QString::fromLatin1(unit))->SetStaticStyle(CLabel::kStaticLeftNoWordWrap);
    layout->addLayout(row);
}

} // namespace

CDlgPopup_SensorSetup_Zephal::CDlgPopup_SensorSetup_Zephal(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    setWindowTitle(ProgramTextString(u"Zephal Setup"));
    // Comes after the title is set, since the width is measured from it.
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    auto* layout = new QVBoxLayout(this);
    AddLabel(this, layout, ProgramTextString(u"Default Barometric Value:"));
    m_barometricEdit = new QLineEdit(this);
    SetControlId(m_barometricEdit, kBarometricEdit);
    AddValueRow(this, layout, m_barometricEdit, "mbar");
    AddLabel(this, layout, ProgramTextString(u"Default Salinity Value:"));
    m_salinityEdit = new QLineEdit(this);
    SetControlId(m_salinityEdit, kSalinityEdit);
    AddValueRow(this, layout, m_salinityEdit, "PSU");
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);
    // Enter in either field presses OK.
    foot.ok->setDefault(true);
    connect(foot.ok, &QAbstractButton::clicked, this, &CDlgPopup_SensorSetup_Zephal::OnOk);
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CDlgPopup_SensorSetup_Zephal::InitDialog()
{
    // Holding the shared pointer keeps the channel object alive through both reads, even if the
    // facade lets go of it meanwhile.
    const std::shared_ptr<CModbusComm> channel = m_vesk.GetChannel();
    const uint8_t address = m_vesk.GetDeviceAddress();
    UnreadInstrumentValues reads;
    std::optional<LongWait> wait(std::in_place, this,
                                 ProgramTextString(u"Reading the probe's default values..."));
    // A value that could not be read stays empty: OK writes only what was read or typed.
    const auto show = [&](uint16_t reg, float& kept, QLineEdit* edit, const char16_t* failureText) {
        float value = 0.0f;
        // Without a channel the result is kMbNoConnection, so a missing connection takes the same
        // path as a failed read.
        const uint32_t result =
            channel ? channel->ReadFloat(address, reg, value, kRegisterTimeoutMs, kRegisterRetries)
                    : kMbNoConnection;
        // The member changes only together with its field. After a failed read it keeps its former
        // value while the field goes empty.
        if (reads.ChannelRead(result, ProgramTextString(failureText))) {
            kept = value;
            edit->setText(FloatText(value));
        } else {
            edit->clear();
        }
    };
    show(kDefaultSalinityRegister, m_defaultSalinity, m_salinityEdit,
         u"Failed to read the salinity value from the Olvar unit");
    show(kDefaultBarometricRegister, m_defaultBarometric, m_barometricEdit,
         u"Failed to read the barometric value from the Olvar unit");
    // The wait ends before Tell, so no box has to appear while it is still running.
    wait.reset();
    reads.Tell(this);
}

int CDlgPopup_SensorSetup_Zephal::exec()
{
    // The values are in place when the dialog appears. A failed read does not keep it from
    // opening, since both values can still be typed.
    InitDialog();
    return QDialog::exec();
}

void CDlgPopup_SensorSetup_Zephal::OnOk()
{
    // Work is done on copies, so a bad salinity entry does not leave a new barometric value in the
    // members.
    float barometric = m_defaultBarometric;
    float salinity = m_defaultSalinity;
    // The fields are taken from top to bottom, and the first one turned down ends the attempt
    // before anything is written.
    if (!ReadFloatEntry(m_barometricEdit, barometric) || !ReadFloatEntry(m_salinityEdit, salinity)) {
        return;
    }
    // The members take the entries before the writes. DefaultBarometric and DefaultSalinity
    // therefore stand for what the instrument was given only once the dialog has been accepted.
    m_defaultBarometric = barometric;
    m_defaultSalinity = salinity;
    const std::shared_ptr<CModbusComm> channel = m_vesk.GetChannel();
    const uint8_t address = m_vesk.GetDeviceAddress();
    const InstrumentSequence sequence(this, m_vesk,
                                      ProgramTextString(u"Writing the probe's default values..."));
    const auto write = [&](uint16_t reg, float value) {
        // A null channel gives false without a call, the same outcome as a failed write.
        return channel && channel->WriteFloat(address, reg, value, kRegisterTimeoutMs, kRegisterRetries) == 0;
    };
    // A failure here returns before the second write, so the barometric register is not touched.
    if (!write(kDefaultSalinityRegister, m_defaultSalinity)) {
        GetPromptSink().ShowBox(this,
                                ProgramTextString(u"Failed to set the salinity value in the Olvar unit"),
                                kMessageBoxOk | kMessageBoxIconError);
        return;
    }
    // By now the salinity has been written. After a failure here, pressing OK again writes both
    // values once more, which does no harm to the first.
    if (!write(kDefaultBarometricRegister, m_defaultBarometric)) {
        GetPromptSink().ShowBox(this,
                                ProgramTextString(u"Failed to set the barometric value in the Olvar unit"),
                                kMessageBoxOk | kMessageBoxIconError);
        return;
    }
    accept();
}
