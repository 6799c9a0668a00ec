#pragma once
// The controls of the wizard pages that paint a bitmap with one colour left transparent:
// CLogo (bitmap 138, black transparent, on both pages) and CPicture (bitmap 153, white
// transparent, on the configuration page). Attach loads the bitmap and sizes the control to it
// without moving it; a bitmap that cannot be had leaves the control empty at the size it had.
#include "platform/win32/WinTypes.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace console::window {

class CLogo : public QWidget {
public:
    explicit CLogo(QWidget* parent = nullptr);

    void Attach(UINT bitmapId);
    // The bitmap as drawn: the mask colour's pixels transparent. Null before a bitmap is attached.
    const QPixmap& Image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    explicit CLogo(QColor maskColour, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_maskColour;
    QPixmap m_image;
};

class CPicture : public CLogo {
public:
    explicit CPicture(QWidget* parent = nullptr);
};

} // namespace console::window
