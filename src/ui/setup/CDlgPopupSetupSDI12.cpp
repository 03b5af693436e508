/*
 * Edits the bus address and the ordered output list in memory and sends both to the instrument
 * together on OK. exec runs InitDialog first, which loads the sensors, then their parameters, then
 * the stored configuration, because stored records are matched against the parameters. From then
 * on the handlers change m_outputs and the list widget in step, so a row number is also the index
 * of its record. The parameter list carries indexes into m_parameters, so that vector must not be
 * refilled while the old rows are still shown. Handlers that change a list or a selection finish
 * in UpdateButtonStates, which works out the buttons afresh from the current state.
 */
#include "ui/setup/CDlgPopupSetupSDI12.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"
#include "services/CSensor_s.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"
#include "ui/setup/SetupControls.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t kCaptionText = 1090;
constexpr uint32_t kSaveFailedText = 595;
constexpr uint32_t kAddressText = 173;
constexpr uint32_t kNoParameterText = 174;

// Pairs of control id and message text number. Up and Down have no entry because they show an
// arrow icon instead of a text.
constexpr ControlTextId kTexts[] = {
    {1609, 1091},
    {1610, 1092},
    {1935, 1076},
    {1892, 1034},
    {CDlgPopupSetupSDI12::kAddButton, 974},
    {1891, 1093},
    {CDlgPopupSetupSDI12::kRemoveButton, 1094},
};

bool Failed(uint32_t result)
{
    // The top bit marks a failure: the cast makes 0x80000000 and above negative, while zero and
    // positive codes pass as success.
    return static_cast<int32_t>(result) < 0;
}

bool SameParameter(const CSensorPortParameter_s& a, const CSensorPortParameter_s& b)
{
    // Port and parameter number alone identify a parameter. Name and unit are not compared, so a
    // stored record still matches when only those differ.
    return a.sensorPort == b.sensorPort && a.parameterNumber == b.parameterNumber;
}

} // namespace

CDlgPopupSetupSDI12::CDlgPopupSetupSDI12(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    BuildControls();
}

CDlgPopupSetupSDI12::~CDlgPopupSetupSDI12() = default;

bool CDlgPopupSetupSDI12::IsAddressCharacter(QChar c)
{
    // Plain ranges keep this to ASCII. QChar::isLetterOrNumber would also accept letters such as
    // é, which are not SDI-12 addresses.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

void CDlgPopupSetupSDI12::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_address = new QLineEdit(this);
    SetControlId(m_address, kAddressEdit);
    m_address->setMaxLength(1);
    m_address->setMaximumWidth(40);
    grid->addWidget(MakeSetupLabel(this, 1609), 0, 0);
    grid->addWidget(m_address, 0, 1, Qt::AlignLeft);
    grid->addWidget(MakeSetupLabel(this, 1610), 0, 2);
    m_sensorList = new CComboBoxExt(this);
    SetControlId(m_sensorList, kSensorList);
    m_parameterList = new CComboBoxExt(this);
    SetControlId(m_parameterList, kParameterList);
    grid->addWidget(MakeSetupLabel(this, 1935), 1, 0);
    grid->addWidget(m_sensorList, 1, 1, 1, 2);
    grid->addWidget(MakeSetupLabel(this, 1892), 2, 0);
    grid->addWidget(m_parameterList, 2, 1, 1, 2);
    m_add = MakeSetupButton(this, kAddButton);
    grid->addWidget(m_add, 3, 1, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    layout->addWidget(MakeSetupLabel(this, 1891));
    auto* row = new QHBoxLayout;
    m_outputList = new QListWidget(this);
    SetControlId(m_outputList, kOutputList);
    // The filter sees the list's key presses before the list does, which is how the Delete key
    // reaches OnRemove.
    m_outputList->installEventFilter(this);
    row->addWidget(m_outputList, 1);
    auto* moves = new QVBoxLayout;
    m_up = MakeSetupButton(this, kUpButton);
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_down = MakeSetupButton(this, kDownButton);
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch(1);
    row->addLayout(moves);
    layout->addLayout(row);
    m_remove = MakeSetupButton(this, kRemoveButton);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);

    const PopupFoot foot = AddPopupFoot(this, layout);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupSetupSDI12::OnSdi12SetupOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited comes only from the user's typing, so setText in InitDialog and clear in
    // OnAddressChange do not call the handler again.
    connect(m_address, &QLineEdit::textEdited, this, &CDlgPopupSetupSDI12::OnAddressChange);
    // activated comes only from a choice by the user. InitDialog therefore has to fill the
    // parameter list itself after it selects the first sensor.
    connect(m_sensorList, &QComboBox::activated, this, &CDlgPopupSetupSDI12::OnSensorChange);
    connect(m_parameterList, &QComboBox::activated, this, &CDlgPopupSetupSDI12::UpdateButtonStates);
    // Unlike activated, currentRowChanged also fires when code changes the row, so
    // UpdateButtonStates can run in the middle of OnRemove or Move. Their own call at the end sets
    // the final state.
    connect(m_outputList, &QListWidget::currentRowChanged, this, &CDlgPopupSetupSDI12::UpdateButtonStates);
    connect(m_add, &QPushButton::clicked, this, &CDlgPopupSetupSDI12::OnAddParameter);
    connect(m_remove, &QPushButton::clicked, this, &CDlgPopupSetupSDI12::OnRemove);
    connect(m_up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { Move(1); });

    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextsById(this, kTexts);
}

