/*
 * Renders a layer's cell map into its cached view image at the view's scale, then copies the
 * changed part into a target view's image. UpdateImage works out which map area changed, scales it
 * to a padded image rectangle and calls DrawIntoImage for it. DrawIntoImage blends the paper over
 * a checkerboard once, then takes one of two paths. When each pixel spans more than 1.25 cells
 * both ways it averages boxes of cells; otherwise it interpolates bilinearly between neighbouring
 * cells. Both paths measure cells per pixel in 16.16 fixed point and lay each cell colour over the
 * pre-blended background.
 */
#include "paint/engine/CLayer.h"

#include <algorithm>
#include <cmath>

#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/ColourBoxSum.h"
#include "paint/engine/ILayerImageView.h"
#include "paint/engine/RowStripes.h"
#include "paint/engine/SafeConvert.h"
#include "toolkit/core/tCProgress.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/PixelBlend.h"
#include "toolkit/imaging/PixelCopy.h"
#include "toolkit/imaging/PixelMath.h"

namespace {

// Steps of more than 1.25 cells per pixel in both directions average the cells.
constexpr int32_t kAveragingStep = 81921;
// The two checkerboard squares seen through translucent or missing paint; both are opaque.
constexpr CPixel kLayerCheckerDark = 0xFFE0E0E0u;
constexpr CPixel kLayerCheckerLight = 0xFFF0F0F0u;

// The paper over the two checkerboard colours, and the square each pixel lies in: squares of
// 4 pixels anchored at the image centre.
struct Background {
    // The checker colours with the paper already blended over them, so each pixel needs only one
    // blend of its cell colour.
    CPixel onDark;
    CPixel onLight;
    int32_t centreX;
    int32_t centreY;

