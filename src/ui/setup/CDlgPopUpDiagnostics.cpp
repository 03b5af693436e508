/*
 * Shows the message counters, supply voltage and cache timeout of an attached device in a footer,
 * below four sensor pages of which at most one is visible. AttachDevice has to succeed before
 * OnInitDialog runs, since the latter refuses to start without m_view. OnInitDialog then sizes and
 * anchors the widgets the constructor made, fills the footer, enables the tab buttons that suit
 * the device family and loads the first page. After that a tab click goes through ShowPage to
 * ShowPageReading, which reads the sensor again each time, and Reset clears the counters and
 * rereads them into m_values.
 */
#include "ui/setup/CDlgPopUpDiagnostics.h"

#include "controls/CDpiTools.h"
#include "controls/CLabel.h"
#include "controls/CTWBitmapButtonEx.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/LiteralTexts.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "families/CBrannocComm.h"
#include "families/CGravlockComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/CZephalComm.h"
#include "foundation/MessageBoxes.h"
#include "ui/setup/CCtrlPage_DiagsCond.h"
#include "ui/setup/CCtrlPage_DiagsLevel.h"
#include "ui/setup/CCtrlPage_DiagsOlvar.h"
#include "ui/setup/CCtrlPage_DiagsPHORP.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

constexpr uint32_t kDiagnosticsTitleText = 10529; // "Diagnostics"
constexpr int kPressedBitmap = 560;
constexpr int kNormalBitmap = 561;
constexpr int kHotBitmap = 562;
// The dialog's size in dialog units.
constexpr int kWidthUnits = 355;
constexpr int kHeightUnits = 282;

// Listed in page index order: entry i labels the button whose click calls ShowPage(i), so a
// reordering here has to match PageWidget and the page constants.
const char* const kButtonCaptions[4] = {"Olvar", "Conductivity", "Level", "pH/ORP"};

// The view the dialog holds: the first family cast that answers.
std::shared_ptr<TWSystem::CDeviceComm> FamilyView(TWSystem::CDeviceComm& device)
{
    // The casts are tried in a fixed order, so a device that answers to several families is held
    // as the earliest one. When none answers, the last cast's empty pointer is returned and
    // AttachDevice turns it into a failure.
    if (auto view = device.AsBrannocComm()) {
        return view;
    }
    if (auto view = device.AsPellixComm()) {
        return view;
    }
    if (auto view = device.AsOvrinComm()) {
        return view;
    }
    if (auto view = device.AsZephalComm()) {
        return view;
    }
    return device.AsGravlockComm();
}

} // namespace

CDlgPopUpDiagnostics::CDlgPopUpDiagnostics(QWidget* parent)
    : CTWDialog(parent), m_olvar(new CCtrlPage_DiagsOlvar), m_conductivity(new CCtrlPage_DiagsCond),
      m_level(new CCtrlPage_DiagsLevel), m_phOrp(new CCtrlPage_DiagsPHORP)
{
    setWindowTitle(MessageText(kDiagnosticsTitleText));
    for (int i = 0; i < 4; ++i) {
        auto* button = new CTWBitmapButtonEx(this);
        SetControlId(button, kPageButtons[i]);
        button->setText(LiteralText(QString::fromUtf8(kButtonCaptions[i])));
        connect(button, &QAbstractButton::clicked, this, [this, i] { ShowPage(i); });
        m_buttons[static_cast<size_t>(i)] = button;
    }
    BuildFooter();
}

CDlgPopUpDiagnostics::~CDlgPopUpDiagnostics()
{
    // Pages not yet made windows have no parent to delete them.
    for (QWidget* page : {PageWidget(0), PageWidget(1), PageWidget(2), PageWidget(3)}) {
        // A page that OnInitDialog has made a child of this dialog is left to Qt's deletion of
        // children. The others exist when the dialog is destroyed without having been initialised.
        if (!page->parent()) {
            delete page;
        }
    }
}

// The strips around the page area, scaled from 96 dpi: the tab buttons stand in the top one and
// the footer in the bottom one. At 144 dpi the values 10, 40, 10, 180 become 15, 60, 15, 270.
QMargins CDlgPopUpDiagnostics::PageMargins(int dpi)
{
    return QMargins(MulDiv(10, dpi, 96), MulDiv(40, dpi, 96), MulDiv(10, dpi, 96), MulDiv(180, dpi, 96));
}

