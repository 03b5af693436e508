/*
 * Keeps a list of the connected instrument's sensors in step with a vector of their records, where
 * row n of the list is record n of the vector. A refresh empties both, reads the records, adds the
 * rows, fits the columns and then reports the button states. The selected row decides which record
 * a button or a double-click acts on. After a dialog the list is read anew, as the dialog may have
 * changed what it shows. Column widths come from the settings at construction and go back to them
 * at destruction.
 */
#include "ui/calibration/CDlgMainCalibrate.h"

#include "controls/BitmapResources.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/ListAndRichEditHelpers.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "device/Catalogue.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/calibration/CDlgWizardCalibrateBase.h"
#include "ui/setup/CDlgPopupSensorSetup.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kSensorTitle = 10087; // system text "Sensor"
constexpr uint32_t kNoSensorsText = 58;  // "No sensors on this device!"
constexpr uint32_t kNotConnectedText = 193;

struct ColumnRow
{
    uint32_t messageId; // 0: no title
    int width;
};
// The icon, then sensor, serial number and the four dates.
constexpr std::array<ColumnRow, 7> kColumns{
    {{0, 35}, {0, 165}, {53, 100}, {54, 150}, {55, 150}, {56, 150}, {57, 150}}};

// Gives an empty cell for a date that stands for none: both valid and equal, or both null. A
// sensor date equal to the epoch's display time is therefore left blank, while others are
// formatted.
QString DateCell(const COleDateTime& date, const COleDateTime& noDate)
{
    const bool same = (date.IsValid() && noDate.IsValid() && date.GetDate() == noDate.GetDate()) ||
                      (date.GetStatus() == COleDateTime::kNull && noDate.GetStatus() == COleDateTime::kNull);
    return same ? QString() : ToQString(FormatDateTimeText(date, false, true));
}

} // namespace

CDlgMainCalibrate::CDlgMainCalibrate(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kSensorList);
    layout->addWidget(m_list);

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsClickable(false);
    m_list->setSortingEnabled(false);
    SelectSensorListFont(*m_list, m_settings);
    QPixmap icon = LoadBitmapResource(kSensorIconBitmap);
    m_list->SetImageList({icon});
    for (const ColumnRow& column : kColumns) {
        QString title;
        // The sensor column has message id 0 as well, since its title is a system text with its
        // own constant; its address tells it from the untitled icon column.
        if (&column == &kColumns[1]) {
            title = MessageText(kSensorTitle);
        } else if (column.messageId != 0) {
            title = MessageText(column.messageId);
        }
        m_list->AddColumn(title, column.width);
    }
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Zero stands for a column with no kept width, which FitColumns may size.
    std::vector<int> widths(kColumns.size(), 0);
    m_settings.GetSensorListColumnWidths(widths);
    m_userWidths.assign(kColumns.size(), false);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        if (widths[static_cast<size_t>(column)] > 0) {
            // A width kept while another language was shown is widened to this language's title.
            m_list->SetColumnWidthEx(
                column, std::max(widths[static_cast<size_t>(column)], m_list->TitleWidth(column)));
            m_userWidths[static_cast<size_t>(column)] = true;
        }
    }
    // Connected only after the kept widths are set, and silent while m_fitting is up, so that the
    // program's own sizing is not taken for the user's.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting && column >= 0 && column < static_cast<int>(m_userWidths.size())) {
            m_userWidths[static_cast<size_t>(column)] = true;
        }
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnDoubleClick(); });
    m_list->setFocus();
}

CDlgMainCalibrate::~CDlgMainCalibrate()
{
    // Columns the user has not sized are stored as 0, so the next session fits them again: with
    // only column 1 dragged to 200, the list is 0, 200, 0, 0, 0, 0, 0.
    std::vector<int> widths;
    for (int column = 0; column < static_cast<int>(m_userWidths.size()); ++column) {
        widths.push_back(m_userWidths[static_cast<size_t>(column)] ? m_list->header()->sectionSize(column) : 0);
    }
    m_settings.SetSensorListColumnWidths(widths);
}

