/*
 * Lets the user pick a site and type a log name, and moves both between the controls and the
 * wizard's configuration through UpdatePage. The constructor fills the combo from the site
 * database and preselects the instrument's site. The combo keeps names only, so the site's record
 * is fetched again by name when the page is stored. The site list popup can change the database,
 * so the combo is refilled after it is accepted.
 */
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/mydata/CDlgPopUpSiteList.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

constexpr uint32_t kLogNameText = 10074;
constexpr uint32_t kSiteNameText = 10059;
constexpr uint32_t kSiteTip = 97;
constexpr uint32_t kNoSiteText = 203;
constexpr uint32_t kNoLogNameText = 204;
constexpr uint32_t kInvalidNameCaption = 130;
// The edit enforces this limit, also on text set by code: a longer name from the configuration is
// cut when it is shown, and the cut name is what UpdatePage stores back.
constexpr int kMaxLogName = 32;

// May give null; each caller tests for that before using it.
ILocationMaster* Locations()
{
    return GetLocationMasterInterface();
}

} // namespace

CDlgWizardLogSetupBasicInformation::CDlgWizardLogSetupBasicInformation(ILogSetupWizardHost& host,
                                                                       QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* grid = new QGridLayout(this);
    auto label = [&](int id, uint32_t textId) {
        auto* l = new CLabel(this);
        SetControlId(l, id);
        l->setText(MessageText(textId));
        l->SetTransparent(true).SetFontBold(true);
        return l;
    };
    grid->addWidget(label(kSiteLabel, kSiteNameText), 0, 0);
    m_sites = new CComboBoxExt(this);
    SetControlId(m_sites, kSiteCombo);
    grid->addWidget(m_sites, 1, 0);
    m_siteList = new CBitmapButtonEx(this);
    SetControlId(m_siteList, kSiteListButton);
    m_siteList->LoadBitmaps(409, 409, 410, 408, 0);
    m_siteList->SetToolTipText(MessageText(kSiteTip), true);
    grid->addWidget(m_siteList, 1, 1);
    grid->addWidget(label(kLogNameLabel, kLogNameText), 2, 0);
    m_logName = new QLineEdit(this);
    SetControlId(m_logName, kLogNameEdit);
    m_logName->setMaxLength(kMaxLogName);
    grid->addWidget(m_logName, 3, 0);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    connect(m_siteList, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBasicInformation::OnSiteList);

    // FillSiteCombo ignores case and this second step does not, so if the list holds both "River"
    // and "RIVER" the exact spelling wins. When the instrument gives no name, or none matches
    // exactly, the choice made by FillSiteCombo stays.
    FillSiteCombo();
    SelectSiteByName(ToQString(Host().Vesk().GetSiteName()));
}

// Without a database, or when reading it fails, this returns before the combo is cleared, so
// earlier entries and their selection stay.
void CDlgWizardLogSetupBasicInformation::FillSiteCombo()
{
    ILocationMaster* locations = Locations();
    if (!locations) {
        return;
    }
    CLocationHeader header;
    const int result = locations->LoadSites(header, 1);
    if (result != 0) {
        ShowSiteListReadError(result);
        return;
    }
    m_sites->clear();
    QString deviceSite = ToQString(Host().Vesk().GetSiteName());
    if (deviceSite.isEmpty()) {
        deviceSite = QStringLiteral("Default Site");
    }
    // These pointers are borrowed from header, which owns the records and has to live until the
    // loop below is done. Null records are left out here, so the sort and the loop need no test.
    std::vector<CLocation*> sorted;
    for (const auto& record : header.locations) {
        if (record) {
            sorted.push_back(record.get());
        }
    }
    SortSiteList(sorted);
    // The first entry is the fallback and each later match replaces it. With "Alpha", "Default
    // Site", "River" and an instrument site of "river", selected goes from 0 to 2. An empty list
    // leaves -1, which StoreSelectedSite refuses.
    int selected = -1;
    for (const CLocation* site : sorted) {
        const QString name = ToQString(site->name);
        m_sites->addItem(name);
        if (selected < 0 || name.compare(deviceSite, Qt::CaseInsensitive) == 0) {
            selected = m_sites->count() - 1;
        }
    }
    m_sites->setCurrentIndex(selected);
}

