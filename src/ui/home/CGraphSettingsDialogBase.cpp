/*
 * Builds the controls of the graph settings dialogs and keeps them in step with an own copy of a
 * graph list. A GraphSettingsForm supplies what differs between the dialogs: ids, caption, title
 * tokens and how the checks run. FillGraphSelection loads the first graph into the controls; from
 * then on most handlers write a change into the graph at once. The title, the record count and the
 * parameter checks wait for SaveControlsToGraph, which a derived dialog calls after
 * ValidateSettings has succeeded. Writing files on OK is left to the derived dialogs.
 */
#include "ui/home/CGraphSettingsDialogBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/DecimalSign.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Control ids the two dialogs share.
enum : int
{
    // The title edit and the graph selection are missing here because their ids differ between the
    // dialogs and come from the form.
    kGraphCountLabel = 1886,
    kGraphCount = 1290,
    kGraphSelectionLabel = 1931,
    kTitleLabel = 1985,
    kTitleToken = 1286,
    kAddToken = 1125,
    kSeriesGroup = 1745,
    kParametersLabel = 1626,
    kParameters = 1466,
    kLineColourLabel = 1839,
    kLineColourSwatch = 1707,
    kLineColourButton = 1139,
    kMinimumLabel = 1871,
    kMinimum = 1404,
    kMaximumLabel = 1865,
    kMaximum = 1398,
    kAutoScale = 1263,
    kYGridLines = 1257,
    kXAxisGroup = 2013,
    kLogarithmic = 1559,
    kLinear = 1556,
    kSeriesLabel = 1950,
    kSeries = 1314,
    kXGridLines = 1256,
    kDisplayRecordsLabel = 2011,
    kDisplayRecords = 1448,
    kDisplayRecordsSpin = 1607,
    kOtherGroup = 1889,
    kShowTitle = 1255,
    kLegend = 1252,
    kDataPoints = 1240,
    kDataPanel = 1247,
    kTextColourLabel = 1986,
    kTextColourSwatch = 1710,
    kTextColourButton = 1213,
    kGridColourLabel = 1741,
    kGridColourSwatch = 1706,
    kGridColourButton = 1157,
    kPlotAreaGroup = 1898,
    kPlotNone = 1547,
    kPlotSolid = 1546,
    kPlotColourSwatch = 1708,
    kPlotColourButton = 1180,
    kBackgroundGroup = 1737,
    kBackgroundSolid = 1528,
    kBackgroundSwatch = 1704,
    kBackgroundButton = 1154,
    kBackgroundGradient = 1527,
    kGradientDirection = 1287,
    kStartLabel = 1739,
    kStartSwatch = 1705,
    kStartButton = 1155,
    kEndLabel = 1738,
    kEndSwatch = 1703,
    kEndButton = 1153,
    kLoadTemplate = 1162,
    kHiddenList = 1474,
    kShownList = 1476,
};

// Texts of the shared controls.
constexpr std::pair<int, uint32_t> kControlTexts[] = {
    {kGraphCountLabel, 994},
    {kGraphSelectionLabel, 1004},
    {kTitleLabel, 979},
    {kAddToken, 974},
    {kSeriesGroup, 988},
    {kParametersLabel, 989},
    {kLineColourLabel, 996},
    {kMinimumLabel, 992},
    {kMaximumLabel, 991},
    {kAutoScale, 975},
    {kYGridLines, 976},
    {kXAxisGroup, 993},
    {kLogarithmic, 977},
    {kLinear, 978},
    {kSeriesLabel, 1005},
    {kXGridLines, 976},
    {kDisplayRecordsLabel, 1003},
    {kOtherGroup, 995},
    {kShowTitle, 979},
    {kLegend, 980},
    {kDataPoints, 981},
    {kDataPanel, 982},
    {kTextColourLabel, 1002},
    {kGridColourLabel, 1006},
    {kPlotAreaGroup, 1000},
    {kPlotNone, 983},
    {kPlotSolid, 984},
    {kBackgroundGroup, 997},
    {kBackgroundSolid, 984},
    {kBackgroundGradient, 985},
    {kStartLabel, 998},
    {kEndLabel, 999},
    {kLoadTemplate, 987},
};

// The title tokens: the combo's text, and the token it appends.
struct TitleToken
{
    uint32_t nameText;
    uint32_t tokenText;
};
// The combo keeps each entry's index in this table as its item data, so the order matters:
// LoadGraphToControls preselects index 1, the entry {70, 788}.
constexpr TitleToken kTitleTokens[] = {
    {712, 787}, {70, 788}, {783, 789}, {784, 790}, {53, 792}, {785, 793}, {786, 791},
};

// The least width; FitParameterNames widens the column for longer names.
constexpr int kParameterColumnWidth = 130;
constexpr int kSolidPen = 0; // the label's pen styles: 0 solid
constexpr uint32_t kGraphNumberText = 872;
constexpr uint32_t kEmptyTitleText = 639;
constexpr uint32_t kInvalidValueText = 606;
constexpr uint32_t kMinNotBelowMaxText = 638;
constexpr uint32_t kDisplayRecordsRangeText = 880;
constexpr uint32_t kSettingsWriteFailedText = 307;
const QString kTemplateFilter = QStringLiteral("Velmora Graph Templates (*.vmgt)");

// The parameters the list never shows: their channels stay in the graph.
constexpr uint16_t kUnlistedParameters[] = {5000, 5001};

// The text must also convert, not just look numeric, because the places that store a range value
// turn a failed conversion into 0.
bool IsNumberText(const QString& text)
{
    return IsNumericText(false, true, ToWideString(text)) && ReadTypedFloat(text.toStdU16String());
}

} // namespace

CGraphSettingsDialogBase::CGraphSettingsDialogBase(const GraphSettingsForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    // The order is fixed: the handlers connect to controls that must exist, and the texts are set
    // by looking up the ids given while building. Buttons that a derived dialog adds later get
    // their text in AddActionButton.
    BuildControls();
    ConnectHandlers();
    LocalizeTexts();
}