void CDlgMainCalibrate::FitColumns()
{
    m_fitting = true;
    for (int column = 0; column < static_cast<int>(m_userWidths.size()); ++column) {
        if (!m_userWidths[static_cast<size_t>(column)]) {
            const int fit = std::max(m_list->ContentWidth(column), m_list->TitleWidth(column));
            // The table's width is the floor: for column 1, with 165 in the table and a short
            // title, a text 180 wide gives 180 and one 120 wide gives 165.
            const int width = std::max(kColumns[static_cast<size_t>(column)].width, fit);
            if (width != m_list->header()->sectionSize(column)) {
                m_list->SetColumnWidthEx(column, width);
            }
        }
    }
    m_fitting = false;
}

QString CDlgMainCalibrate::SerialNumberText(uint32_t serialNumber)
{
    // 1234 gives 001234, and 12345678 stays as it is.
    return QStringLiteral("%1").arg(serialNumber, 6, 10, QLatin1Char('0'));
}

bool CDlgMainCalibrate::CanSetup(uint16_t sensorType)
{
    return sensorType != 0 && sensorType <= 48;
}

bool CDlgMainCalibrate::CanCalibrate(uint16_t sensorType)
{
    // These types are refused here though CanSetup accepts them, so type 46 can be set up but not
    // calibrated; 0 and 49 fail both.
    switch (sensorType) {
    case 1:  // Temperature
    case 13: // Baro-Pressure/Temp
    case 20: // Not Used
    case 25: // Baro-Pressure 16.5 PSI
    case 46: // pH
    case 47: // ORP
        return false;
    default:
        return CanSetup(sensorType);
    }
}

bool CDlgMainCalibrate::RefreshSensorList()
{
    const LongWait wait(this, ProgramTextString(u"Reading the sensor list..."));
    ClearSensorList();
    SelectSensorListFont(*m_list, m_settings);

    m_vesk.CopySensorList(m_sensors);
    if (m_sensors.empty()) {
        // An instrument that is gone has no sensors to list: the panel says it is not connected.
        GetPromptSink().ShowBox(this, MessageText(m_vesk.IsConnected() ? kNoSensorsText : kNotConnectedText),
                                kMessageBoxIconInformation);
    }
    m_sensorsShown = static_cast<uint16_t>(m_sensors.size());
    // A result with its top bit set is a failure. The rows were already removed, so dropping the
    // records as well leaves nothing that GetSensorAt could return.
    if (static_cast<int32_t>(m_vesk.GetSensorData(m_sensors)) < 0) {
        m_sensors.clear();
        UpdateButtons();
        return false;
    }
    // m_sensorsShown was taken before the read, which is handed the vector itself, so both bounds
    // are checked.
    for (int row = 0; row < m_sensorsShown && row < static_cast<int>(m_sensors.size()); ++row) {
        AddRow(row, m_sensors[static_cast<size_t>(row)]);
    }
    // Comes after the rows, because the fit measures their texts.
    FitColumns();
    UpdateButtons();
    activateWindow();
    m_list->setFocus();
    return true;
}

void CDlgMainCalibrate::ClearSensorList()
{
    {
        // Removing the selected row would otherwise run UpdateButtons in the middle of the
        // clearing; the callers run it themselves later.
        const QSignalBlocker block(m_list->selectionModel());
        m_list->model()->removeRows(0, m_list->GetItemCount());
    }
    m_sensors.clear();
    m_sensorsShown = 0;
}

void CDlgMainCalibrate::RefreshAfterDialog(int row)
{
    if (!m_vesk.IsConnected()) {
        // The line was lost while the dialog was open: the main view's box has told the user.
        ClearSensorList();
        UpdateButtons();
        return;
    }
    RefreshSensorList();
    SelectRowAgain(row);
}

