/*
 * Fits a picture into an area, scaled as large as fits with its aspect kept and centred, then maps
 * area pixels or screen points back to picture pixels. The constructor sets the rectangle once;
 * the other methods only read it, and pointToPicture converts points to area pixels and hands them
 * to toPicture.
 */
#include "Platform/gpu/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Platform {

Letterbox::Letterbox(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
    : m_PictureWidth(pictureWidth), m_PictureHeight(pictureHeight), m_AreaWidth(areaWidth),
      m_AreaHeight(areaHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return;
    // The side that fills the area is exact; the other is rounded, so at 1:1 the picture
    // lands on the area pixel for pixel.
    const long long across = static_cast<long long>(areaWidth) * pictureHeight;
    const long long down = static_cast<long long>(areaHeight) * pictureWidth;
    // Compares aspects without dividing. For 640x480 into 1920x1080, across is 921600 and down is
    // 691200, so the height fills: the width is 1440 and x is 240.
    if (across <= down) {
        m_Width = areaWidth;
        m_Height = static_cast<int>(std::lround(static_cast<double>(across) / pictureWidth));
    } else {
        m_Height = areaHeight;
        m_Width = static_cast<int>(std::lround(static_cast<double>(down) / pictureHeight));
    }
    // Keeps at least one pixel for extreme aspects, such as a 1000x1 picture in a 10x10 area,
    // whose height would round to 0.
    m_Width = std::clamp(m_Width, 1, areaWidth);
    m_Height = std::clamp(m_Height, 1, areaHeight);
    m_X = (areaWidth - m_Width) / 2;
    m_Y = (areaHeight - m_Height) / 2;
}

bool Letterbox::wholeMultiple() const {
    // For example, 1280x960 from 640x480 is true, while 1440x1080 is false.
    return !empty() && m_Width % m_PictureWidth == 0 && m_Height % m_PictureHeight == 0 &&
           m_Width / m_PictureWidth == m_Height / m_PictureHeight;
}

void Letterbox::toPicture(double areaX, double areaY, int& pictureX, int& pictureY) const {
    if (empty()) {
        pictureX = pictureY = 0;
        return;
    }
    auto map = [](double at, int start, int shown, int size) {
        // In the 1440-wide example, area x 250 gives (250 - 240) * 640 / 1440 = 4.44, which floors
        // to pixel 4.
        const double pixel = std::floor((at - start) * size / shown);
        return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(size - 1)));
    };
    pictureX = map(areaX, m_X, m_Width, m_PictureWidth);
    pictureY = map(areaY, m_Y, m_Height, m_PictureHeight);
}

void Letterbox::pointToPicture(int pointX, int pointY, int pointsWide, int pointsHigh, int& pictureX,
                               int& pictureY) const {
    if (pointsWide <= 0 || pointsHigh <= 0) {
        pictureX = pictureY = 0;
        return;
    }
    const double pixelsPerPointX = static_cast<double>(m_AreaWidth) / pointsWide;
    const double pixelsPerPointY = static_cast<double>(m_AreaHeight) / pointsHigh;
    // Adding 0.5 takes the point's centre: at 2 pixels per point, point 10 lands on 21.
    toPicture((pointX + 0.5) * pixelsPerPointX, (pointY + 0.5) * pixelsPerPointY, pictureX, pictureY);
}

} // namespace Platform
} // namespace Quarn