// Returns false only when the stored configuration cannot be read. When the sensors or parameters
// cannot be read the dialog still opens, but with no outputs, so OnSdi12SetupOK stops at its
// checks and writes nothing.
bool CDlgPopupSetupSDI12::InitDialog()
{
    std::vector<CSensor_s> sensors;
    if (Failed(m_vesk.CopySensorList(sensors)) ||
        Failed(m_vesk.RefreshSensorParameters(m_parameters, false))) {
        // The lists stay empty; the facade has said why.
        UpdateButtonStates();
        return true;
    }
    m_sensorList->clear();
    for (const CSensor_s& sensor : sensors) {
        m_sensorList->AddStringWithData(ToQString(sensor.sensorTypeText), sensor.sensorPort);
    }
    m_sensorList->setCurrentIndex(m_sensorList->count() > 0 ? 0 : -1);
    // Without a selection the item data may be negative, and the cast would turn -1 into port
    // 65535; max makes it 0 instead.
    m_listedPort = static_cast<uint16_t>(std::max<intptr_t>(m_sensorList->GetSelectedItemData(), 0));
    FillParameterList(m_listedPort);

    // Held in an optional so that the wait can be ended by reset before a failure box is shown;
    // otherwise it lasts until the function returns.
    std::optional<LongWait> wait(std::in_place, this, ProgramTextString(u"Reading the SDI-12 settings..."));
    uint16_t address = 0;
    std::vector<CSensorPortParameter_s> stored;
    // This test is stricter than Failed: a positive code also counts as not read, since the
    // address and records are used only after a plain 0.
    if (const uint32_t result = m_vesk.ReadSdi12Configuration(&address, stored); result != 0) {
        // The dialog does not open on settings it could not read. The facade has told a refusal; a
        // failure of the line is told here.
        wait.reset();
        if (!IsExceptionAnswerCode(result)) {
            UnreadInstrumentValues reads;
            reads.ChannelRead(
                result, ProgramTextString(u"The SDI-12 settings could not be read from the instrument."));
            reads.Tell(this);
        }
        return false;
    }
    // A stored address of 0 means no character and shows as an empty field. QChar(0) would give a
    // string of length one that looks empty. The character '0' has code 48 and is shown.
    m_address->setText(address ? QString(QChar(address)) : QString());
    // Records of parameters no sensor offers any more are dropped.
    m_outputs.clear();
    m_outputList->clear();
    for (const CSensorPortParameter_s& record : stored) {
        for (const CSensorPortParameter_s& parameter : m_parameters) {
            if (SameParameter(parameter, record)) {
                // The entry from m_parameters is kept, not the stored record, so the line shows
                // the name and unit just read from the sensors. The outer loop runs over the
                // stored records, which preserves their order.
                m_outputs.push_back(parameter);
                m_outputList->addItem(OutputLine(parameter));
                break;
            }
        }
    }
    UpdateButtonStates();
    return true;
}

int CDlgPopupSetupSDI12::exec()
{
    return ExecWhenReady(*this, InitDialog());
}

