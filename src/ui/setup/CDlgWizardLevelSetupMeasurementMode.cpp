/*
 * Offers six level outputs as radios in two groups and keeps the description and diagram in step
 * with the checked one. The radios themselves hold the selection: SelectMode sets them from a
 * click or from the record, and GetSelectedMode reads them back when UpdatePage stores the choice.
 * The static methods find controls by id on whatever page they are given, so they depend on the
 * ids being assigned first and not on this class's members.
 */
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/LevelModeDiagram.h"
#include "controls/WidgetTexts.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/MessageTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kQuestionText = 1134;
constexpr uint32_t kGroundWaterText = 1135;
constexpr uint32_t kSurfaceWaterText = 1139;

struct RadioText
{
    int radioId;
    uint32_t textId;
};
// The first and last radio of both groups share their texts, 1136 and 1138; only the middle ones
// differ, 1137 for radio 1531 and 1158 for radio 1565.
constexpr RadioText kRadioTexts[] = {{1506, 1136}, {1531, 1137}, {1532, 1138},
                                     {1566, 1136}, {1565, 1158}, {1567, 1138}};

// Both ends count as outputs. The 0 that GetSelectedMode gives for no selection falls outside.
bool IsOutputMode(uint16_t mode)
{
    return mode >= 3 && mode <= 8;
}

CLabel* AddLabel(QWidget* page, QVBoxLayout* layout, int id, bool bold)
{
    auto* label = new CLabel(page);
    SetControlId(label, id);
    label->SetTransparent(true);
    label->SetFontBold(bold);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

// Controls are created and given their ids before any text is loaded. No mode is selected here;
// the radios stay clear and the no-mode diagram shows until UpdatePage or a click selects one.
CDlgWizardLevelSetupMeasurementMode::CDlgWizardLevelSetupMeasurementMode(QWidget* parent)
    : QWidget(parent), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = new QHBoxLayout(this);
    auto* choices = new QVBoxLayout;
    layout->addLayout(choices, 1);

    AddLabel(this, choices, kQuestionLabel, true);
    for (const int groupLabel : {kGroundWaterLabel, kSurfaceWaterLabel}) {
        choices->addSpacing(6);
        AddLabel(this, choices, groupLabel, false);
        // Index of the group's first row in kModeRadios: ground water takes rows 0 to 2 (modes 3
        // to 5), surface water rows 3 to 5 (modes 6 to 8). Reordering that table would put radios
        // under the wrong heading.
        const int first = groupLabel == kGroundWaterLabel ? 0 : 3;
        for (int i = first; i < first + 3; ++i) {
            const ModeRadio& choice = kModeRadios[i];
            auto* radio = new QRadioButton(this);
            SetControlId(radio, choice.radioId);
            // The page keeps exactly one radio checked itself; a record never chosen shows none.
            radio->setAutoExclusive(false);
            choices->addWidget(radio);
            // The clicked signal comes from the user and not from setChecked, so SelectMode can
            // set radios without calling itself again. Without auto-exclusion a click on the
            // checked radio unchecks it; SelectMode then checks it again, so a click cannot leave
            // the page without a choice.
            connect(radio, &QAbstractButton::clicked, this,
                    [this, mode = choice.mode] { SelectMode(this, mode); });
        }
    }
    choices->addSpacing(10);
    auto* caption = AddLabel(this, choices, kCaptionLabel, true);
    caption->hide();
    auto* explanation = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kInformationBitmap);
    icon->SetTransparent(true);
    icon->SetTransparentColor(QColor(0, 255, 0));
    explanation->addWidget(icon, 0, Qt::AlignTop);
    auto* descriptionColumn = new QVBoxLayout;
    AddLabel(this, descriptionColumn, kDescriptionLabel, false);
    explanation->addLayout(descriptionColumn, 1);
    choices->addLayout(explanation);
    choices->addStretch(1);

    auto* diagram = new CImageExt(this);
    SetControlId(diagram, kDiagram);
    diagram->SetTransparent(false);
    // Must precede the fixing of the size below, which takes the size the label has with this
    // bitmap.
    diagram->SetBitmapResource(kNoModeBitmap);
    // Every diagram is as large as this one; the texts beside it wrap rather than squeeze it.
    diagram->setFixedSize(diagram->size());
    layout->addWidget(diagram, 0, Qt::AlignTop);

    // Comes last because the texts are assigned by control id, so all the controls must exist by
    // now.
    LoadControlTexts(this);
}

void CDlgWizardLevelSetupMeasurementMode::LoadControlTexts(QWidget* page)
{
    SetDlgItemTextById(page, kQuestionLabel, kQuestionText, 0);
    SetDlgItemTextById(page, kGroundWaterLabel, kGroundWaterText, 0);
    SetDlgItemTextById(page, kSurfaceWaterLabel, kSurfaceWaterText, 0);
    for (const RadioText& radio : kRadioTexts) {
        SetDlgItemTextById(page, radio.radioId, radio.textId, 0);
    }
}

// A radio missing from the page is skipped like an unchecked one, so a page carrying only some of
// the six still gets an answer.
uint16_t CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(const QWidget* page)
{
    for (const ModeRadio& choice : kModeRadios) {
        const auto* radio = FindControl<QAbstractButton>(page, choice.radioId);
        if (radio && radio->isChecked()) {
            return choice.mode;
        }
    }
    return 0;
}

// Each radio is set explicitly, since auto-exclusion is off and checking one does not clear the
// rest. Mode 7 checks radio 1565 and clears the other five; a mode not in the table, such as 0,
// clears all six.
void CDlgWizardLevelSetupMeasurementMode::SelectMode(QWidget* page, uint16_t mode)
{
    for (const ModeRadio& choice : kModeRadios) {
        if (auto* radio = FindControl<QAbstractButton>(page, choice.radioId)) {
            radio->setChecked(choice.mode == mode);
        }
    }
    if (auto* description = FindControl<CLabel>(page, kDescriptionLabel)) {
        description->SetText(ToQString(LevelModeDescriptionText(mode)));
    }
    ShowLevelModeDiagram(FindControl<CImageExt>(page, kDiagram), mode);
}

// Both directions return true, so this page does not hold the user back. Entering changes only the
// controls; the record is written on leaving.
bool CDlgWizardLevelSetupMeasurementMode::UpdatePage(int leaving)
{
    if (!m_config) {
        return true;
    }
    if (leaving != 0) {
        m_config->levelSubCategory = GetSelectedMode(this);
        // Derived from the output just stored, so the two fields agree and the next entry finds
        // the same radio again.
        m_config->measurementMode = LevelModeToParameterId(m_config->levelSubCategory);
        return true;
    }
    const uint16_t output = m_config->levelSubCategory;
    const uint16_t parameter = m_config->measurementMode;
    // The stored output counts only if it is one of the six and its parameter matches the
    // record's; otherwise the parameter alone decides.
    if (IsOutputMode(output) && parameter == LevelModeToParameterId(output)) {
        SelectMode(this, output);
    } else {
        // Parameters 4 and 5 have the same numbers as ground-water modes 4 and 5, so they select
        // those radios directly; anything else falls back to mode 3. An output of 0 with parameter
        // 5 therefore selects mode 5, and an output of 0 with parameter 1 selects mode 3.
        SelectMode(this, parameter == 4 || parameter == 5 ? parameter : 3);
    }
    return true;
}

void CDlgWizardLevelSetupMeasurementMode::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Without a bitmap the page keeps the plain widget background.
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}