void CGraphSettingsDialogBase::SetGraphProperties(const CGraphStackProperties& properties)
{
    // The dialog edits this copy, so the caller's list stays unchanged whatever the user does.
    m_graphs = properties;
    FillGraphSelection();
}

bool CGraphSettingsDialogBase::IsListedParameter(uint16_t parameterId)
{
    // Parameters 5000 and 5001 give false; FillParameterList then leaves them out of the visible
    // list but still enters them in the two hidden ones.
    return std::find(std::begin(kUnlistedParameters), std::end(kUnlistedParameters), parameterId) ==
           std::end(kUnlistedParameters);
}

// ---- Controls
// ------------------------------------------------------------------------------------------------

CLabel* CGraphSettingsDialogBase::AddLabel(int id, uint32_t /*textId*/, QWidget* parent)
{
    // The label stays without text until LocalizeTexts finds it by its id in kControlTexts.
    auto* label = new CLabel(parent);
    SetControlId(label, id);
    label->SetTransparent(true);
    return label;
}

CLabel* CGraphSettingsDialogBase::AddSwatch(int id, QWidget* parent)
{
    auto* swatch = new CLabel(parent);
    SetControlId(swatch, id);
    // A swatch has no colour of its own yet: ShowSwatch paints it from the graph, or ShowChannel
    // for the line colour.
    swatch->setFixedSize(36, 18);
    return swatch;
}

QPushButton* CGraphSettingsDialogBase::AddColourButton(int id, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    SetControlId(button, id);
    button->setFixedWidth(28);
    return button;
}

QPushButton* CGraphSettingsDialogBase::AddActionButton(int id, uint32_t textId)
{
    auto* button = new QPushButton(this);
    SetControlId(button, id);
    SetDlgItemTextById(this, id, textId, 0);
    // The last item of the row is the stretch from BuildControls, and the new button goes just
    // before it. With Load and the stretch the count is 2, so the first button lands at index 1,
    // the next at 2, and they follow Load in the order of the calls.
    m_actionButtons->insertWidget(m_actionButtons->count() - 1, button);
    return button;
}

void CGraphSettingsDialogBase::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(AddLabel(kGraphCountLabel, 994, this), 0, 0);
    m_graphCount = new CComboBoxExt(this);
    SetControlId(m_graphCount, kGraphCount);
    // Both this combo and the graph selection are only for display: the user sees the number of
    // graphs and the current one but cannot change either.
    m_graphCount->setEnabled(false);
    top->addWidget(m_graphCount, 0, 1);
    top->addWidget(AddLabel(kGraphSelectionLabel, 1004, this), 0, 2);
    m_graphSelection = new CComboBoxExt(this);
    SetControlId(m_graphSelection, m_form.graphSelectionId);
    m_graphSelection->setEnabled(false);
    top->addWidget(m_graphSelection, 0, 3);
    top->addWidget(AddLabel(kTitleLabel, 979, this), 1, 0);
    m_title = new QLineEdit(this);
    SetControlId(m_title, m_form.titleEditId);
    // Without title tokens the edit spans columns 1 to 3; with them it leaves column 2 to the
    // token combo and column 3 to the add button.
    top->addWidget(m_title, 1, 1, 1, m_form.titleTokens ? 1 : 3);
    // m_titleToken is made only here, so code that runs for every form must test it before use, as
    // LoadGraphToControls does.
    if (m_form.titleTokens) {
        m_titleToken = new CComboBoxExt(this);
        SetControlId(m_titleToken, kTitleToken);
        for (int i = 0; i < int(std::size(kTitleTokens)); ++i) {
            m_titleToken->AddStringWithData(MessageText(kTitleTokens[i].nameText), i);
        }
        // Sorting puts the names in order for the current language. Each item keeps its table
        // index as data, so the tokens are still found.
        m_titleToken->model()->sort(0);
        top->addWidget(m_titleToken, 1, 2);
        auto* add = new QPushButton(this);
        SetControlId(add, kAddToken);
        connect(add, &QPushButton::clicked, this, &CGraphSettingsDialogBase::OnAddTitleToken);
        top->addWidget(add, 1, 3);
    }
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    middle->addWidget(BuildSeriesGroup(), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildXAxisGroup());
    right->addWidget(BuildOtherGroup());
    middle->addLayout(right);
    auto* fills = new QVBoxLayout;
    fills->addWidget(BuildPlotAreaGroup());
    fills->addWidget(BuildBackgroundGroup());
    fills->addStretch(1);
    middle->addLayout(fills);
    layout->addLayout(middle, 1);

    // The lists of parameters not shown and shown, kept for the checks; never visible.
    m_hiddenList = new QListWidget(this);
    SetControlId(m_hiddenList, kHiddenList);
    m_hiddenList->hide();
    m_shownList = new QListWidget(this);
    SetControlId(m_shownList, kShownList);
    m_shownList->hide();

    m_actionButtons = new QHBoxLayout;
    auto* load = new QPushButton(this);
    SetControlId(load, kLoadTemplate);
    connect(load, &QPushButton::clicked, this, &CGraphSettingsDialogBase::OnLoadTemplate);
    m_actionButtons->addWidget(load);
    // This stretch must remain the row's last item, since AddActionButton inserts in front of it.
    m_actionButtons->addStretch(1);
    layout->addLayout(m_actionButtons);
    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    m_cancel = foot.cancel;
    // Only Cancel is connected here; what OK checks and stores differs, so each derived dialog
    // connects it.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CGraphSettingsDialogBase::BuildSeriesGroup()
{
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kSeriesGroup);
    auto* grid = new QGridLayout(group);
    grid->addWidget(AddLabel(kParametersLabel, 989, group), 0, 0, 1, 3);
    m_parameters = new CListCtrlEx(group);
    SetControlId(m_parameters, kParameters);
    m_parameters->AddColumn(QString(), kParameterColumnWidth);
    m_parameters->setHeaderHidden(true);
    m_parameters->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list's model has to be a QStandardItemModel: the cast gives null for another type, and
    // the methods that fill and read the list use the pointer without a test.
    m_parameterModel = qobject_cast<QStandardItemModel*>(m_parameters->model());
    grid->addWidget(m_parameters, 1, 0, 1, 3);
    grid->addWidget(AddLabel(kLineColourLabel, 996, group), 2, 0);
    m_lineColourSwatch = AddSwatch(kLineColourSwatch, group);
    grid->addWidget(m_lineColourSwatch, 2, 1);
    m_lineColourButton = AddColourButton(kLineColourButton, group);
    grid->addWidget(m_lineColourButton, 2, 2);
    grid->addWidget(AddLabel(kMinimumLabel, 992, group), 3, 0);
    m_minimum = new QLineEdit(group);
    SetControlId(m_minimum, kMinimum);
    grid->addWidget(m_minimum, 3, 1, 1, 2);
    grid->addWidget(AddLabel(kMaximumLabel, 991, group), 4, 0);
    m_maximum = new QLineEdit(group);
    SetControlId(m_maximum, kMaximum);
    grid->addWidget(m_maximum, 4, 1, 1, 2);
    m_autoScale = new QCheckBox(group);
    SetControlId(m_autoScale, kAutoScale);
    grid->addWidget(m_autoScale, 5, 0, 1, 3);
    m_yGridLines = new QCheckBox(group);
    SetControlId(m_yGridLines, kYGridLines);
    grid->addWidget(m_yGridLines, 6, 0, 1, 3);
    return group;
}

