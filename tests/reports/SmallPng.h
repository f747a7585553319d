#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

// A small picture in one colour, as the PNG bytes a template embeds.
inline QByteArray smallPng(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
