#pragma once
// Helpers of the log panels: the font of the sensor lists and printing a rich text view.

class CListCtrlEx;
class ISettings;
class QTextEdit;
class QWidget;

// 20 pixels with the setting "LargeFontForLogSensorList" on, else 14, scaled by the screen's
// vertical dpi factor.
void SelectSensorListFont(CListCtrlEx& list, ISettings& settings);

// Prints the text page by page, half an inch in from the left, top and right: through the print
// prompt when asked (1 printed, 0 for Cancel), otherwise on the default printer. 0 also when the
// printer cannot print.
int PrintRichEditContents(bool askPrinter, const QTextEdit& control, QWidget* owner = nullptr);