QWidget* CGraphSettingsDialogBase::BuildXAxisGroup()
{
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kXAxisGroup);
    auto* grid = new QGridLayout(group);
    m_logarithmic = new QRadioButton(group);
    SetControlId(m_logarithmic, kLogarithmic);
    m_linear = new QRadioButton(group);
    SetControlId(m_linear, kLinear);
    auto* scale = new QButtonGroup(group);
    scale->setExclusive(false);
    grid->addWidget(m_logarithmic, 0, 0, 1, 3);
    grid->addWidget(m_linear, 1, 0, 1, 3);
    grid->addWidget(AddLabel(kSeriesLabel, 1005, group), 2, 0);
    m_series = new CComboBoxExt(group);
    SetControlId(m_series, kSeries);
    // The data of an item is the value that timeAxisScale takes for it, so sorting by text does no
    // harm. The value 0 is absent because it stands for the logarithmic scale.
    m_series->AddStringWithData(MessageText(781), 1);
    m_series->AddStringWithData(MessageText(779), 3);
    m_series->AddStringWithData(MessageText(780), 2);
    m_series->model()->sort(0);
    grid->addWidget(m_series, 2, 1, 1, 2);
    m_xGridLines = new QCheckBox(group);
    SetControlId(m_xGridLines, kXGridLines);
    grid->addWidget(m_xGridLines, 3, 0, 1, 3);
    grid->addWidget(AddLabel(kDisplayRecordsLabel, 1003, group), 4, 0);
    m_displayRecords = new QLineEdit(group);
    SetControlId(m_displayRecords, kDisplayRecords);
    // Only a starting text; loading a graph replaces it with the graph's own count.
    m_displayRecords->setText(QString::number(1000));
    grid->addWidget(m_displayRecords, 4, 1);
    // The spin: two arrows that step the number in the edit within 10..50000.
    m_spin = new QWidget(group);
    SetControlId(m_spin, kDisplayRecordsSpin);
    // The spin takes the focus so that ValidateSettings can move the user to it after a bad record
    // count.
    m_spin->setFocusPolicy(Qt::StrongFocus);
    auto* arrows = new QVBoxLayout(m_spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(m_spin);
        button->setArrowType(arrow);
        // Holding an arrow down repeats its clicked signal, so the number keeps stepping.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        // The step is copied under its own name because a C++17 lambda cannot capture a structured
        // binding directly.
        connect(button, &QToolButton::clicked, this, [this, step = step] { StepDisplayRecords(step); });
        arrows->addWidget(button);
    }
    grid->addWidget(m_spin, 4, 2);
    return group;
}

QWidget* CGraphSettingsDialogBase::BuildOtherGroup()
{
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kOtherGroup);
    auto* grid = new QGridLayout(group);
    m_showTitle = new QCheckBox(group);
    SetControlId(m_showTitle, kShowTitle);
    m_legend = new QCheckBox(group);
    SetControlId(m_legend, kLegend);
    m_dataPoints = new QCheckBox(group);
    SetControlId(m_dataPoints, kDataPoints);
    m_dataPanel = new QCheckBox(group);
    SetControlId(m_dataPanel, kDataPanel);
    grid->addWidget(m_showTitle, 0, 0);
    grid->addWidget(m_legend, 0, 1, 1, 2);
    grid->addWidget(m_dataPoints, 1, 0);
    grid->addWidget(m_dataPanel, 1, 1, 1, 2);
    grid->addWidget(AddLabel(kTextColourLabel, 1002, group), 2, 0);
    m_textColourSwatch = AddSwatch(kTextColourSwatch, group);
    grid->addWidget(m_textColourSwatch, 2, 1);
    // This button and the grid colour's need no member: they are never disabled, and
    // ConnectHandlers finds them by id.
    auto* textButton = AddColourButton(kTextColourButton, group);
    grid->addWidget(textButton, 2, 2);
    grid->addWidget(AddLabel(kGridColourLabel, 1006, group), 3, 0);
    m_gridColourSwatch = AddSwatch(kGridColourSwatch, group);
    grid->addWidget(m_gridColourSwatch, 3, 1);
    auto* gridButton = AddColourButton(kGridColourButton, group);
    grid->addWidget(gridButton, 3, 2);
    return group;
}

QWidget* CGraphSettingsDialogBase::BuildPlotAreaGroup()
{
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kPlotAreaGroup);
    auto* grid = new QGridLayout(group);
    m_plotNone = new QRadioButton(group);
    SetControlId(m_plotNone, kPlotNone);
    m_plotSolid = new QRadioButton(group);
    SetControlId(m_plotSolid, kPlotSolid);
    auto* radios = new QButtonGroup(group);
    radios->setExclusive(false);
    grid->addWidget(m_plotNone, 0, 0, 1, 3);
    grid->addWidget(m_plotSolid, 1, 0);
    m_plotColourSwatch = AddSwatch(kPlotColourSwatch, group);
    grid->addWidget(m_plotColourSwatch, 1, 1);
    m_plotColourButton = AddColourButton(kPlotColourButton, group);
    grid->addWidget(m_plotColourButton, 1, 2);
    return group;
}

