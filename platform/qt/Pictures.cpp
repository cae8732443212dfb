// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/Pictures.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace Pictures {

QPixmap arrow(bool up)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!up) {
        // Translating and then turning by 180 degrees maps each point (x, y) to (32 - x, 32 - y),
        // so the same path below points down.
        p.translate(32, 32);
        p.rotate(180);
    }
    QPainterPath path;
    // The tip sits at (16, 2), the head spans x 2 to 30 down to y 16, and the shaft runs between x
    // 11 and 21 down to y 30.
    path.moveTo(16, 2);
    path.lineTo(30, 16);
    path.lineTo(21, 16);
    path.lineTo(21, 30);
    path.lineTo(11, 30);
    path.lineTo(11, 16);
    path.lineTo(2, 16);
    path.closeSubpath();
    // The gradient is set in the turned coordinates too, so its first colour always sits at the
    // tip.
    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0.0, QColor(0x5A, 0x9B, 0xF5));
    fill.setColorAt(1.0, QColor(0x10, 0x4E, 0xC8));
    p.setPen(QPen(QColor(0x0A, 0x32, 0x8C), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    return pixmap;
}

namespace {

QPixmap iconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing below uses a 64-unit grid; for size 16 the factor is 0.25, so the sheet's
    // 38-unit width becomes 9.5 pixels.
    p.scale(size / 64.0, size / 64.0);

    // A worksheet behind...
    p.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 4, 38, 46));
    p.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 1));
    // Row lines fall at y 14, 22, 30, 38 and 46; the column loop below adds x 16, 28 and 40.
    for (int y = 14; y < 50; y += 8)
        p.drawLine(QPointF(4, y), QPointF(42, y));
    for (int x = 16; x < 42; x += 12)
        p.drawLine(QPointF(x, 4), QPointF(x, 50));
    p.fillRect(QRectF(5, 5, 36, 8), QColor(0x1D, 0x6F, 0x42));

    // ...and the page it becomes, with a folded corner.
    QPainterPath page;
    page.moveTo(24, 16);
    page.lineTo(50, 16);
    page.lineTo(60, 26);
    page.lineTo(60, 60);
    page.lineTo(24, 60);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x1C, 0x1C), 2));
    p.setBrush(QColor(0xFB, 0xFB, 0xFB));
    p.drawPath(page);
    p.setBrush(QColor(0xE0, 0xA0, 0xA0));
    p.drawPolygon(QPolygonF({QPointF(50, 16), QPointF(50, 26), QPointF(60, 26)}));
    p.fillRect(QRectF(25, 38, 34, 14), QColor(0xC6, 0x28, 0x28));
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A bold downward stroke on the band, the "turned into" mark.
    p.drawLine(QPointF(42, 41), QPointF(42, 49));
    p.drawLine(QPointF(38, 45), QPointF(42, 49));
    p.drawLine(QPointF(46, 45), QPointF(42, 49));
    return pixmap;
}

} // namespace

QIcon applicationIcon()
{
    QIcon icon;
    // Each size is painted afresh on the grid rather than scaled from one bitmap.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(iconPixmap(size));
    return icon;
}

std::optional<QCursor> loadPointer(const QString& hostPath)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    file.close();

    // A cursor file is an icon file with type 2 that keeps the hot spot where an icon keeps its
    // planes and bit count; the picture reads the same once the type says icon.
    const bool isCursor = data.size() >= 22 && qFromLittleEndian<quint16>(data.constData() + 2) == 2;
    QByteArray picture = data;
    // Only the copy is patched, so the hot spot is still read from the unchanged bytes below.
    if (isCursor)
        picture[2] = 1;
    // With no format named, the image reader guesses the format from the data itself.
    const QImage image = QImage::fromData(picture, isCursor ? "ico" : nullptr);
    if (image.isNull())
        return std::nullopt;
    // A picture not read as a cursor gets its centre as the hot spot, e.g. (16, 16) for 32 x 32.
    int hotX = image.width() / 2;
    int hotY = image.height() / 2;
    if (isCursor) {
        // Only the first directory entry's hot spot is read, at offsets 10 and 12 of the file.
        hotX = qFromLittleEndian<quint16>(data.constData() + 6 + 4);
        hotY = qFromLittleEndian<quint16>(data.constData() + 6 + 6);
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace Pictures