// Case counts here, unlike in FillSiteCombo: "river" does not select "River".
int CDlgWizardLogSetupBasicInformation::SelectSiteByName(const QString& name)
{
    if (name.isEmpty()) {
        return 1;
    }
    int match = -1;
    for (int i = 0; i < m_sites->count(); ++i) {
        if (m_sites->itemText(i) == name) {
            match = i;
        }
    }
    if (match < 0) {
        return -1;
    }
    m_sites->setCurrentIndex(match);
    return 0;
}

void CDlgWizardLogSetupBasicInformation::OnSiteList()
{
    ILocationMaster* locations = Locations();
    if (!locations) {
        return;
    }
    CDlgPopUpSiteList list(Host().Vesk(), *locations, CDlgPopUpSiteList::kModeManage,
                           m_sites->currentText().trimmed(), this);
    if (list.exec() != QDialog::Accepted) {
        return;
    }
    // Read before the refill, because FillSiteCombo clears the combo and selects the instrument's
    // site. If the name looked for is no longer listed, that preselection stands.
    const QString previous = m_sites->currentText();
    FillSiteCombo();
    QString chosen = list.GetSelectedSiteName();
    if (chosen.isEmpty()) {
        chosen = previous;
    }
    if (!chosen.isEmpty()) {
        SelectSiteByName(chosen);
    }
}

bool CDlgWizardLogSetupBasicInformation::StoreSelectedSite()
{
    ILocationMaster* locations = Locations();
    CLocation site;
    // The order matters: the index and the null test come before GetSite, which needs both a
    // selected name and a database.
    if (m_sites->currentIndex() < 0 || !locations ||
        locations->GetSite(ToWideString(m_sites->currentText()), site) != 0) {
        // An empty list of a database kept damaged is no missing name: the box says why there is no site.
        if (const CWideString damaged = DamagedSiteDatabaseText(); !damaged.IsEmpty()) {
            GetPromptSink().ShowBox(this, ToQString(damaged), kMessageBoxIconError);
        } else {
            GetPromptSink().ShowBox(this, MessageText(kNoSiteText), kMessageBoxIconWarning);
        }
        m_sites->setFocus();
        return false;
    }
    // Reached only after GetSite succeeded, so a failed lookup leaves the configuration's earlier
    // site in place.
    Config()->site = site;
    return true;
}

// Selecting the whole text lets the next key typed replace the refused name.
void CDlgWizardLogSetupBasicInformation::RefuseLogName()
{
    m_logName->setFocus();
    m_logName->selectAll();
}

// Mode 0 shows the configuration and any other mode checks and stores the controls. A false result
// keeps the user on the page but does not mean that nothing was written: the site is stored before
// the name is checked.
bool CDlgWizardLogSetupBasicInformation::UpdatePage(int mode)
{
    CLogConfigurationData_s& config = *Config();
    if (mode == 0) {
        // The result is ignored on purpose of the flow: a site name that is empty or not listed
        // leaves the combo's present selection.
        SelectSiteByName(ToQString(config.site.name));
        m_logName->setText(ToQString(config.logName));
        return true;
    }
    if (!StoreSelectedSite()) {
        return false;
    }
    // Surrounding blanks are dropped, so " Pump test " is stored as "Pump test" and a name of
    // blanks alone counts as empty.
    const QString name = m_logName->text().trimmed();
    config.logName = ToWideString(name);
    if (name.isEmpty()) {
        GetPromptSink().ShowBox(this, MessageText(kNoLogNameText), kMessageBoxIconWarning);
        RefuseLogName();
        return false;
    }
    // Comes after the test for an empty name, so that case gets its own message.
    if (!IsValidFileName(config.logName)) {
        GetPromptSink().ShowBox(this, InvalidNameCharactersText(), kMessageBoxIconError,
                                MessageText(kInvalidNameCaption));
        RefuseLogName();
        return false;
    }
    return true;
}