QWidget* CGraphSettingsDialogBase::BuildBackgroundGroup()
{
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kBackgroundGroup);
    auto* grid = new QGridLayout(group);
    m_backgroundSolid = new QRadioButton(group);
    SetControlId(m_backgroundSolid, kBackgroundSolid);
    m_backgroundGradient = new QRadioButton(group);
    SetControlId(m_backgroundGradient, kBackgroundGradient);
    auto* radios = new QButtonGroup(group);
    radios->setExclusive(false);
    grid->addWidget(m_backgroundSolid, 0, 0);
    m_backgroundSwatch = AddSwatch(kBackgroundSwatch, group);
    grid->addWidget(m_backgroundSwatch, 0, 1);
    m_backgroundButton = AddColourButton(kBackgroundButton, group);
    grid->addWidget(m_backgroundButton, 0, 2);
    grid->addWidget(m_backgroundGradient, 1, 0);
    m_gradientDirection = new CComboBoxExt(group);
    SetControlId(m_gradientDirection, kGradientDirection);
    for (uint32_t i = 0; i < 4; ++i) {
        // The item data 0 to 3 is what gradientDirection stores, with the texts 695 to 698 in the
        // same order.
        m_gradientDirection->AddStringWithData(MessageText(695 + i), intptr_t(i));
    }
    grid->addWidget(m_gradientDirection, 1, 1, 1, 2);
    grid->addWidget(AddLabel(kStartLabel, 998, group), 2, 0);
    m_startSwatch = AddSwatch(kStartSwatch, group);
    grid->addWidget(m_startSwatch, 2, 1);
    m_startButton = AddColourButton(kStartButton, group);
    grid->addWidget(m_startButton, 2, 2);
    grid->addWidget(AddLabel(kEndLabel, 999, group), 3, 0);
    m_endSwatch = AddSwatch(kEndSwatch, group);
    grid->addWidget(m_endSwatch, 3, 1);
    m_endButton = AddColourButton(kEndButton, group);
    grid->addWidget(m_endButton, 3, 2);
    return group;
}

void CGraphSettingsDialogBase::LocalizeTexts()
{
    SetWindowTextById(this, m_form.captionText);
    for (const auto& [id, textId] : kControlTexts) {
        // The form lists the labels that end in a colon. Label 1626 is in both dialogs' lists and
        // gets one in each, while 1886 gets one only in the default graph settings.
        const bool colon = std::find(m_form.labelsWithColon.begin(), m_form.labelsWithColon.end(), id) !=
                           m_form.labelsWithColon.end();
        SetDlgItemTextById(this, id, textId, colon ? 1 : 0);
    }
}

// ---- Showing a graph
// -------------------------------------------------------------------------------------------

void CGraphSettingsDialogBase::FillGraphSelection()
{
    m_graphCount->clear();
    m_graphCount->AddStringWithData(QString::number(m_graphs.numberOfGraphs), 0);
    m_graphCount->SelectByItemData(0);
    m_graphSelection->clear();
    // Both limits are needed: a list whose count exceeds kMaxGraphs still adds only kMaxGraphs
    // entries.
    for (uint32_t i = 0; i < m_graphs.numberOfGraphs && i < kMaxGraphs; ++i) {
        // The user sees numbers from 1 while the data counts from 0: the third graph reads 3 and
        // carries 2.
        m_graphSelection->AddStringWithData(
            ToQString(CWideString(LoadMessageText(kGraphNumberText).GetBuffer(), int(i + 1))), intptr_t(i));
    }
    m_graphSelection->SelectByItemData(0);
    m_currentIndex = 0;
    // Clearing comes first because LoadGraphToControls returns at once when there is no graph, and
    // the previous graph's values would otherwise stay on screen.
    ResetControls();
    LoadGraphToControls();
}

void CGraphSettingsDialogBase::ResetControls()
{
    m_title->clear();
    for (QCheckBox* check : {m_showTitle, m_xGridLines, m_dataPoints, m_legend, m_dataPanel}) {
        check->setChecked(false);
    }
    m_displayRecords->setText(QStringLiteral("0"));
    for (QRadioButton* radio :
         {m_logarithmic, m_linear, m_backgroundGradient, m_backgroundSolid, m_plotNone, m_plotSolid}) {
        radio->setChecked(false);
    }
}

void CGraphSettingsDialogBase::ShowSwatch(CLabel* swatch, uint32_t colour)
{
    // Transparency has to be off, or the background colour set below would not be seen.
    swatch->SetTransparent(false);
    swatch->SetBorderPen(Qt::black, 1, kSolidPen);
    swatch->SetBkColor(ColorRefToQColor(colour));
}