void CDlgMainCalibrate::AddRow(int row, const CSensor_s& sensor)
{
    const COleDateTime noDate(GetEpochDisplayTime());
    m_list->InsertOrSetItem(row, 0, QString());
    m_list->SetItemImage(row, 0);
    m_list->SetItemEx(row, 1, ToQString(GetSensorTypeName(sensor.sensorTypeId)));
    m_list->SetItemEx(row, 2, SerialNumberText(sensor.serialNumber));
    m_list->SetItemEx(row, 3, DateCell(sensor.lastFactoryCalDate, noDate));
    m_list->SetItemEx(row, 4, DateCell(sensor.nextFactoryCalDate, noDate));
    m_list->SetItemEx(row, 5, DateCell(sensor.lastUserCalDate, noDate));
    m_list->SetItemEx(row, 6, DateCell(sensor.nextUserCalDate, noDate));
}

bool CDlgMainCalibrate::GetSensorAt(int row, CSensor_s& sensor) const
{
    // m_sensorsShown can outlast the records after a failed read, hence the second bound. On false
    // the caller's record is left untouched.
    if (row < 0 || row >= m_sensorsShown || row >= static_cast<int>(m_sensors.size())) {
        return false;
    }
    sensor = m_sensors[static_cast<size_t>(row)];
    return true;
}

// Emits on each call, even when nothing changed; no selection or no record turns both buttons off.
void CDlgMainCalibrate::UpdateButtons()
{
    const int row = m_list->GetFirstSelectedItem();
    CSensor_s sensor;
    if (row < 0 || row >= m_list->GetItemCount() || !GetSensorAt(row, sensor)) {
        emit ButtonStatesChanged(false, false);
        return;
    }
    emit ButtonStatesChanged(CanCalibrate(sensor.sensorTypeId), CanSetup(sensor.sensorTypeId));
}

void CDlgMainCalibrate::SelectRowAgain(int row)
{
    // The row is remembered by position, not by sensor: if row 3 was selected and only three rows
    // came back, nothing is selected again and both buttons go off.
    if (row >= 0 && row < m_list->GetItemCount()) {
        m_list->SelectItem(row);
    }
    UpdateButtons();
}

bool CDlgMainCalibrate::CalibrateSelectedSensor()
{
    // Taken before the dialog, because the refresh removes the rows and their selection with them.
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0) {
        return false;
    }
    {
        // The inner block destroys the dialog before the list is read again.
        CDlgWizardCalibrateBase selection(*this, m_vesk, m_settings, m_engineClock);
        selection.exec();
    }
    RefreshAfterDialog(row);
    return true;
}

bool CDlgMainCalibrate::SetupSelectedSensor()
{
    const int row = m_list->GetFirstSelectedItem();
    CSensor_s sensor;
    if (row < 0 || !GetSensorAt(row, sensor)) {
        return false;
    }
    RunSensorSetup(sensor.sensorPort);
    IMainView* view = GetMainView();
    // Posted whatever the dialog's outcome, which is not looked at, and before the list is read
    // again.
    PostRegisteredMessage(view ? view->Panel(kHomePanelIndex) : nullptr,
                          WindowMessage::SensorCalibrationChanged);
    RefreshAfterDialog(row);
    return true;
}

void CDlgMainCalibrate::RunSensorSetup(uint16_t sensorPort)
{
    CDlgPopupSensorSetup setup(m_vesk, this);
    setup.SetPortNumber(sensorPort);
    setup.exec();
}

void CDlgMainCalibrate::OnDoubleClick()
{
    CSensor_s sensor;
    if (!GetSensorAt(m_list->GetFirstSelectedItem(), sensor) || sensor.sensorTypeId == 1 ||
        sensor.sensorTypeId == 20) {
        return;
    }
    SetupSelectedSensor();
}
