#pragma once
// Small helpers that many dialogs share: number texts with a count of significant digits, the range
// test of user-entered values, dialog units and the error box with a result code's text.

#include <QDialog>
#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

// The exec() of a dialog that is made ready first: the modal run when it is ready, else Rejected at once
// with the dialog unshown.
inline int ExecWhenReady(QDialog& dialog, bool ready)
{
    if (!ready) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog.QDialog::exec();
}

// The value with that many significant digits: digits beyond them are cut to zeros in the integer part
// and rounded in the fraction; a value below 10^-digits is "0"; NaN, infinities and 0 in "%g" form.
QString FormatSignificantDigits(double value, unsigned digits);

// True when the value is finite and low <= value <= high (single precision, both ends included).
bool IsFloatInRange(float value, float low, float high);

// The dialog's base units: a dialog unit is a quarter of the average character width of its font
// across and an eighth of the font's height down.
QSize DialogBaseUnits(const QWidget& dialog);
// Converts the rectangle from the dialog's pixels into dialog units (MulDiv rounding); false, with the
// rectangle unchanged, when the dialog has no usable font.
bool PixelRectToDialogUnits(const QWidget* dialog, QRect& rect);

// An error box: the text, "Error: " with the code in eight hex digits, and the code's own text, in the
// selected language.
void ShowErrorMessageBox(const QString& text, uint32_t code, QWidget* owner = nullptr);
// The text of that box.
QString ErrorMessageBoxText(const QString& text, uint32_t code);
