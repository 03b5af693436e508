#include "ui/setup/CDlgPopupSensorSetup_TDS.h"

#include "controls/BitmapResources.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

CDlgPopupSensorSetup_TDS::CDlgPopupSensorSetup_TDS(CMVesk& vesk, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new CLabel(this);
    prompt->setText(ProgramTextString(u"Enter the Total Dissolved Solids conversion factor:"));
    prompt->SetTransparent(true);
    SetControlId(prompt, kPromptLabel);
    layout->addWidget(prompt);

    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kFactorEdit);
    layout->addWidget(m_edit);

    auto* row = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    icon->SetBitmapResource(kInformationImage);
    icon->SetTransparent(true);
    icon->SetTransparentColor(QColor(0, 255, 0));
    SetControlId(icon, kInformationIcon);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* explanation = new CLabel(this);
    explanation->setText(ProgramTextString(
        u"Total dissolved solids (TDS) is calculated from specific conductivity (SC) using the following "
        u"equation: TDS = Conversion Factor * SC where Conversion Factor is in parts per million (ppm) "
        u"units. "
        u"The default conversion factor is 0.65."));
    explanation->setWordWrap(true);
    explanation->SetTransparent(true);
    SetControlId(explanation, kExplanationLabel);
    row->addWidget(explanation, 1);
    layout->addLayout(row);
    layout->addStretch(1);
    ShowFactor();
}

void CDlgPopupSensorSetup_TDS::ReadTdsFactor()
{
    float factor = 0.0f;
    uint32_t result = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Reading the TDS factor..."));
        result = m_vesk.ReadTdsFactor(&factor);
    }
    UnreadInstrumentValues reads;
    if (reads.FacadeRead(result, ProgramTextString(u"Failed to read TDS factor."))) {
        // A factor the page would refuse (0 when it was never set) opens on the default its text names.
        if (!IsFloatInRange(factor, kLowestFactor, kHighestFactor)) {
            factor = kDefaultFactor;
        }
        m_factor = factor;
        m_factorKnown = true;
        if (m_config) {
            m_config->tdsFactor = factor;
            m_config->tdsFactorKnown = true;
        }
        ShowFactor();
    } else {
        // The instrument's factor is unknown: nothing is shown, not even the configuration's, and Next
        // or Finish takes only a typed one.
        m_factorKnown = false;
        if (m_config) {
            m_config->tdsFactorKnown = false;
        }
        m_edit->clear();
    }
    reads.Tell(this);
}

bool CDlgPopupSensorSetup_TDS::UpdatePage(int leaving)
{
    if (leaving == 0) {
        if (!m_factorKnown) {
            return true;
        }
        if (m_config) {
            m_factor = m_config->tdsFactor;
        }
        ShowFactor();
        return true;
    }
    float factor = 0.0f;
    if (ReadFactorFromEdit(factor) && IsFloatInRange(factor, kLowestFactor, kHighestFactor)) {
        m_factor = factor;
        m_factorKnown = true;
        // Only a factor in range reaches the configuration, so a refused one never reaches a log set-up.
        if (m_config) {
            m_config->tdsFactor = factor;
            m_config->tdsFactorKnown = true;
        }
        return true;
    }
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconWarning, kRangeText, static_cast<double>(kLowestFactor),
                     static_cast<double>(kHighestFactor));
    m_edit->setFocus();
    return false;
}

uint32_t CDlgPopupSensorSetup_TDS::WriteTdsFactor()
{
    float factor = m_factor;
    ReadFactorFromEdit(factor);
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the TDS factor..."));
    const uint32_t result = m_vesk.WriteTdsFactor(factor);
    if (result != 0 && ReportWriteFailure(factor, result)) {
        sequence.LineLost();
    }
    return result;
}

bool CDlgPopupSensorSetup_TDS::ReportWriteFailure(float written, uint32_t code)
{
    // The write may have been taken although its answer was lost or garbled: the user learns the factor
    // the instrument now holds, or that this is unknown. A line that is gone is not asked again.
    float held = 0.0f;
    bool lineGone = false;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return m_vesk.ReadTdsFactorFromInstrument(&held); }, lineGone);
    if (readBack == 0 && held == written) {
        return false;
    }
    const QString heldText =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's TDS factor is now %1."))
                  .arg(QString::fromStdU16String(FormatTextOf(u"%.3f", static_cast<double>(held))))
            : ReadBackFailureText(readBack, u"The instrument's TDS factor could not be read back: it "
                                            u"may have taken the new factor.");
    TellFailedWrite(this, ToQString(CMVesk::FailureText(ProgramText(u"Failed to write TDS factor."), code)),
                    heldText, lineGone);
    return lineGone;
}

void CDlgPopupSensorSetup_TDS::ShowFactor()
{
    m_edit->setText(QString::fromStdU16String(FormatTextOf(u"%.3f", static_cast<double>(m_factor))));
}

// The whole text must be a number, with the language's decimal sign or ".".
bool CDlgPopupSensorSetup_TDS::ReadFactorFromEdit(float& factor) const
{
    const std::optional<float> value = ReadTypedFloat(m_edit->text().toStdU16String());
    if (!value) {
        return false;
    }
    factor = *value;
    return true;
}

void CDlgPopupSensorSetup_TDS::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    // Inside the log set-up wizard the page takes the wizard's size: its picture stretches to it, so
    // that no text stands outside it.
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}
