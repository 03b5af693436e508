#pragma once
// The program's edit control: a QLineEdit that can colour its background, switch its font between bold
// and normal and, with a value mode on, filter what is typed into it to an integer or a real number
// and read the value back clamped to a range. Filtering removes characters as the text changes (it is
// not a validator: nothing is refused before it appears) and then tells the owner with textChangedEx.

#include <QFont>
#include <QLineEdit>
#include <QString>

#include <cfloat>
#include <climits>
#include <cstdint>

class CTWEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CTWEdit(QWidget* parent = nullptr);
    ~CTWEdit() override;

    // Value modes; with several on, integer mode filters.
    void SetIntegerMode(bool on) { m_integerMode = on; }
    void SetFloatMode(bool on) { m_floatMode = on; }
    void SetDoubleMode(bool on) { m_doubleMode = on; }
    void SetIntegerRange(int32_t minimum, int32_t maximum);
    void SetFloatRange(float minimum, float maximum);
    void SetDoubleRange(double minimum, double maximum);
    void SetTextColor(uint32_t colorRef);

    // Filters the current text by the active mode, rewriting it when the filter removed anything.
    virtual void ValidateText();
    // The integer and real-number filters: edit the text in place; true when they removed anything.
    virtual bool IsIntegerText(QString& text) const;
    virtual bool IsRealText(QString& text) const;
    // Rewrites the text to the violated bound when the range check of the active mode fails; true then.
    virtual bool FormatValue();

    bool IsEmpty() const { return text().isEmpty(); }
    QString GetText() const { return text(); }
    // The text converted, then raised to the range's minimum and lowered to its maximum when that
    // mode's range is on. The text stays as typed.
    int32_t GetIntValue() const;
    float GetFloatValue() const;
    double GetDoubleValue() const;

    // Background colour (COLORREF); with the transparent style the parent shows through instead.
    void SetHighlightColor(uint32_t colorRef);
    void ClearHighlightColor();
    void SetFontBold(bool bold);
    // Every mode, range, bound and colour back to its default, and the normal weight.
    void Reset();

signals:
    // The text changed, after the edit's own filtering; not sent for the edit's own rewrites.
    void textChangedEx();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTextChanged();
    void RewriteText(const QString& text);
    bool AnyModeOn() const { return m_integerMode || m_floatMode || m_doubleMode; }
    void ApplyColors();

    bool m_textColorOn = false;
    bool m_backgroundOn = false;
    bool m_integerMode = false;
    bool m_floatMode = false;
    bool m_doubleMode = false;
    bool m_integerRangeOn = false;
    bool m_floatRangeOn = false;
    bool m_doubleRangeOn = false;
    bool m_updating = false;
    int32_t m_integerMinimum = INT_MIN;
    int32_t m_integerMaximum = INT_MAX;
    float m_floatMinimum = -FLT_MAX;
    float m_floatMaximum = FLT_MAX;
    double m_doubleMinimum = -DBL_MAX;
    double m_doubleMaximum = DBL_MAX;
    uint32_t m_textColor = 0;
    uint32_t m_backgroundColor = 0xFFFFFF;
};
