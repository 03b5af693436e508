/*
 * Offers the four baud rates as radio buttons, each explained by a text, and gives the choice back
 * as an index. The caller sets the public index and position after construction; exec() applies
 * them to the controls, and OnOK() writes the checked row back to the index.
 */
#include "ui/preferences/CDlgPopupSettingsBaudRate.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kBaudNoteLabel = 1792;
constexpr int kBaudHintPicture = 1808;
constexpr int kBaudHintBitmap = 442;
constexpr uint32_t kBaudNoteText = 1203;

// The choices top to bottom: radio id and text id; the row is the rate index.
struct BaudChoice
{
    int radioId;
    uint32_t textId;
};
// The radio ids do not rise with the rows (1491 comes first), so code has to go by the position in
// this table and not by id arithmetic.
constexpr BaudChoice kBaudChoices[4] = {{1491, 1204}, {1488, 1205}, {1489, 1206}, {1490, 1207}};
constexpr int kHighestBaudIndex = 3;

} // namespace

CDlgPopupSettingsBaudRate::CDlgPopupSettingsBaudRate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    auto* noteRow = new QHBoxLayout;
    auto* hint = new CImageExt(this);
    SetControlId(hint, kBaudHintPicture);
    hint->SetBitmapResource(kBaudHintBitmap);
    hint->SetTransparentColor(QColor(0, 255, 0));
    hint->SetTransparent(true);
    noteRow->addWidget(hint, 0, Qt::AlignTop);
    auto* note = new CLabel(this);
    SetControlId(note, kBaudNoteLabel);
    note->setWordWrap(true);
    noteRow->addWidget(note, 1);
    layout->addLayout(noteRow);
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(this);
        SetControlId(m_radios[i], kBaudChoices[i].radioId);
        layout->addWidget(m_radios[i]);
    }
    const PopupFoot foot = AddPopupFoot(this, layout);
    CBitmapButtonEx* ok = foot.ok;
    CBitmapButtonEx* cancel = foot.cancel;
    ok->setDefault(true);
    SetControlTexts();
    connect(ok, &QPushButton::clicked, this, &CDlgPopupSettingsBaudRate::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The fields are applied here and not in the constructor, because the caller can fill them only
// once the object exists.
int CDlgPopupSettingsBaudRate::exec()
{
    InitControls();
    return QDialog::exec();
}

void CDlgPopupSettingsBaudRate::SetControlTexts()
{
    SetDlgItemTextById(this, kBaudNoteLabel, kBaudNoteText, 0);
    for (const BaudChoice& choice : kBaudChoices) {
        SetDlgItemTextById(this, choice.radioId, choice.textId, 0);
    }
}

void CDlgPopupSettingsBaudRate::InitControls()
{
    adjustSize();
    move(m_nLeft, m_nTop);
    // The check also guards the array access below: -1 or 7 becomes 3. The corrected value is
    // written to the public field even if the user then cancels, so callers should read it only
    // after OK.
    if (m_nBaudIndex < 0 || m_nBaudIndex > kHighestBaudIndex) {
        m_nBaudIndex = kHighestBaudIndex;
    }
    m_radios[m_nBaudIndex]->setChecked(true);
}

void CDlgPopupSettingsBaudRate::OnOK()
{
    // The radios share one parent, so Qt keeps at most one checked and the first hit is the
    // answer.
    for (int i = 0; i < 4; ++i) {
        if (m_radios[i]->isChecked()) {
            m_nBaudIndex = i;
            break;
        }
    }
    accept();
}