    // Bit 2 of the shifted coordinate picks the half. With centreX 100, x 3 gives 103 & 7 = 7
    // (right) and x 4 gives 104 & 7 = 0 (left). Matching halves give the dark square.
    CPixel At(int32_t x, int32_t y) const
    {
        const bool left = ((centreX + x) & 7) < 4;
        const bool upper = ((centreY + y) & 7) < 4;
        return left == upper ? onDark : onLight;
    }
};

// A cell colour laid over the background.
inline CPixel OverBackground(CPixel colour, CPixel background)
{
    // An opaque colour hides the background, so the blend is skipped.
    if ((colour >> 24) == 255)
        return colour;
    BlendPixelOver(&background, colour);
    return background;
}

// Output rows whose boxes of cells add up to this many cells or more are shared among the
// machine's processors.
constexpr int64_t kParallelCells = int64_t(1) << 20;

// Sum is the integer type of the box totals, uint32_t or uint64_t, which DrawIntoImage chooses
// from the largest box.
template <typename Sum>
void DrawAveragedRows(CImNav& image, CPaintCellNav& cells, const tCRect& cellRect, int32_t stepX, int32_t stepY,
                      const Background& background, int32_t firstRow, int32_t lastRow)
{
    const tCRect clip = image.GetClip();
    for (int32_t j = firstRow; j <= lastRow; ++j) {
        // Row j covers cells floor(j·step) up to floor((j+1)·step), limited to the rectangle's
        // height. With stepY 163840 (2.5 cells), row 1 covers cells 2 to 4 past cellRect.top.
        const int32_t y0 = cellRect.top + int32_t((int64_t(j) * stepY) >> 16);
        const int32_t y1 = cellRect.top + int32_t(std::min<int64_t>(cellRect.Height(), (int64_t(j + 1) * stepY) >> 16));
        CPixel* out = image.Pixels(j);
        for (int32_t i = 0; i < image.GetWidth(); ++i) {
            const int32_t x0 = cellRect.left + int32_t((int64_t(i) * stepX) >> 16);
            const int32_t x1 = cellRect.left + int32_t(std::min<int64_t>(cellRect.Width(), (int64_t(i + 1) * stepX) >> 16));
            // The checker square is chosen in view coordinates, so it stays in place however the
            // clip moves.
            const CPixel under = background.At(clip.left + i, clip.top + j);
            ColourBoxSum<Sum> sum;
            // A colour without coverage adds nothing: bare paper costs a test a cell.
            for (int32_t y = y0; y < y1; ++y) {
                const PaintCell* row = cells.Cells(y);
                for (int32_t x = x0; x < x1; ++x)
                    if ((row[x].colour >> 24) != 0)
                        sum.Add(row[x].colour);
            }
            // No covered cell in the box: the pixel is the bare background.
            if (sum.alpha == 0) {
                out[i] = under;
                continue;
            }
            // Mean is given the whole box's cell count, so uncovered cells skipped above still
            // count and thin the colour.
            out[i] = OverBackground(sum.Mean(Sum(x1 - x0) * Sum(y1 - y0)), under);
        }
    }
}

// Each pixel the mean of the box of cells it covers; the rows of a large map go in stripes.
template <typename Sum>
void DrawAveraged(CImNav& image, CPaintCellNav& cells, const tCRect& cellRect, int32_t stepX, int32_t stepY,
                  const Background& background)
{
    const int32_t rows = image.GetHeight();
    // Sharing depends on the number of cells read, not on the number of output rows.
    const bool shared = int64_t(cellRect.Width()) * cellRect.Height() >= kParallelCells;
    const int32_t threads = shared ? StripeThreadCount() : 1;
    // Four stripes per thread: 600 rows on 8 threads give 18-row stripes. Unshared, a single
    // stripe covers every row.
    const int32_t stripeRows = std::max(1, rows / (threads * 4));
    RunRowStripes(
        0, rows - 1, shared ? stripeRows : std::max(rows, 1), threads,
        [&](int32_t, int32_t first, int32_t last) {
            DrawAveragedRows<Sum>(image, cells, cellRect, stepX, stepY, background, first, last);
        },
        tCProgress::KeepAnswering);
}

// Each pixel is a bilinear blend of the four cells around its position. Positions are 16.16 fixed
// point, and the blend weights are the top 8 bits of the fraction.
void DrawInterpolated(CImNav& image, CPaintCellNav& cells, const tCRect& cellRect, double scaleX, double scaleY,
                      int32_t stepX, const Background& background)
{
    const tCRect clip = image.GetClip();
    const int32_t width = cells.GetWidth();
    const int32_t height = cells.GetHeight();
    // x advances by stepX per pixel from this start, while y is recomputed for each row from
    // scaleY.
    const int64_t startX = std::llround(clip.left / scaleX * 65536.0);
    for (int32_t j = 0; j < image.GetHeight(); ++j) {
        const int64_t fy = std::llround((j / scaleY + clip.top / scaleY) * 65536.0);
        int64_t cy = fy >> 16;
        // fy 0x18000 gives row 1 with weight 128, halfway toward row 2.
        uint32_t wy = uint32_t(fy >> 8) & 255;
        if (cy < 0) {
            cy = 0;
            wy = 0;
        } else if (cy >= height - 1) {
            // The last two rows, or row 0 twice in a map of one row.
            cy = std::max(height - 2, 0);
            wy = 255;
        }
        const PaintCell* upper = cells.Cells(int32_t(cy));
        const PaintCell* lower = cells.Cells(std::min(int32_t(cy) + 1, height - 1));
        CPixel* out = image.Pixels(j);
        int64_t position = startX;
        for (int32_t i = 0; i < image.GetWidth(); ++i, position += stepX) {
            int64_t cx = position >> 16;
            uint32_t wx = uint32_t(position >> 8) & 255;
            // Positions left of the map take column 0 with weight 0; those past its right edge
            // take the last column with weight 255.
            if (cx < 0) {
                cx = 0;
                wx = 0;
            } else if (cx > width - 1) {
                cx = width - 1;
                wx = 255;
            }
            // The right neighbour never passes the cell rectangle's last column.
            const int32_t cx1 = std::min<int32_t>(int32_t(cx) + 1, cellRect.right - 1);
            const CPixel top = LerpArgb(upper[cx].colour, upper[cx1].colour, wx);
            const CPixel bottom = LerpArgb(lower[cx].colour, lower[cx1].colour, wx);
            const CPixel colour = LerpArgb(top, bottom, wy);
            const CPixel under = background.At(clip.left + i, clip.top + j);
            // A fully transparent blend shows the background unchanged.
            out[i] = (colour >> 24) == 0 ? under : OverBackground(colour, under);
        }
    }
}

// The cells under the view rectangle `clip` when each pixel covers step cells (16.16).
tCRect AveragedCellRect(const tCRect& clip, int32_t stepX, int32_t stepY, const tCRect& bounds)
{
    // Pixel edges times the step give cell edges. Right and bottom use the pixel after the clip's
    // last one, so the last box is whole. Clip left 10 at 131072 (2 cells) starts at cell 20.
    const tCRect cells{int32_t((int64_t(clip.left) * stepX) >> 16), int32_t((int64_t(clip.top) * stepY) >> 16),
                       int32_t(std::min<int64_t>((int64_t(clip.right) + 1) * stepX >> 16, bounds.right)),
                       int32_t(std::min<int64_t>((int64_t(clip.bottom) + 1) * stepY >> 16, bounds.bottom))};
    return cells.Intersect(bounds);
}

}  // namespace