void CGraphSettingsDialogBase::LoadGraphToControls()
{
    // Filling the controls does not write back into the graph: the handlers listen to clicked,
    // activated and editingFinished, which Qt does not emit for changes made by code. Connecting
    // one of them to a signal such as toggled would break this.
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    m_showTitle->setChecked(graph->showTitle != 0);
    m_title->setText(ToQString(graph->title));
    if (m_titleToken) {
        m_titleToken->SelectByItemData(1);
    }
    m_xGridLines->setChecked(graph->timeAxisGridLines != 0);
    m_dataPoints->setChecked(graph->dataPoints != 0);
    m_legend->setChecked(graph->legend != 0);
    m_dataPanel->setChecked(graph->dataPanel != 0);
    // A form that clamps shows a stored 5 as 10, the least count allowed. The other form shows 5,
    // and ValidateSettings then refuses it while the field is enabled.
    const int records = m_form.clampDisplayRecords
                            ? std::clamp<int>(graph->displayedRecords, kMinDisplayRecords, kMaxDisplayRecords)
                            : graph->displayedRecords;
    m_displayRecords->setText(QString::number(records));
    // Black is only a start; when the list has a parameter, ShowChannel puts that channel's colour
    // here.
    m_lineColourSwatch->SetBkColor(Qt::black);
    m_lineColourSwatch->SetBorderPen(Qt::black, 1, kSolidPen);
    // One field holds both choices: 0 is logarithmic, and 1 to 3 are linear with that series kind.
    // A greater value sets neither button and leaves the series combo alone.
    if (graph->timeAxisScale == 0) {
        m_logarithmic->setChecked(true);
        m_series->setEnabled(false);
    } else if (graph->timeAxisScale <= 3) {
        m_linear->setChecked(true);
        m_series->SelectByItemData(graph->timeAxisScale);
        m_series->setEnabled(true);
    }
    // Only the value 1 means a gradient; every other value is treated as a solid background.
    const bool gradient = graph->backgroundFill == 1;
    m_backgroundSolid->setChecked(!gradient);
    m_backgroundGradient->setChecked(gradient);
    m_gradientDirection->setEnabled(gradient);
    m_startButton->setEnabled(gradient);
    m_endButton->setEnabled(gradient);
    m_backgroundButton->setEnabled(!gradient);
    // The direction is selected only for a gradient; OnGradientBackground selects it when the user
    // switches later.
    if (gradient) {
        m_gradientDirection->SelectByItemData(graph->gradientDirection);
    }
    ShowSwatch(m_backgroundSwatch, graph->backgroundColour);
    ShowSwatch(m_startSwatch, graph->gradientStartColour);
    ShowSwatch(m_endSwatch, graph->gradientEndColour);
    // The flag runs opposite to what its name suggests: 0 means a solid fill, and any other value
    // means none.
    const bool noFill = graph->plotAreaFill != 0;
    m_plotNone->setChecked(noFill);
    m_plotSolid->setChecked(!noFill);
    m_plotColourButton->setEnabled(!noFill);
    ShowSwatch(m_plotColourSwatch, graph->plotAreaColour);
    ShowSwatch(m_textColourSwatch, graph->textColour);
    ShowSwatch(m_gridColourSwatch, graph->gridLineColour);
    // The parameters come last because filling them selects a row, which in turn fills the
    // channel's controls.
    FillParameterList();
}

void CGraphSettingsDialogBase::FillParameterList()
{
    CGraphProperties* graph = CurrentGraph();
    // Rows are removed instead of calling clear(), which would drop the column and its header as
    // well.
    m_parameterModel->removeRows(0, m_parameterModel->rowCount());
    m_hiddenList->clear();
    m_shownList->clear();
    for (int i = 0; graph && i < graph->GetChannelCount(); ++i) {
        const CGraphChannelProperties* channel = graph->GetChannelAt(i);
        const QString name = ToQString(ParameterIdToText(channel->parameterId));
        // The two kinds of list differ on purpose: a visible channel of parameter 5000 gets no row
        // the user can check, yet it is entered in m_shownList, where CheckChannelRanges can find
        // it.
        if (IsListedParameter(channel->parameterId)) {
            auto* item = new QStandardItem(name);
            item->setData(channel->parameterId, Qt::UserRole);
            item->setCheckable(true);
            item->setEditable(false);
            item->setCheckState(channel->visible == 1 ? Qt::Checked : Qt::Unchecked);
            m_parameterModel->appendRow(item);
        }
        auto* entry = new QListWidgetItem(name);
        entry->setData(Qt::UserRole, channel->parameterId);
        (channel->visible == 1 ? m_shownList : m_hiddenList)->addItem(entry);
    }
    FitParameterNames();
    if (m_parameterModel->rowCount() > 0) {
        SelectItem(0);
        // The controls are filled here directly too, so they are right even if selecting row 0
        // raises no selection change.
        ShowChannel(uint16_t(m_parameterModel->item(0)->data(Qt::UserRole).toUInt()));
        EnableChannelControls(true);
        m_parameters->setFocus();
    } else {
        // Without a listed parameter there is no channel to edit, so its controls are disabled and
        // emptied.
        EnableChannelControls(false);
    }
}

