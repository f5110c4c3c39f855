#pragma once

namespace Quarn {
namespace Platform {

/// Where the back buffer's picture lands in a drawable area of another size: scaled as large
/// as fits with its aspect kept, centred, with bars on the sides or above and below. The
/// window shows the picture there, and mouse positions are mapped back through it so that
/// the game always sees back-buffer pixels.
class Letterbox {
public:
    /// Fits a picture of pictureWidth x pictureHeight into an area of areaWidth x
    /// areaHeight pixels. An empty picture or area gives an empty rectangle.
    Letterbox(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

    /// The picture's rectangle in the area, in whole pixels from the top-left corner.
    int x() const { return m_X; }
    int y() const { return m_Y; }
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    /// True when nothing of the picture can be shown.
    bool empty() const { return m_Width <= 0 || m_Height <= 0; }

    /// True when every picture pixel covers a whole number of area pixels (1:1 included):
    /// then copying the nearest pixel is exact and sharp. Any other scale needs filtering,
    /// or uneven pixel sizes make moving edges shimmer.
    bool wholeMultiple() const;

    /// The picture pixel under a point of the area (pixels from the top-left corner,
    /// fractions allowed); points on the bars are clamped to the picture's nearest edge.
    void toPicture(double areaX, double areaY, int& pictureX, int& pictureY) const;
    /// The picture pixel under a cursor position in screen points, in a window of
    /// pointsWide x pointsHigh points whose drawable area is this letterbox's area: on
    /// high-density displays a point covers several pixels, and its centre is taken.
    void pointToPicture(int pointX, int pointY, int pointsWide, int pointsHigh, int& pictureX,
                        int& pictureY) const;

private:
    int m_PictureWidth, m_PictureHeight;
    int m_AreaWidth, m_AreaHeight;
    int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
};

} // namespace Platform
} // namespace Quarn
