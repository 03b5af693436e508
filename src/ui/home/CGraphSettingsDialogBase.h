#pragma once
// What the two graph settings dialogs share: the controls of one graph's settings (title, the
// parameters with their ranges and colours, X axis, display records, legend and the other switches,
// plot area and background), filling them from graph 1 of the edited list and back, the checks before
// the list is kept, and loading a graph template. The dialogs add their own buttons and OK.

#include "controls/IPromptSink.h"
#include "sitedb/CGraphStackProperties.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CBitmapButtonEx;
class CComboBoxExt;
class CImageExt;
class CLabel;
class CListCtrlEx;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

// How the two dialogs differ in the controls they share.
struct GraphSettingsForm
{
    uint32_t captionText;
    int titleEditId;
    int graphSelectionId;
    bool titleTokens;             // the token combo and its Add button
    bool clampDisplayRecords;     // the edit shows the stored count clamped to 10..50000
    bool yGridFollowsChannel;     // the Y grid lines check is enabled and cleared with the channel
    bool checkListedParameters;   // the range check runs over the listed parameters, not the shown ones
    bool checkRecordsAfterRanges; // the display-records check runs also after a failed range check
    std::vector<int> labelsWithColon;
};

class CGraphSettingsDialogBase : public QDialog
{
    Q_OBJECT

public:
    // Deep copies in and out.
    void SetGraphProperties(const CGraphStackProperties& properties);
    const CGraphStackProperties& GetGraphProperties() const { return m_graphs; }

    static constexpr uint16_t kMinDisplayRecords = 10;
    static constexpr uint16_t kMaxDisplayRecords = 50000;

protected:
    CGraphSettingsDialogBase(const GraphSettingsForm& form, QWidget* parent);

    // The list shown again from graph 1, as after a fill or a template load.
    void FillGraphSelection();
    // Controls into graph 1 of the list.
    void SaveControlsToGraph();
    // The checks before the list is kept; false (after the message) refuses it.
    bool ValidateSettings();
    // The Load Template button.
    void OnLoadTemplate();
    // Adds a button to the row of buttons left of OK and Cancel.
    QPushButton* AddActionButton(int id, uint32_t textId);
    CGraphProperties* CurrentGraph() { return m_graphs.GetGraphAt(m_currentIndex); }
    CGraphStackProperties& Graphs() { return m_graphs; }
    QLineEdit* DisplayRecordsEdit() const { return m_displayRecords; }
    QWidget* DisplayRecordsSpin() const { return m_spin; }
    // The file prompt of graph templates, in the Templates folder of the working folder.
    static IPromptSink::FilePrompt TemplatePrompt();
    // "Unable to write in file."
    void ShowWriteFailed();
    // Posts the message to the main view's panel of that index, when there is one.
    static void PostToPanel(int panelIndex, int message);

private:
    void BuildControls();
    QWidget* BuildSeriesGroup();
    QWidget* BuildXAxisGroup();
    QWidget* BuildOtherGroup();
    QWidget* BuildPlotAreaGroup();
    QWidget* BuildBackgroundGroup();
    CLabel* AddLabel(int id, uint32_t textId, QWidget* parent);
    CLabel* AddSwatch(int id, QWidget* parent);
    QPushButton* AddColourButton(int id, QWidget* parent);
    void LocalizeTexts();
    void ResetControls();
    void LoadGraphToControls();
    void FillParameterList();
    void ShowChannel(uint16_t parameterId);
    void EnableChannelControls(bool enable);
    CGraphChannelProperties* SelectedChannel();
    // Widens the parameter list to its longest name.
    void FitParameterNames();
    int SelectedItem() const;
    void SelectItem(int item);
    void ShowSwatch(CLabel* swatch, uint32_t colour);
    void PickColour(uint32_t& field, CLabel* swatch);
    void ConnectHandlers();
    void OnAutoScaleClicked();
    void OnLinearScaleClicked();
    void OnSolidBackground();
    void OnGradientBackground();
    void OnSolidPlotArea();
    void OnNoPlotArea();
    void OnAddTitleToken();
    void StepDisplayRecords(int step);
    bool CheckChannelRanges();
    static bool IsListedParameter(uint16_t parameterId);

    GraphSettingsForm m_form;
    CGraphStackProperties m_graphs;
    int m_currentIndex = 0;

    CComboBoxExt* m_graphCount = nullptr;
    CComboBoxExt* m_graphSelection = nullptr;
    QLineEdit* m_title = nullptr;
    CComboBoxExt* m_titleToken = nullptr;
    CListCtrlEx* m_parameters = nullptr;
    QStandardItemModel* m_parameterModel = nullptr;
    CLabel* m_lineColourSwatch = nullptr;
    QPushButton* m_lineColourButton = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QCheckBox* m_autoScale = nullptr;
    QCheckBox* m_yGridLines = nullptr;
    QRadioButton* m_logarithmic = nullptr;
    QRadioButton* m_linear = nullptr;
    CComboBoxExt* m_series = nullptr;
    QCheckBox* m_xGridLines = nullptr;
    QLineEdit* m_displayRecords = nullptr;
    QWidget* m_spin = nullptr;
    QCheckBox* m_showTitle = nullptr;
    QCheckBox* m_legend = nullptr;
    QCheckBox* m_dataPoints = nullptr;
    QCheckBox* m_dataPanel = nullptr;
    CLabel* m_textColourSwatch = nullptr;
    CLabel* m_gridColourSwatch = nullptr;
    QRadioButton* m_plotNone = nullptr;
    QRadioButton* m_plotSolid = nullptr;
    CLabel* m_plotColourSwatch = nullptr;
    QPushButton* m_plotColourButton = nullptr;
    QRadioButton* m_backgroundSolid = nullptr;
    CLabel* m_backgroundSwatch = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    QRadioButton* m_backgroundGradient = nullptr;
    CComboBoxExt* m_gradientDirection = nullptr;
    CLabel* m_startSwatch = nullptr;
    QPushButton* m_startButton = nullptr;
    CLabel* m_endSwatch = nullptr;
    QPushButton* m_endButton = nullptr;
    QListWidget* m_hiddenList = nullptr; // 1474: parameters not shown
    QListWidget* m_shownList = nullptr;  // 1476: parameters shown
    QBoxLayout* m_actionButtons = nullptr;
    CBitmapButtonEx* m_ok = nullptr;
    CBitmapButtonEx* m_cancel = nullptr;
};
