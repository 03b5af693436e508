/*
 * Routes the selected sensor to the calibration wizard for its type. The constructor copies the
 * sensor and builds the controls; exec then lets SetupAndDispatch decide, by sensor type, whether
 * a wizard runs at once or this dialog opens. When it opens, OnCalibrate starts the wizard for the
 * chosen parameter and the dialog stays up afterwards, so another can follow. The wizards are
 * local objects run modally, so the copied sensor and the references handed to them outlive them.
 */
#include "ui/calibration/CDlgWizardCalibrateBase.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTWDialog.h"
#include "controls/ControlIds.h"
#include "controls/LostLineDialogs.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "services/CMVesk.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kOkToolTip = 41;
constexpr int kBannerBitmap = 239;

// What a sensor type leads to. SetupAndDispatch ends the dialog for the values that run a wizard
// directly and shows it for ChooseParameter and Nothing.
enum class Dispatch
{
    Pressure,
    ChooseParameter,
    PHORP,
    Conductivity,
    Olvar,
    Nothing,
};

// Types outside the listed ranges and single values fall to Nothing: 12 and 33 give Pressure, 14
// gives ChooseParameter, and 13, 25 and 26 give Nothing.
Dispatch DispatchOf(uint16_t sensorType)
{
    if ((sensorType >= 1 && sensorType <= 12) || (sensorType >= 32 && sensorType <= 34)) {
        return Dispatch::Pressure;
    }
    if (sensorType >= 14 && sensorType <= 24) {
        return Dispatch::ChooseParameter;
    }
    switch (sensorType) {
    case 27:
        return Dispatch::PHORP;
    case 35:
        return Dispatch::Conductivity;
    case 42:
        return Dispatch::Olvar;
    default:
        return Dispatch::Nothing;
    }
}

QLabel* NewLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    SetControlId(label, id);
    // Lets the background bitmap drawn by paintEvent show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