void CGraphSettingsDialogBase::FitParameterNames()
{
    // Every parameter's name whole, in any language: the list grows to its longest name.
    m_parameters->resizeColumnToContents(0);
    // The column never gets narrower than 130: a longest name of 90 gives 130, and one of 180
    // gives 180.
    const int column = std::max(kParameterColumnWidth, m_parameters->columnWidth(0));
    m_parameters->setColumnWidth(0, column);
    // The frame on both sides and the width of a scroll bar are added, so that a vertical bar does
    // not cover the names.
    m_parameters->setMinimumWidth(column + 2 * m_parameters->frameWidth() +
                                  m_parameters->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int CGraphSettingsDialogBase::SelectedItem() const
{
    // Returns -1 when no row is selected. The list allows a single selection, so the first row
    // found is the only one.
    const QModelIndexList selected = m_parameters->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CGraphSettingsDialogBase::SelectItem(int item)
{
    m_parameters->setCurrentIndex(m_parameterModel->index(item, 0));
}

CGraphChannelProperties* CGraphSettingsDialogBase::SelectedChannel()
{
    const int item = SelectedItem();
    CGraphProperties* graph = CurrentGraph();
    if (item < 0 || !graph) {
        return nullptr;
    }
    // The channel is found by the row's parameter id and not by the row number: unlisted
    // parameters have no row, so row 2 may belong to a later channel. The result can be null, and
    // callers must test it.
    return graph->FindChannelByParameter(uint16_t(m_parameterModel->item(item)->data(Qt::UserRole).toUInt()));
}

void CGraphSettingsDialogBase::ShowChannel(uint16_t parameterId)
{
    CGraphProperties* graph = CurrentGraph();
    const CGraphChannelProperties* channel = graph ? graph->FindChannelByParameter(parameterId) : nullptr;
    if (!channel) {
        return;
    }
    // Three decimals are shown, so a stored 0.12345 reads 0.123, and this text is what gets stored
    // when the field is read back.
    m_minimum->setText(QString::fromStdU16String(FormatTextOf(u"%.3f", double(channel->minimum))));
    m_maximum->setText(QString::fromStdU16String(FormatTextOf(u"%.3f", double(channel->maximum))));
    m_autoScale->setChecked(channel->autoScale != 0);
    // An automatic scale sets its own range, so the typed limits are locked while it is on.
    m_minimum->setEnabled(!channel->autoScale);
    m_maximum->setEnabled(!channel->autoScale);
    m_lineColourSwatch->SetBkColor(ColorRefToQColor(channel->colour));
    m_yGridLines->setChecked(channel->valueGridLines != 0);
}

void CGraphSettingsDialogBase::EnableChannelControls(bool enable)
{
    const CGraphChannelProperties* channel = SelectedChannel();
    m_autoScale->setEnabled(enable);
    // The limits are usable only without automatic scaling. When no channel is selected, the
    // argument alone decides.
    const bool ranges = channel ? enable && !channel->autoScale : enable;
    m_maximum->setEnabled(ranges);
    m_minimum->setEnabled(ranges);
    m_lineColourButton->setEnabled(enable);
    // Only a form with this flag switches the grid line box with the channel; in the other it
    // stays as it was, and stays usable.
    if (m_form.yGridFollowsChannel) {
        m_yGridLines->setEnabled(enable);
        if (!enable) {
            m_yGridLines->setChecked(false);
        }
    }
    if (!enable) {
        // Emptying the fields does not touch any channel, since setText and clear do not emit
        // editingFinished.
        m_maximum->clear();
        m_minimum->clear();
        m_autoScale->setChecked(false);
        m_lineColourSwatch->SetTransparent(true);
    } else {
        m_lineColourSwatch->SetTransparent(false);
    }
}

// ---- Handlers
// ------------------------------------------------------------------------------------------------------

void CGraphSettingsDialogBase::ConnectHandlers()
{
    // Unlike the signals used below, this one also fires when code changes the selection, and
    // CheckChannelRanges relies on that to show the channel at fault.
    connect(m_parameters->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int item = SelectedItem();
        if (item >= 0) {
            ShowChannel(uint16_t(m_parameterModel->item(item)->data(Qt::UserRole).toUInt()));
            EnableChannelControls(true);
        } else {
            EnableChannelControls(false);
        }
        RedrawControlInParent(m_autoScale);
        RedrawControlInParent(m_yGridLines);
    });
    const auto storeRange = [this](QLineEdit* edit, bool maximum) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, maximum] {
            // The value goes to the channel selected at the moment the editing ends. Text that is
            // no number is stored as 0.
            if (CGraphChannelProperties* channel = SelectedChannel()) {
                (maximum ? channel->maximum : channel->minimum) =
                    ReadTypedFloat(edit->text().toStdU16String()).value_or(0.0f);
            }
        });
    };
    storeRange(m_maximum, true);
    storeRange(m_minimum, false);
    connect(m_autoScale, &QCheckBox::clicked, this, &CGraphSettingsDialogBase::OnAutoScaleClicked);
    connect(m_yGridLines, &QCheckBox::clicked, this, [this](bool on) {
        if (CGraphChannelProperties* channel = SelectedChannel()) {
            channel->valueGridLines = on ? 1 : 0;
        }
    });
    connect(m_lineColourButton, &QPushButton::clicked, this, [this] {
        if (CGraphChannelProperties* channel = SelectedChannel()) {
            PickColour(channel->colour, m_lineColourSwatch);
        }
    });
    // The pointer to member lets one helper bind each check box to its field. The graph is looked
    // up at every click and not captured, so the handlers still act on the right one after another
    // list was loaded.
    const auto flag = [this](QCheckBox* check, uint32_t CGraphProperties::*field) {
        connect(check, &QCheckBox::clicked, this, [this, field](bool on) {
            if (CGraphProperties* graph = CurrentGraph()) {
                graph->*field = on ? 1 : 0;
            }
        });
    };
    flag(m_xGridLines, &CGraphProperties::timeAxisGridLines);
    flag(m_dataPoints, &CGraphProperties::dataPoints);
    flag(m_dataPanel, &CGraphProperties::dataPanel);
    flag(m_legend, &CGraphProperties::legend);
    flag(m_showTitle, &CGraphProperties::showTitle);
    connect(m_logarithmic, &QRadioButton::clicked, this, [this] {
        if (m_logarithmic->isChecked()) {
            m_linear->setChecked(false);
            m_series->setEnabled(false);
            if (CGraphProperties* graph = CurrentGraph()) {
                graph->timeAxisScale = 0;
            }
        }
    });
    connect(m_linear, &QRadioButton::clicked, this, &CGraphSettingsDialogBase::OnLinearScaleClicked);
    connect(m_series, &QComboBox::activated, this, [this] {
        if (CGraphProperties* graph = CurrentGraph()) {
            // The item data is stored as it is, because the combo was filled with the field's own
            // values.
            graph->timeAxisScale = uint32_t(m_series->GetSelectedItemData());
        }
    });
    connect(m_gradientDirection, &QComboBox::activated, this, [this] {
        if (CGraphProperties* graph = CurrentGraph()) {
            graph->gradientDirection = uint32_t(m_gradientDirection->GetSelectedItemData());
        }
    });
    connect(m_backgroundSolid, &QRadioButton::clicked, this, &CGraphSettingsDialogBase::OnSolidBackground);
    connect(m_backgroundGradient, &QRadioButton::clicked, this,
            &CGraphSettingsDialogBase::OnGradientBackground);
    connect(m_plotSolid, &QRadioButton::clicked, this, &CGraphSettingsDialogBase::OnSolidPlotArea);
    connect(m_plotNone, &QRadioButton::clicked, this, &CGraphSettingsDialogBase::OnNoPlotArea);
    const auto colour = [this](QPushButton* button, uint32_t CGraphProperties::*field, CLabel* swatch) {
        connect(button, &QPushButton::clicked, this, [this, field, swatch] {
            if (CGraphProperties* graph = CurrentGraph()) {
                // PickColour gets a reference to the field inside the graph, so a confirmed colour
                // is stored without a further step.
                PickColour(graph->*field, swatch);
            }
        });
    };
    colour(m_backgroundButton, &CGraphProperties::backgroundColour, m_backgroundSwatch);
    colour(m_startButton, &CGraphProperties::gradientStartColour, m_startSwatch);
    colour(m_endButton, &CGraphProperties::gradientEndColour, m_endSwatch);
    colour(m_plotColourButton, &CGraphProperties::plotAreaColour, m_plotColourSwatch);
    // These two buttons have no member and are looked up by id, which works because BuildControls
    // ran before.
    colour(FindControl<QPushButton>(this, kTextColourButton), &CGraphProperties::textColour,
           m_textColourSwatch);
    colour(FindControl<QPushButton>(this, kGridColourButton), &CGraphProperties::gridLineColour,
           m_gridColourSwatch);
}