void CDlgPopupSetupSDI12::FillParameterList(uint16_t port)
{
    // Each row's data is the parameter's index in m_parameters, not its row. With parameters on
    // ports 1, 2, 1, choosing port 1 gives two rows with data 0 and 2, and ChosenParameter finds
    // the right entry from either.
    m_parameterList->clear();
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].sensorPort == port) {
            m_parameterList->AddStringWithData(ToQString(m_parameters[i].parameterName),
                                               static_cast<intptr_t>(i));
        }
    }
    m_parameterList->setCurrentIndex(m_parameterList->count() > 0 ? 0 : -1);
}

// The pointer leads into m_parameters and holds only until that vector is refilled. It is null
// when nothing is selected or the index is out of range, so callers must test it.
const CSensorPortParameter_s* CDlgPopupSetupSDI12::ChosenParameter() const
{
    const intptr_t index = m_parameterList->GetSelectedItemData();
    return index >= 0 && static_cast<size_t>(index) < m_parameters.size() ? &m_parameters[index] : nullptr;
}

bool CDlgPopupSetupSDI12::IsListed(const CSensorPortParameter_s& parameter) const
{
    return std::any_of(m_outputs.begin(), m_outputs.end(), [&](const CSensorPortParameter_s& record) {
        return SameParameter(record, parameter);
    });
}

QString CDlgPopupSetupSDI12::OutputLine(const CSensorPortParameter_s& record) const
{
    return QStringLiteral("%1 - %2 - %3")
        .arg(ToQString(m_vesk.GetSensorTextById(record.sensorPort)), ToQString(record.parameterName),
             ToQString(UnitIdToText(record.unitId)));
}

void CDlgPopupSetupSDI12::UpdateButtonStates()
{
    // With three lines, row 0 allows only Down, row 1 both moves and row 2 only Up. Without a
    // selection the row is -1, which is less than the last row, so Down needs the extra test for
    // row >= 0.
    const int row = m_outputList->currentRow();
    const int last = m_outputList->count() - 1;
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < last);
    m_remove->setEnabled(row >= 0);
    const CSensorPortParameter_s* chosen = ChosenParameter();
    // Add is offered only for a parameter not yet in the outputs, so it goes dark right after an
    // add and comes back once that line is removed.
    m_add->setEnabled(chosen && !IsListed(*chosen));
    // Disabling the button that was just pressed can leave no widget with the focus, and key
    // presses would then go nowhere. The list takes the focus in that case, but not while the
    // dialog is still hidden.
    if (isVisible() && !QApplication::focusWidget()) {
        m_outputList->setFocus();
    }
}

void CDlgPopupSetupSDI12::OnAddressChange()
{
    const QString text = m_address->text();
    // An empty field passes here so that the user can erase and retype; OnSdi12SetupOK is where an
    // empty address is turned down.
    if (text.size() == 1 && !IsAddressCharacter(text[0])) {
        m_address->clear();
    }
}

void CDlgPopupSetupSDI12::OnSensorChange()
{
    const intptr_t port = m_sensorList->GetSelectedItemData();
    // Choosing the sensor already listed leaves the parameter list alone, so the parameter
    // selected there is not lost.
    if (port >= 0 && port != m_listedPort) {
        m_listedPort = static_cast<uint16_t>(port);
        FillParameterList(m_listedPort);
    }
    UpdateButtonStates();
}

void CDlgPopupSetupSDI12::OnAddParameter()
{
    const CSensorPortParameter_s* chosen = ChosenParameter();
    // Repeats the test behind the button's state, so no duplicate gets in whichever way this is
    // called.
    if (!chosen || IsListed(*chosen)) {
        return;
    }
    // chosen points into m_parameters, so it stays valid when m_outputs grows and its storage
    // moves.
    m_outputs.push_back(*chosen);
    m_outputList->addItem(OutputLine(*chosen));
    UpdateButtonStates();
}

