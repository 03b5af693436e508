/*
 * Lets the user choose which level output a level log records, using the control ids, mode table
 * and selection code of the level set-up wizard's own page. UpdatePage(0) brings the stored mode
 * into line with the configuration's level parameter and shows it. UpdatePage(1) turns the chosen
 * mode back into a parameter id, hands that to the configuration and, when plain depth is left,
 * reloads the reference settings.
 */
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"

#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/SamplingPageControls.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using LevelModePage = CDlgWizardLevelSetupMeasurementMode;

} // namespace

// The controls carry LevelModePage's ids because its static functions are handed this page to work
// on; a control under another id would be lost to them.
CDlgWizardLogSetupMeasurementMode::CDlgWizardLogSetupMeasurementMode(ILogSetupWizardHost& host,
                                                                     QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* choices = new QVBoxLayout;
    CLabel* question = MakeLabel(this, LevelModePage::kQuestionLabel);
    question->SetFontBold(true);
    choices->addWidget(question);
    const int groupLabels[] = {LevelModePage::kGroundWaterLabel, LevelModePage::kSurfaceWaterLabel};
    for (int group = 0; group < 2; ++group) {
        choices->addWidget(MakeLabel(this, groupLabels[group]));
        for (int i = 0; i < 3; ++i) {
            // The table holds the three ground water modes first and the three surface water modes
            // after them: the second surface water radio is entry 1 * 3 + 1 = 4.
            const LevelModePage::ModeRadio& choice = LevelModePage::kModeRadios[group * 3 + i];
            auto* radio = new QRadioButton(this);
            SetControlId(radio, choice.radioId);
            radio->setAutoExclusive(false);
            choices->addWidget(radio);
            connect(radio, &QRadioButton::clicked, this, [this, mode = choice.mode] { SelectMode(mode); });
        }
    }
    CLabel* caption = MakeLabel(this, LevelModePage::kCaptionLabel);
    caption->SetFontBold(true);
    choices->addWidget(caption);
    auto* explanation = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, LevelModePage::kInformationIcon);
    icon->SetBitmapResource(LevelModePage::kInformationBitmap);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    icon->setFixedSize(icon->size());
    CLabel* description = MakeLabel(this, LevelModePage::kDescriptionLabel);
    description->setWordWrap(true);
    explanation->addWidget(icon, 0, Qt::AlignTop);
    explanation->addWidget(description, 1);
    choices->addLayout(explanation);
    choices->addStretch(1);
    layout->addLayout(choices, 1);

    auto* diagram = new CImageExt(this);
    SetControlId(diagram, LevelModePage::kDiagram);
    diagram->SetTransparent(false);
    diagram->SetBitmapResource(LevelModePage::kNoModeBitmap);
    layout->addWidget(diagram, 0, Qt::AlignTop);
    // Comes last, since the controls that receive the texts have to exist.
    LevelModePage::LoadControlTexts(this);
}

void CDlgWizardLogSetupMeasurementMode::SelectMode(uint16_t mode)
{
    // Modes 4 to 8 pass unchanged, while 0, 3 or 9 end as 3, so a damaged or unset value still
    // selects a radio.
    LevelModePage::SelectMode(this, mode >= 4 && mode <= 8 ? mode : 3);
}

bool CDlgWizardLogSetupMeasurementMode::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    CLevelConfigurationData_s& level = config->levelSetup;
    if (mode == 0) {
        // The level parameter's id in the configuration has precedence over the sub-category
        // stored earlier.
        level.levelSubCategory = config->GetLevelParameterId();
        const uint16_t stored = level.measurementMode;
        // The stored mode is shown when it belongs to the current parameter id. Otherwise ids 4
        // and 5 serve as modes themselves and any other id falls back to 3: with parameter id 4
        // and a mode of another id, mode 4 is selected.
        if (stored >= 3 && stored <= 8 && LevelModeToParameterId(stored) == level.levelSubCategory) {
            SelectMode(stored);
        } else {
            SelectMode(level.levelSubCategory == 4 || level.levelSubCategory == 5 ? level.levelSubCategory
                                                                                  : 3);
        }
        return true;
    }
    // Kept before the lines below overwrite it, as the reset depends on the id the page was
    // entered with.
    const uint16_t previousParameterId = level.levelSubCategory;
    level.measurementMode = LevelModePage::GetSelectedMode(this);
    level.levelSubCategory = LevelModeToParameterId(level.measurementMode);
    config->SetLevelParameterId(level.levelSubCategory);
    // A change between two ids other than 3, such as 4 to 5, keeps the reference settings already
    // made.
    if (previousParameterId == 3 && level.levelSubCategory != 3) {
        // Away from plain depth the reference choice starts afresh from the last used level set-up.
        CLevelConfigurationData_s fresh;
        Host().LoadLevelSetupEntries(fresh);
        fresh.CopyReferenceTo(level);
    }
    return true;
}