void CGraphSettingsDialogBase::PickColour(uint32_t& field, CLabel* swatch)
{
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red, while Qt's usual RGB order
    // would read it as blue. The conversion is needed in both directions.
    QColor colour = ColorRefToQColor(field);
    // On cancel neither the field nor the swatch changes, so the two stay equal.
    if (GetPromptSink().ShowColorDialog(this, colour)) {
        field = QColorToColorRef(colour);
        swatch->SetBkColor(colour);
    }
}

void CGraphSettingsDialogBase::OnAutoScaleClicked()
{
    const bool on = m_autoScale->isChecked();
    if (on) {
        // ValidateSettings tests the text of both limits even when they are disabled. A leftover
        // such as "abc" would block OK in a field the user can no longer edit, so it becomes 0
        // before the fields are locked.
        for (QLineEdit* edit : {m_minimum, m_maximum}) {
            if (!IsNumberText(edit->text())) {
                edit->setText(QStringLiteral("0"));
            }
        }
    }
    m_minimum->setEnabled(!on);
    m_maximum->setEnabled(!on);
    if (CGraphChannelProperties* channel = SelectedChannel()) {
        // Only the flag is stored; the channel keeps its old limits for when automatic scaling is
        // turned off.
        channel->autoScale = on ? 1 : 0;
    }
}

void CGraphSettingsDialogBase::OnLinearScaleClicked()
{
    if (!m_linear->isChecked()) {
        return;
    }
    m_logarithmic->setChecked(false);
    m_series->setEnabled(true);
    const intptr_t kind = m_series->GetSelectedItemData();
    uint32_t mode = 2;
    // Kinds 1 to 3 become the scale directly. Anything else falls back to 2, and the combo is set
    // to match, so the screen and the graph agree.
    if (kind >= 1 && kind <= 3) {
        mode = uint32_t(kind);
    } else {
        m_series->SelectByItemData(2);
    }
    if (CGraphProperties* graph = CurrentGraph()) {
        graph->timeAxisScale = mode;
    }
}

void CGraphSettingsDialogBase::OnSolidBackground()
{
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    // Only the kind of fill changes. The gradient's colours and direction stay in the graph and
    // return when the user switches back.
    graph->backgroundFill = 0;
    m_backgroundSolid->setChecked(true);
    m_backgroundGradient->setChecked(false);
    m_backgroundButton->setEnabled(true);
    ShowSwatch(m_backgroundSwatch, graph->backgroundColour);
    m_startButton->setEnabled(false);
    m_endButton->setEnabled(false);
    m_gradientDirection->setEnabled(false);
}

void CGraphSettingsDialogBase::OnGradientBackground()
{
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    m_backgroundSolid->setChecked(false);
    m_backgroundGradient->setChecked(true);
    m_gradientDirection->setEnabled(true);
    // The combo may still show another direction, because LoadGraphToControls leaves it alone for
    // a graph with a solid background.
    m_gradientDirection->SelectByItemData(graph->gradientDirection);
    m_backgroundButton->setEnabled(false);
    m_startButton->setEnabled(true);
    ShowSwatch(m_startSwatch, graph->gradientStartColour);
    m_endButton->setEnabled(true);
    ShowSwatch(m_endSwatch, graph->gradientEndColour);
    graph->backgroundFill = 1;
}

void CGraphSettingsDialogBase::OnSolidPlotArea()
{
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    m_plotSolid->setChecked(true);
    m_plotNone->setChecked(false);
    // The swatch is painted again from the graph, whose colour was kept while there was no fill.
    ShowSwatch(m_plotColourSwatch, graph->plotAreaColour);
    m_plotColourButton->setEnabled(true);
    graph->plotAreaFill = 0;
}

void CGraphSettingsDialogBase::OnNoPlotArea()
{
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    m_plotSolid->setChecked(false);
    m_plotNone->setChecked(true);
    m_plotColourButton->setEnabled(false);
    // The value 1 means no fill; plotAreaColour is left as it is for a later return to solid.
    graph->plotAreaFill = 1;
}

void CGraphSettingsDialogBase::OnAddTitleToken()
{
    const intptr_t token = m_titleToken->GetSelectedItemData();
    // The range test keeps the table from being read outside its entries if the combo gives no
    // usable index.
    if (token >= 0 && token < intptr_t(std::size(kTitleTokens))) {
        // The token goes to the end of the title, wherever the cursor is, and reaches the graph
        // only through SaveControlsToGraph.
        m_title->setText(m_title->text() + MessageText(kTitleTokens[token].tokenText));
    }
}

void CGraphSettingsDialogBase::StepDisplayRecords(int step)
{
    bool number = false;
    const int value = m_displayRecords->text().trimmed().toInt(&number);
    // Text that is no number counts as 1000, so the up arrow gives 1001. The result is clamped:
    // 50000 stays 50000 on the way up, and a typed 5 becomes 10 with either arrow.
    const int next =
        std::clamp((number ? value : 1000) + step, int(kMinDisplayRecords), int(kMaxDisplayRecords));
    m_displayRecords->setText(QString::number(next));
}

// ---- Storing and checking
// --------------------------------------------------------------------------------------------

void CGraphSettingsDialogBase::SaveControlsToGraph()
{
    // Only the values that no handler stores are collected here; the colours, scales and other
    // flags are already in the graph.
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return;
    }
    // Only listed parameters are visited, so the channels of 5000 and 5001 keep their visible
    // flag.
    for (int item = 0; item < m_parameterModel->rowCount(); ++item) {
        const QStandardItem* entry = m_parameterModel->item(item);
        if (CGraphChannelProperties* channel =
                graph->FindChannelByParameter(uint16_t(entry->data(Qt::UserRole).toUInt()))) {
            channel->visible = entry->checkState() == Qt::Checked ? 1 : 0;
        }
    }
    graph->title = ToWideString(m_title->text());
    // The cast relies on ValidateSettings: the greatest count it accepts, 50000, fits into 16
    // bits. A larger number would be stored wrapped around.
    graph->displayedRecords = uint16_t(m_displayRecords->text().trimmed().toInt());
}