void CDlgPopupSetupSDI12::OnRemove()
{
    const int row = m_outputList->currentRow();
    if (row < 0) {
        return;
    }
    // The record goes before the line: takeItem can fire currentRowChanged, and UpdateButtonStates
    // then already searches the shortened m_outputs.
    m_outputs.erase(m_outputs.begin() + row);
    // takeItem hands the item over to the caller, who has to delete it.
    delete m_outputList->takeItem(row);
    // The line that moves up into the gap is selected, or the new last one. Removing row 2 of
    // three gives min(2, 1) = 1; removing the only line gives min(0, -1) = -1, no selection.
    m_outputList->setCurrentRow(std::min(row, m_outputList->count() - 1));
    UpdateButtonStates();
}

void CDlgPopupSetupSDI12::Move(int step)
{
    const int row = m_outputList->currentRow();
    const int to = row + step;
    // Row 0 with step -1 gives -1, and the last row with step 1 gives the count; both are turned
    // away before anything is swapped.
    if (row < 0 || to < 0 || to >= m_outputList->count()) {
        return;
    }
    std::swap(m_outputs[row], m_outputs[to]);
    // Taking the line out shifts the later ones up by one, so inserting at the target fits both
    // directions. Moving B down in A, B, C leaves A, C and then gives A, C, B, the same as the
    // swap in m_outputs.
    QListWidgetItem* moved = m_outputList->takeItem(row);
    m_outputList->insertItem(to, moved);
    // Taking the item out moved the selection to a neighbour. Selecting the moved line again lets
    // repeated presses carry it further.
    m_outputList->setCurrentRow(to);
    UpdateButtonStates();
}

bool CDlgPopupSetupSDI12::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_outputList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        // The key counts as handled even when no line was selected and OnRemove did nothing.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the entries, writes them together, and closes only when the instrument is known to hold
// them. After a lost or garbled answer that is decided by reading the settings back.
void CDlgPopupSetupSDI12::OnSdi12SetupOK()
{
    const QString address = m_address->text();
    // The length is tested first, because address[0] must not be read from an empty string.
    if (address.size() != 1 || !IsAddressCharacter(address[0])) {
        MessageBoxFormat(kMessageBoxIconInformation, kAddressText);
        m_address->setFocus();
        m_address->selectAll();
        return;
    }
    if (m_outputs.empty()) {
        MessageBoxFormat(kMessageBoxIconError, kNoParameterText);
        m_add->setFocus();
        return;
    }
    // The inner block ends the sequence before the dialog closes, reads back or shows a box.
    uint32_t result = 0;
    {
        const InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the SDI-12 settings..."));
        result = m_vesk.WriteSdi12Configuration(address[0].unicode(), m_outputs);
    }
    if (result == 0) {
        accept();
        return;
    }
    // The dialog stays open to try again or cancel. A refused write left the settings as they were; one
    // whose answer was lost or garbled may have been taken, so the instrument is asked what it now holds.
    QString text = ToQString(CMVesk::FailureText(LoadMessageText(kSaveFailedText), result));
    bool lineGone = false;
    if (!IsExceptionAnswerCode(result)) {
        uint16_t heldAddress = 0;
        std::vector<CSensorPortParameter_s> held;
        const uint32_t readBack = ReadBackAfterFailure(
            this, m_vesk, result, [&] { return m_vesk.ReadSdi12Configuration(&heldAddress, held); },
            lineGone);
        // Order and number count as well: this form of std::equal is false for lists of different
        // length, so two held outputs do not pass for the three that were sent.
        if (readBack == 0 && heldAddress == address[0].unicode() &&
            std::equal(held.begin(), held.end(), m_outputs.begin(), m_outputs.end(), SameParameter)) {
            // The instrument took it all; only an answer was lost.
            accept();
            return;
        }
        text += QStringLiteral("\n\n");
        // A read-back that worked but differs is shown as what the instrument holds now; one that
        // failed leaves the outcome unknown, and the text says so.
        if (readBack == 0) {
            text += QString::fromUtf16(
                        ProgramText(u"The instrument now holds SDI-12 address %1 with %2 outputs."))
                        .arg(heldAddress ? QString(QChar(heldAddress)) : QString())
                        .arg(held.size());
        } else {
            text +=
                ReadBackFailureText(readBack, u"The instrument's answer was lost: whether it took the new "
                                              u"SDI-12 settings is unknown.");
        }
    }
    GetPromptSink().ShowBox(this, text, kMessageBoxOk | kMessageBoxIconError);
    if (lineGone) {
        TellLineLost();
    }
}