CDlgWizardCalibrateBase::CDlgWizardCalibrateBase(CDlgMainCalibrate& pane, CMVesk& vesk, ISettings& settings,
                                                 IHomePollClock* clock)
    : QDialog(&pane), m_vesk(vesk), m_settings(settings), m_clock(clock),
      m_background(LoadBitmapResource(kBackgroundBitmap))
{
    CloseWithLostLine(*this);
    pane.GetSensorAt(pane.List().GetFirstSelectedItem(), m_sensor);
    setWindowTitle(ProgramTextString(u"Select Parameter for Calibration"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(this, 1936, MessageTextWithSuffix(52, 1)), 0, 0);
    m_sensorName = NewLabel(this, kSensorName, QString());
    grid->addWidget(m_sensorName, 0, 1);
    grid->addWidget(NewLabel(this, 1949, MessageTextWithSuffix(53, 1)), 1, 0);
    m_serialNumber = NewLabel(this, kSerialNumber, QString());
    grid->addWidget(m_serialNumber, 1, 1);
    grid->addWidget(NewLabel(this, 1647, MessageTextWithSuffix(10090, 1)), 2, 0);
    m_parameters = new QComboBox(this);
    SetControlId(m_parameters, kParameterList);
    grid->addWidget(m_parameters, 2, 1);
    auto* calibrate = new QPushButton(MessageTextWithSuffix(1116, 2), this);
    SetControlId(calibrate, kCalibrateButton);
    grid->addWidget(calibrate, 2, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    auto* ok = new CBitmapButtonEx(this);
    SetControlId(ok, kIdOk);
    ok->LoadBitmaps(396, 396, 397, 395, 0);
    ok->SetToolTipText(MessageText(kOkToolTip), true);
    foot->addWidget(ok);
    layout->addLayout(foot);
    auto* banner = new QLabel(this);
    SetControlId(banner, kBanner);
    banner->setPixmap(LoadBitmapResource(kBannerBitmap));
    CDpiTools().ScaleWindowSize(banner);
    layout->addWidget(banner);

    connect(calibrate, &QPushButton::clicked, this, &CDlgWizardCalibrateBase::OnCalibrate);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

// The dispatch has to come before QDialog::exec, because that call shows the window; a wizard run
// by the dispatch has already finished when Rejected is returned.
int CDlgWizardCalibrateBase::exec()
{
    if (!SetupAndDispatch()) {
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Null when there is no device or when the call returns a negative code. The callers ask for the
// interface each time they need it and do not keep the pointer between runs.
TWSystem::ISensor_Interface* CDlgWizardCalibrateBase::GetSensorInterface() const
{
    std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    TWSystem::ISensor_Interface* sensor = nullptr;
    if (!device || static_cast<int32_t>(device->GetSensorInterface(m_sensor.sensorPort, 0, sensor)) < 0) {
        return nullptr;
    }
    return sensor;
}

bool CDlgWizardCalibrateBase::SetupAndDispatch()
{
    // Checked before anything else, so without a sensor interface even the pressure wizard, which
    // is not handed one, does not start.
    TWSystem::ISensor_Interface* sensor = GetSensorInterface();
    if (!sensor) {
        return false;
    }
    m_sensorName->setText(ToQString(m_sensor.sensorTypeText));
    m_serialNumber->setText(QString::number(m_sensor.serialNumber));
    switch (DispatchOf(m_sensor.sensorTypeId)) {
    case Dispatch::Pressure:
        RunPressureWizard();
        return false;
    case Dispatch::ChooseParameter:
        // The item data, not the position in the list, tells OnCalibrate which wizard to run, so
        // the order and the texts can change freely.
        m_parameters->addItem(MessageText(842), kPressureItem);
        m_parameters->addItem(QStringLiteral("Conductivity"), kConductivityItem);
        m_parameters->setCurrentIndex(0);
        return true;
    case Dispatch::PHORP:
        RunPHORPWizard(sensor);
        return false;
    case Dispatch::Conductivity:
        // This dialog is not on screen here, so the main window is the parent; OnCalibrate passes
        // the visible dialog instead.
        RunConductivityWizard(sensor, CTWDialog::GetMainWindow());
        return false;
    case Dispatch::Olvar:
        RunOlvarWizard(sensor);
        return false;
    case Dispatch::Nothing:
        // The dialog still opens for such a type, with its name and serial number but an empty
        // parameter list.
        break;
    }
    return true;
}

void CDlgWizardCalibrateBase::OnCalibrate()
{
    // An empty list gives -1, which matches neither item, so the button then starts nothing.
    const int item = m_parameters->currentIndex() < 0 ? -1 : m_parameters->currentData().toInt();
    TWSystem::ISensor_Interface* sensor = GetSensorInterface();
    if (!sensor) {
        return;
    }
    if (item == kPressureItem) {
        RunPressureWizard();
    } else if (item == kConductivityItem) {
        RunConductivityWizard(sensor, this);
    }
}

void CDlgWizardCalibrateBase::RunPressureWizard()
{
    // This wizard gets the copied sensor rather than the interface. SetSensor has to come before
    // exec, whose setup ends at once without a sensor.
    CDlgWizardCalibratePressure wizard(m_vesk, m_settings, nullptr);
    wizard.SetSensor(&m_sensor);
    wizard.exec();
}

void CDlgWizardCalibrateBase::RunConductivityWizard(TWSystem::ISensor_Interface* sensor, QWidget* parent)
{
    // The wizard lives on the stack for the length of its modal run, and the sensor has to be
    // attached before that run starts.
    CDlgWizFrame_CalConductivity wizard(m_vesk, parent, m_clock);
    wizard.AttachSensor(sensor);
    wizard.exec();
}

void CDlgWizardCalibrateBase::RunPHORPWizard(TWSystem::ISensor_Interface* sensor)
{
    CDlgWizFrame_CalPHORP wizard(m_vesk, CTWDialog::GetMainWindow(), m_clock);
    wizard.AttachSensor(sensor);
    wizard.exec();
}

void CDlgWizardCalibrateBase::RunOlvarWizard(TWSystem::ISensor_Interface* sensor)
{
    CDlgWizFrame_CalOlvar wizard(m_vesk, CTWDialog::GetMainWindow(), m_clock);
    wizard.AttachSensor(sensor);
    wizard.exec();
}

void CDlgWizardCalibrateBase::paintEvent(QPaintEvent*)
{
    if (!m_background.isNull()) {
        QPainter painter(this);
        CDpiTools::DrawBackgroundBitmap(painter, m_background, 0, 0, width(), height());
    }
}
