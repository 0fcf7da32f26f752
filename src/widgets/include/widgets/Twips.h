#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>

#include <cmath>

// Positions and sizes of the windows are designed in twips, 15 to a pixel; a length that is not a
// whole number of pixels goes to the nearest one.
inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

inline QPoint TwipsPoint(int x, int y) {
    return QPoint(TwipsToPixels(x), TwipsToPixels(y));
}

inline QLine TwipsLine(int x1, int y1, int x2, int y2) {
    return QLine(TwipsPoint(x1, y1), TwipsPoint(x2, y2));
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}
