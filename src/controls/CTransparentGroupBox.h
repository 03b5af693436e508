#pragma once
// A group box that paints only its frame lines and caption, so the dialog's background shows through
// inside and outside it. Mouse presses on it do nothing.

#include <QGroupBox>

class CTransparentGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit CTransparentGroupBox(QWidget* parent = nullptr);

    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);
    // Etched frame lines by default; flat draws black and highlight lines.
    void SetFlatLook(bool flat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QFont m_captionFont;
    bool m_flatLook = false;
};
