// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QtGlobal>

// The window's design measures in twips, 15 to a logical pixel.
namespace Twips {

constexpr int kPerPixel = 15;

inline int toPixels(int twips)
{
    return qRound(twips / double(kPerPixel));
}

inline QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace Twips