void CDlgPopUpDiagnostics::BuildFooter()
{
    m_footer = new QWidget(this);
    auto* grid = new QGridLayout(m_footer);
    grid->setContentsMargins(0, 0, 0, 0);
    struct Row
    {
        int labelId;
        const char* label;
        int editId;
    };
    const Row rows[] = {
        {2160, "Good Messages:", kGoodMessagesEdit},
        {2161, "Bad Messages:", kBadMessagesEdit},
        {2162, "Exceptions:", kExceptionsEdit},
        {2163, "Cache Timeout (ms):", kCacheTimeoutEdit},
        {2164, "External Power Voltage (mV):", kExternalVoltageEdit},
    };
    int index = 0;
    for (const Row& r : rows) {
        auto* label = new CLabel(m_footer);
        SetControlId(label, r.labelId);
        label->SetTransparent(true);
        label->setText(LiteralText(QString::fromUtf8(r.label)));
        auto* edit = new QLineEdit(m_footer);
        SetControlId(edit, r.editId);
        edit->setReadOnly(true);
        // The fields fill three rows in two column pairs. Index 2 lands in row 2, columns 0 and 1;
        // index 3 starts again in row 0, columns 2 and 3. Five fields leave row 2 of the right
        // pair free, and the Reset button takes that cell.
        grid->addWidget(label, index % 3, index < 3 ? 0 : 2);
        grid->addWidget(edit, index % 3, index < 3 ? 1 : 3);
        ++index;
    }
    auto* reset = new QPushButton(ProgramTextString(u"Reset"), m_footer);
    SetControlId(reset, kResetButton);
    // Push buttons in a dialog are auto-default, so a focused Reset would take over the Enter key
    // from OK and clear the counters.
    reset->setAutoDefault(false);
    grid->addWidget(reset, 2, 3, Qt::AlignLeft);
    auto* ok = new QPushButton(QStringLiteral("OK"), m_footer);
    SetControlId(ok, kIdOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton(MessageText(42), m_footer);
    SetControlId(cancel, kIdCancel);
    cancel->hide();
    grid->addWidget(ok, 3, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    connect(reset, &QPushButton::clicked, this, &CDlgPopUpDiagnostics::OnResetCounters);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns 0 once the device is held through a view of a known family, otherwise kAttachFailed.
uint32_t CDlgPopUpDiagnostics::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_view.reset();
    m_view = FamilyView(*device);
    if (!m_view) {
        return kAttachFailed;
    }
    const TWSystem::CDeviceComm* view = m_view.get();
    using namespace TWSystem;
    const bool known = CGravlockComm::IsGravlockComm(view) || CZephalComm::IsZephalComm(view) ||
                       COvrinComm::IsOvrinComm(view) || CPellixComm::IsPellixComm(view) ||
                       CBrannocComm::IsBrannocComm(view);
    return known ? 0 : kAttachFailed;
}

bool CDlgPopUpDiagnostics::OnInitDialog()
{
    if (!m_view) {
        return false;
    }
    CTWDialog::OnInitDialog();
    const int dpi = static_cast<int>(std::lround(ScreenLogicalDpi().width()));
    const QMargins margins = PageMargins(dpi);
    const QColor background = ColorRefToQColor(kBackgroundColor);
    SetBackgroundColor(background);

    // The dialog is as large as its template, or as its pages and foot need.
    const QSize units = DialogBaseUnits(*this);
    QSize pageArea;
    for (int i = 0; i < 4; ++i) {
        pageArea = pageArea.expandedTo(PageWidget(i)->sizeHint());
    }
    // Dialog units are quarters of the base width and eighths of the base height: with base units
    // of 8 by 16, 355 by 282 gives 710 by 564 pixels. The footer counts towards the width only,
    // because its height is already reserved in the bottom margin.
    const int width =
        std::max(MulDiv(kWidthUnits, units.width(), 4),
                 std::max(pageArea.width(), m_footer->sizeHint().width()) + margins.left() + margins.right());
    const int height = std::max(MulDiv(kHeightUnits, units.height(), 8),
                                pageArea.height() + margins.top() + margins.bottom());
    resize(width, height);
    // The starting size is also the smallest, so resizing can't squeeze the pages below their size
    // hints.
    SetMinTrackSize(QSize(width, height));

    for (int i = 0; i < 4; ++i) {
        auto* page = static_cast<CTWDialog*>(PageWidget(i));
        page->CreateChild(this);
        page->SetBackgroundColor(background);
        page->resize(width - margins.left() - margins.right(), height - margins.top() - margins.bottom());
        page->move(margins.left(), margins.top());
        AddAnchor(page, margins.left(), margins.top(), margins.right(), margins.bottom());
    }
    const int footerMargin = MulDiv(10, dpi, 96);
    m_footer->resize(width - margins.left() - margins.right(), m_footer->sizeHint().height());
    // Placed from the bottom edge up, and anchored left, right and bottom, so it widens with the
    // dialog but keeps its height.
    m_footer->move(margins.left(), height - footerMargin - m_footer->height());
    AddAnchor(m_footer, margins.left(), -1, margins.right(), footerMargin);

    SetupTabButtons();
    // Measured after SetupTabButtons has loaded the bitmaps; the first button's size spaces all
    // four.
    const QSize button = m_buttons[0]->size();
    for (int i = 0; i < 4; ++i) {
        CTWBitmapButtonEx* b = m_buttons[static_cast<size_t>(i)];
        // The bottom edge of each button meets the top of the page area: with a top margin of 40
        // and a button 24 high, y is 16.
        b->move(margins.left() + i * button.width(), margins.top() - button.height());
        AddAnchor(b, margins.left() + i * button.width(), margins.top() - button.height(), -1, -1);
    }

    // The footer's values and the first page are one reading: one box tells what could not be read.
    uint32_t failure = 0;
    {
        const DiagnosticsReadFailures failures;
        ReadCounters();
        EnableButtonsByFamily();
        // EnableButtonsByFamily has to come first, as it sets m_firstPage. ShowPage would be wrong
        // here, since it collects its own failures and would tell them separately from those of
        // the footer.
        ShowPageReading(m_firstPage);
        failure = failures.First();
    }
    TellUnreadDiagnostics(this, failure);
    return true;
}

void CDlgPopUpDiagnostics::SetupTabButtons()
{
    const QColor background = ColorRefToQColor(kBackgroundColor);
    for (CTWBitmapButtonEx* b : m_buttons) {
        b->SetTextColors(ColorRefToQColor(0xFFFFFF), ColorRefToQColor(0), ColorRefToQColor(0),
                         ColorRefToQColor(0x808080));
        // The normal bitmap also serves as the fourth state, which has no picture of its own.
        b->LoadBitmaps(kNormalBitmap, kHotBitmap, kPressedBitmap, kNormalBitmap);
        b->SetStateFonts(true);
        QPalette palette = b->palette();
        palette.setColor(QPalette::Button, background);
        b->setPalette(palette);
    }
}

// Reads all five footer values in one call, with the wait notice up until they are in their
// fields. Needs m_view.
void CDlgPopUpDiagnostics::ReadCounters()
{
    const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
    using Value = DiagnosticsValue;
    m_values.Read(*m_view, {Value::kGoodMessages, Value::kBadMessages, Value::kExceptions,
                            Value::kExternalVoltage, Value::kCacheTimeout});
    ShowCounters();
    m_values.ShowIn(this, Value::kExternalVoltage, kExternalVoltageEdit);
    m_values.ShowIn(this, Value::kCacheTimeout, kCacheTimeoutEdit);
}

void CDlgPopUpDiagnostics::EnableButtonsByFamily()
{
    using namespace TWSystem;
    // Starts at 0 so that a call that leaves it unfilled doesn't enable the Level button in the
    // type 5 case below.
    uint16_t type = 0;
    m_view->GetDeviceTypeId(type);
    // Every button is switched off first, so each branch only names what its family offers. The
    // pH/ORP button comes on for one family alone, the one that gets all four.
    for (CTWBitmapButtonEx* b : m_buttons) {
        b->DisableButton();
    }
    const CDeviceComm* view = m_view.get();
    if (CGravlockComm::IsGravlockComm(view)) {
        for (CTWBitmapButtonEx* b : m_buttons) {
            b->SetToolTipText(ProgramTextString(u"Next (Alt+Right), Back (Alt+Left)"));
            b->EnableButton();
        }
        m_firstPage = kOlvarPage;
    } else if (CZephalComm::IsZephalComm(view)) {
        m_buttons[kOlvarPage]->EnableButton();
        m_firstPage = kOlvarPage;
    } else if (COvrinComm::IsOvrinComm(view)) {
        m_buttons[kConductivityPage]->EnableButton();
        if (type == 5) {
            m_buttons[kLevelPage]->EnableButton();
        }
        m_firstPage = kConductivityPage;
    } else {
        m_buttons[kLevelPage]->EnableButton();
        m_firstPage = kLevelPage;
    }
}

QWidget* CDlgPopUpDiagnostics::PageWidget(int page) const
{
    switch (page) {
    case kOlvarPage:
        return m_olvar;
    case kConductivityPage:
        return m_conductivity;
    case kLevelPage:
        return m_level;
    // Any other index also yields the pH/ORP page, so the result is never null for a bad number;
    // ShowPageReading checks the range itself.
    default:
        return m_phOrp;
    }
}

void CDlgPopUpDiagnostics::ShowPage(int page)
{
    uint32_t failure = 0;
    {
        const DiagnosticsReadFailures failures;
        ShowPageReading(page);
        failure = failures.First();
    }
    TellUnreadDiagnostics(this, failure);
}

// Leaves no page visible and no button pressed when the index is out of range, no device is held,
// or the device lacks the interface the page needs. In the switch, break means values were loaded
// and the page may appear, while return keeps the area blank.
void CDlgPopUpDiagnostics::ShowPageReading(int page)
{
    for (int i = 0; i < 4; ++i) {
        PageWidget(i)->hide();
        m_buttons[static_cast<size_t>(i)]->ShowReleased();
    }
    if (page < 0 || page > 3 || !m_view) {
        return;
    }
    TWSystem::CDeviceComm& d = *m_view;
    switch (page) {
    case kOlvarPage:
        if (auto* sensor = d.GetZephalInterface()) {
            m_olvar->LoadValues(sensor);
            break;
        }
        return;
    case kConductivityPage:
        if (auto* sensor = d.GetConductivityPTLInterface()) {
            m_conductivity->LoadValues(sensor);
            break;
        }
        return;
    case kLevelPage:
        if (auto* sensor = d.GetPressureTempLevelInterface()) {
            m_level->LoadValues(sensor);
            break;
        }
        return;
    default:
        if (auto* sensor = d.GetPHORPInterface()) {
            m_phOrp->LoadValues(sensor);
            break;
        }
        return;
    }
    // Shown only after LoadValues, so the page doesn't appear with the readings of an earlier
    // visit.
    PageWidget(page)->show();
    m_buttons[static_cast<size_t>(page)]->ShowPressed();
}

// Gives -1 when no page is showing, as after a page whose interface was missing.
int CDlgPopUpDiagnostics::CurrentPage() const
{
    for (int i = 0; i < 4; ++i) {
        // isHidden looks at the page's own state, so the answer holds even while the dialog itself
        // isn't on screen; isVisible would be false for every page then.
        if (!PageWidget(i)->isHidden()) {
            return i;
        }
    }
    return -1;
}

void CDlgPopUpDiagnostics::OnResetCounters()
{
    uint32_t result = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Clearing the message counters..."));
        result = m_view->ClearMessageCounters();
        // Reread even if the clear failed, so the fields show what the device reports rather than
        // assumed zeros. The voltage and the timeout keep their earlier reading. The scope ends
        // the wait notice before a message box opens.
        m_values.ReadCounters(*m_view);
    }
    ShowCounters();
    // A failed clear is told ahead of a failed reread, so one press of Reset leads to one box.
    if (result != 0) {
        ShowErrorMessageBox(ProgramTextString(u"Failed to clear message counters."), result, this);
    } else if (!m_values.CountersRead()) {
        // The counters left empty after a clear that took are told in its box.
        GetPromptSink().ShowBox(this, DiagnosticsValues::CountersNotReadAfterClearText(),
                                kMessageBoxIconWarning);
    } else {
        GetPromptSink().ShowBox(this, ProgramTextString(u"Message counters cleared."),
                                kMessageBoxIconInformation);
    }
}

// Shared by the first reading and the reset. The edits have no member pointers and are reached by
// control id, so these ids have to match the table in BuildFooter.
void CDlgPopUpDiagnostics::ShowCounters()
{
    m_values.ShowIn(this, DiagnosticsValue::kGoodMessages, kGoodMessagesEdit);
    m_values.ShowIn(this, DiagnosticsValue::kBadMessages, kBadMessagesEdit);
    m_values.ShowIn(this, DiagnosticsValue::kExceptions, kExceptionsEdit);
}