bool CGraphSettingsDialogBase::CheckChannelRanges()
{
    CGraphProperties* graph = CurrentGraph();
    if (!graph) {
        return true;
    }
    std::vector<std::pair<int, uint16_t>> checked; // list item (-1 none), parameter
    // The form chooses which parameters count. Those from the visible list keep their row, so that
    // a failure can select it; those from the hidden list carry -1.
    if (m_form.checkListedParameters) {
        for (int item = 0; item < m_parameterModel->rowCount(); ++item) {
            checked.emplace_back(item, uint16_t(m_parameterModel->item(item)->data(Qt::UserRole).toUInt()));
        }
    } else {
        for (int i = 0; i < m_shownList->count(); ++i) {
            checked.emplace_back(-1, uint16_t(m_shownList->item(i)->data(Qt::UserRole).toUInt()));
        }
    }
    for (const auto& [item, parameterId] : checked) {
        const CGraphChannelProperties* channel = graph->FindChannelByParameter(parameterId);
        // The limits must differ: 0 to 10 passes, while 5 to 5 is refused like 10 to 0. With
        // automatic scaling the limits play no part and are not compared.
        if (!channel || channel->autoScale || channel->minimum < channel->maximum) {
            continue;
        }
        GetPromptSink().ShowBox(
            this, MessageText(kMinNotBelowMaxText) + ToQString(ParameterIdToText(parameterId)), 0);
        if (item >= 0) {
            // Selecting the row makes the selection handler show this channel's limits, so it must
            // happen before the minimum's text is marked for retyping.
            SelectItem(item);
        }
        m_minimum->selectAll();
        m_minimum->setFocus();
        return false;
    }
    return true;
}

bool CGraphSettingsDialogBase::ValidateSettings()
{
    // A value still being typed counts, as it would once the focus left its field.
    if (CGraphChannelProperties* channel = SelectedChannel()) {
        // A disabled field belongs to an automatic scale and is not read, which keeps the
        // channel's stored limits.
        if (m_maximum->isEnabled()) {
            channel->maximum = ReadTypedFloat(m_maximum->text().toStdU16String()).value_or(0.0f);
        }
        if (m_minimum->isEnabled()) {
            channel->minimum = ReadTypedFloat(m_minimum->text().toStdU16String()).value_or(0.0f);
        }
    }
    // A title is required only if it is to be shown; one made of blanks counts as empty.
    if (m_showTitle->isChecked() && m_title->text().trimmed().isEmpty()) {
        GetPromptSink().ShowBox(this, MessageText(kEmptyTitleText), 0);
        m_title->selectAll();
        m_title->setFocus();
        return false;
    }
    // This test is needed although the limits were stored above: "abc" became 0 there without a
    // message and would otherwise pass as a real limit.
    for (QLineEdit* edit : {m_maximum, m_minimum}) {
        if (!IsNumberText(edit->text())) {
            MessageBoxFormat(kMessageBoxIconError, kInvalidValueText);
            return false;
        }
    }
    // The result is kept and not returned at once, because one form goes on to the record count.
    // With a bad range and a count of 5 that form shows two messages, the other only the first.
    const bool ranges = CheckChannelRanges();
    if (!ranges && !m_form.checkRecordsAfterRanges) {
        return false;
    }
    // A log's graph shows all its records: its disabled count is not checked.
    if (!m_displayRecords->isEnabled()) {
        return ranges;
    }
    bool number = false;
    const int records = m_displayRecords->text().trimmed().toInt(&number);
    // The limits themselves are allowed: 10 and 50000 pass, 9 and 50001 do not.
    if (!number || records < kMinDisplayRecords || records > kMaxDisplayRecords) {
        MessageBoxFormat(0, kDisplayRecordsRangeText, int(kMinDisplayRecords), int(kMaxDisplayRecords));
        m_spin->setFocus();
        return false;
    }
    // A good record count does not make up for a failed range check, so that result decides.
    return ranges;
}

IPromptSink::FilePrompt CGraphSettingsDialogBase::TemplatePrompt()
{
    ISettings* settings = GetSettingsInterface();
    // Without settings the folder is empty, but the load and save handlers return before asking
    // for the prompt in that case.
    const QString folder =
        settings ? ToQString(settings->GetWorkingDirectoryWithSlash()) + "Templates/" : QString();
    return {folder, QStringLiteral("vmgt"), kTemplateFilter};
}

void CGraphSettingsDialogBase::OnLoadTemplate()
{
    ISettings* settings = GetSettingsInterface();
    QString path;
    if (!settings || !GetPromptSink().GetOpenFileName(this, TemplatePrompt(), path) || path.isEmpty()) {
        return;
    }
    // A file that reads without a graph, or fails midway, leaves the list as it was.
    CGraphStackProperties loaded;
    // Loading into a local list first is what protects the edited one; m_graphs is replaced only
    // after both tests have passed.
    if (!settings->LoadObjectFromFile(path.toStdString(), loaded) || !loaded.GetGraphAt(0)) {
        return;
    }
    m_graphs = loaded;
    // Showing the loaded list discards a title, checks or record count not yet stored, and the
    // template itself takes effect only when a derived dialog saves it.
    FillGraphSelection();
}

void CGraphSettingsDialogBase::ShowWriteFailed()
{
    MessageBoxFormat(kMessageBoxIconError, kSettingsWriteFailedText);
}

void CGraphSettingsDialogBase::PostToPanel(int panelIndex, int message)
{
    if (IMainView* view = GetMainView()) {
        // The message is posted, not sent, so it is handled after the calling handler has
        // returned; without a main view nothing happens.
        PostRegisteredMessage(view->Panel(panelIndex), static_cast<WindowMessage>(message));
    }
}
