/*
 * Paints a generated bitmap with one colour masked out, the colour chosen by the constructor:
 * black for CLogo, white for CPicture.
 */
#include "console/window/pictures/CLogo.h"

#include "console/window/pictures/ConsolePictures.h"

#include <QBitmap>
#include <QPainter>

namespace console::window {

CLogo::CLogo(QWidget* parent) : CLogo(QColor(0, 0, 0), parent) {}

CLogo::CLogo(QColor maskColour, QWidget* parent) : QWidget(parent), m_maskColour(maskColour) {}

void CLogo::Attach(UINT bitmapId) {
    // Cleared first, so a failed attach keeps nothing of an earlier bitmap; the fixed size set
    // earlier stays.
    m_image = QPixmap();
    const QPixmap bitmap = ConsoleBitmap(bitmapId);
    if (bitmap.isNull()) {
        update();
        return;
    }
    m_image = bitmap;
    m_image.setMask(bitmap.createMaskFromColor(m_maskColour, Qt::MaskInColor));
    // A fixed size makes the layout give the control exactly the bitmap's pixels, e.g. 96 x 18 for
    // the logo.
    setFixedSize(m_image.size());
    updateGeometry();
    update();
}

QSize CLogo::sizeHint() const {
    return m_image.isNull() ? QWidget::sizeHint() : m_image.size();
}

void CLogo::paintEvent(QPaintEvent* /*event*/) {
    if (m_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_image);
}

CPicture::CPicture(QWidget* parent) : CLogo(QColor(255, 255, 255), parent) {}

} // namespace console::window