// Redraws the part rect of the view image from the cell map. An invalid or empty image or map
// draws nothing and still returns kResOk.
tResult CLayer::DrawIntoImage(const tCRect& rect)
{
    const int32_t imageWidth = m_viewImage.GetWidth(), imageHeight = m_viewImage.GetHeight();
    const int32_t mapWidth = m_cellMap.GetWidth(), mapHeight = m_cellMap.GetHeight();
    if (!m_viewImage.IsValid() || !m_cellMap.IsValid() || imageWidth <= 0 || imageHeight <= 0 || mapWidth <= 0 ||
        mapHeight <= 0)
        return kResOk;
    const double scaleX = double(imageWidth) / mapWidth;
    const double scaleY = double(imageHeight) / mapHeight;
    // Cells per pixel in 16.16. A 4000-cell map in a 1000-pixel image gives scaleX 0.25 and stepX
    // 262144 (4 cells), which takes the averaging path.
    const int32_t stepX = RoundToInt32(65536.0 / scaleX);
    const int32_t stepY = RoundToInt32(65536.0 / scaleY);
    CImNav image(&m_viewImage, rect);
    CPaintCellNav cells(m_cellMap);
    if (!image.IsLocked() || !cells.IsValid())
        return kResNoMemory;
    if (image.IsEmpty())
        return kResOk;

    CPixel paper = m_paperVisible ? m_paperColour : 0;
    if (m_paperOpacity < 1.0f) {
        const uint32_t alpha = uint32_t(std::clamp(RoundToInt32(m_paperOpacity * 255.0), 0, 255));
        // Scales the paper's alpha by the opacity, about (alpha + 1) × paperAlpha / 256 in the top
        // byte. Opacity 0.5 over opaque paper gives alpha 128, top byte 0x80.
        paper = (paper & 0x00FFFFFFu) | (((alpha + 1) * (paper >> 8)) & 0xFF000000u);
    }
    // The checker is anchored at the image centre, so squares line up whatever part is redrawn.
    Background background{kLayerCheckerDark, kLayerCheckerLight, imageWidth / 2, imageHeight / 2};
    BlendPixelOver(&background.onDark, paper);
    BlendPixelOver(&background.onLight, paper);

    const tCRect clip = image.GetClip();
    if (stepX >= kAveragingStep && stepY >= kAveragingStep) {
        const tCRect cellRect = AveragedCellRect(clip, stepX, stepY, m_cellMap.GetBounds());
        // A box spans at most the whole step plus one cell per side: 4 cells each way gives 25.
        // Boxes larger than the 32-bit limit use 64-bit sums.
        const int64_t largestBox = int64_t((stepX >> 16) + 1) * int64_t((stepY >> 16) + 1);
        if (largestBox <= kMaxColoursFor32BitSums)
            DrawAveraged<uint32_t>(image, cells, cellRect, stepX, stepY, background);
        else
            DrawAveraged<uint64_t>(image, cells, cellRect, stepX, stepY, background);
        return kResOk;
    }
    // One cell of margin before the clip and two after, so the interpolation neighbours fall
    // inside the rectangle.
    const tCRect cellRect = tCRect{int32_t(clip.left / scaleX - 1), int32_t(clip.top / scaleY - 1),
                                   int32_t(clip.right / scaleX + 2), int32_t(clip.bottom / scaleY + 2)}
                                .Intersect(m_cellMap.GetBounds());
    if (cellRect.IsEmpty())
        return kResOk;
    DrawInterpolated(image, cells, cellRect, scaleX, scaleY, stepX, background);
    return kResOk;
}

// Brings the view image up to date where the map changed, copies that part into update->view's
// image and reports it in update->rect.
tResult CLayer::UpdateImage(LayerViewUpdate* update)
{
    if (!update)
        return kResBadParam;
    bool redraw = true;
    tCRect area = m_cellMap.GetBounds();
    // With no layer change, only the dirty rectangle is redrawn. An empty one, or a whole-view
    // request, copies the whole map's area without redrawing.
    if (GetLayersChanged() == 0) {
        if (m_dirtyRect.IsEmpty() || update->wholeView != 0)
            redraw = false;
        else
            area = m_dirtyRect;
    }
    CImage* target = update->view ? update->view->GetImage() : nullptr;
    if (!target || !target->IsValid())
        return kResOk;
    const int32_t mapWidth = m_cellMap.GetWidth(), mapHeight = m_cellMap.GetHeight();
    // Cleared once a valid target exists, even when the map then turns out empty.
    m_dirtyRect = {};
    if (mapWidth <= 0 || mapHeight <= 0)
        return kResOk;
    // Dirty rectangles come from the tools unclipped; kept to the map, the products below stay small.
    area = area.Intersect(m_cellMap.GetBounds());
    const int64_t imageWidth = m_viewImage.GetWidth(), imageHeight = m_viewImage.GetHeight();
    // The map area is scaled to image pixels in 64-bit, with a pixel of margin each side. With
    // image 1000 and map 4000, cells 400 to 800 give pixels 99 to 201.
    tCRect rect{int32_t(imageWidth * area.left / mapWidth - 1), int32_t(imageHeight * area.top / mapHeight - 1),
                int32_t(imageWidth * area.right / mapWidth + 1), int32_t(imageHeight * area.bottom / mapHeight + 1)};
    rect = rect.Intersect(m_viewImage.GetBounds()).Intersect(target->GetBounds());
    if (rect.IsEmpty())
        return kResOk;
    if (redraw)
        TK_TRY(DrawIntoImage(rect));
    // Copied whether or not a redraw ran, so a whole-view request refreshes the target from the
    // cached view image.
    CImNav from(&m_viewImage, rect);
    CImNav to(target, rect);
    if (!from.IsLocked() || !to.IsLocked())
        return kResNoMemory;
    TK_TRY(CopyNavPixels(&to, &from));
    update->rect = rect;
    update->view->InvalidateRectInBounds(rect, 1);
    return kResOk;
}
