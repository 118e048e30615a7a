#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "paint/engine/CCanvas.h"
#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/SafeConvert.h"
#include "paint/engine/StrokeContext.h"
#include "paint/tools/CToolBase.h"
#include "paint/tools/SweptSpanCells.h"
#include "toolkit/core/LineGeometry.h"
#include "toolkit/imaging/CImNav.h"

namespace {

constexpr float kNoCentre = -2e9f;
// Paper without a grain image takes paint everywhere.
constexpr uint8_t kFlatGrain = 255;
// A new extreme of the grain moves the segment's bound by this many 256ths of the way to it.
constexpr int32_t kGrainBoundStep = 32;
// The bytes past the box's grain that RowExtremes may read.
constexpr int32_t kGrainReadPast = 16;

// One edge of the swept outline with the nib places at its ends. The nib's sides are soft
// edges; the working and the loaded outline are shared with the neighbouring segments.
struct SweepEdge {
    tCFPoint from;
    tCFPoint to;
    CNibPlace placeFrom;
    CNibPlace placeTo;
    bool soft = false;
};

// floor(x) and ceil(x) of a span's end as integers, without a call: far past the canvas they only
// need to stay far past it.
constexpr float kFarPast = 1073741824.0f;
int32_t FloorToInt32(float x)
{
    const float near = std::clamp(x, -kFarPast, kFarPast);
    const int32_t t = int32_t(near);
    return float(t) > near ? t - 1 : t;
}
int32_t CeilToInt32(float x)
{
    const float near = std::clamp(x, -kFarPast, kFarPast);
    const int32_t t = int32_t(near);
    return float(t) < near ? t + 1 : t;
}

CNibPlace LerpPlace(const CNibPlace& a, const CNibPlace& b, float f)
{
    return {a.along + (b.along - a.along) * f, a.across + (b.across - a.across) * f};
}

// The span of a convex piece on the line y: from its leftmost to its rightmost crossing. An
// edge counts from its upper end inclusive to its lower end exclusive, so a vertex shared by
// two edges is crossed once per edge that leaves it downwards.
bool FindSpan(const SweepEdge* edges, int32_t count, float y, RowSpan* span)
{
    bool found = false;
    for (int32_t e = 0; e < count; ++e) {
        const SweepEdge& edge = edges[e];
        const float y0 = edge.from.y, y1 = edge.to.y;
        if (!((y0 <= y && y < y1) || (y1 <= y && y < y0)))
            continue;
        const float f = (y - y0) / (y1 - y0);
        const float x = edge.from.x + (edge.to.x - edge.from.x) * f;
        const CNibPlace place = LerpPlace(edge.placeFrom, edge.placeTo, f);
        if (!found || x < span->left) {
            span->left = x;
            span->softLeft = edge.soft;
            span->placeLeft = place;
        }
        if (!found || x > span->right) {
            span->right = x;
            span->softRight = edge.soft;
            span->placeRight = place;
        }
        found = true;
    }
    return found;
}

// The lowest and highest cell a coordinate range touches, widened by one, for box building; a
// coordinate that is not finite gives none.
bool CellRange(float low, float high, int32_t limit, int32_t* first, int32_t* last)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    const float lowest = std::clamp(std::floor(low) - 1.0f, -1.0f, float(limit));
    const float highest = std::clamp(std::floor(high) + 1.0f, -1.0f, float(limit));
    *first = std::max(int32_t(lowest), 0);
    *last = std::min(int32_t(highest), limit - 1);
    return *first <= *last;
}

// The lowest and highest of `count` grain bytes (at least one), sixteen at a time where SSE2 is;
// fifteen bytes past them are readable and never count.
void RowExtremes(const uint8_t* bytes, int32_t count, int32_t* low, int32_t* high)
{
#if defined(__SSE2__)
    // The lanes past the row's last block hold copies of its first byte.
    const auto block = [&](int32_t i) {
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (count - i >= 16)
            return loaded;
        const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i past = _mm_cmpgt_epi8(lanes, _mm_set1_epi8(int8_t(count - i - 1)));
        return _mm_or_si128(_mm_andnot_si128(past, loaded), _mm_and_si128(past, _mm_set1_epi8(int8_t(bytes[0]))));
    };
    __m128i lows = block(0);
    __m128i highs = lows;
    for (int32_t i = 16; i < count; i += 16) {
        const __m128i next = block(i);
        lows = _mm_min_epu8(lows, next);
        highs = _mm_max_epu8(highs, next);
    }
    // The sixteen lanes folded in halves down to the first: 8, 4, 2 and 1 bytes.
    lows = _mm_min_epu8(lows, _mm_unpackhi_epi64(lows, lows));
    highs = _mm_max_epu8(highs, _mm_unpackhi_epi64(highs, highs));
    lows = _mm_min_epu8(lows, _mm_srli_epi64(lows, 32));
    highs = _mm_max_epu8(highs, _mm_srli_epi64(highs, 32));
    lows = _mm_min_epu8(lows, _mm_srli_epi64(lows, 16));
    highs = _mm_max_epu8(highs, _mm_srli_epi64(highs, 16));
    lows = _mm_min_epu8(lows, _mm_srli_epi64(lows, 8));
    highs = _mm_max_epu8(highs, _mm_srli_epi64(highs, 8));
    *low = uint8_t(_mm_cvtsi128_si32(lows));
    *high = uint8_t(_mm_cvtsi128_si32(highs));
#else
    uint8_t lowest = bytes[0], highest = bytes[0];
    for (int32_t i = 1; i < count; ++i) {
        lowest = std::min(lowest, bytes[i]);
        highest = std::max(highest, bytes[i]);
    }
    *low = lowest;
    *high = highest;
#endif
}

// The coverage of a run's cells: each cell's grain times its share of the span (at most 256),
// in 256ths. The products stay below 2^16, so SSE2 takes them in 16-bit lanes, four cells at a
// time.
void RunCoverage(const uint8_t* grain, const int32_t* edge, int32_t count, uint32_t* coverage)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        uint32_t bytes;
        std::memcpy(&bytes, grain + i, sizeof(bytes));
        const __m128i grains = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(bytes)), zero);
        const __m128i edges = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(edge + i)), zero);
        const __m128i shares = _mm_srli_epi16(_mm_mullo_epi16(grains, edges), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage + i), _mm_unpacklo_epi16(shares, zero));
    }
#endif
    for (; i < count; ++i)
        coverage[i] = (uint32_t(grain[i]) * uint32_t(edge[i])) >> 8;
}

}  // namespace

tResult CToolBase::PaintSweep(CCanvas& canvas, const StrokeContext& context, CCellRect* rect)
{
    const float half = HalfWidthAt(m_loadedNib.position.pressure);
    if (!(half > 0.0f))
        return kResOk;
    if (!context.cells || !context.cells->IsValid())
        return kResNoMemory;
    CPaintCellMap& map = *static_cast<CPaintCellMap*>(context.cells->GetImage());
    m_loadedNib.SetOutline(m_loadedNib.Position(), m_loadedNib.perpendicular, half);
    const tCFPoint corners[4] = {m_currentNib.left, m_currentNib.right, m_loadedNib.left, m_loadedNib.right};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const tCFPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    CCellRect box;
    const bool inside = CellRange(minX, maxX, std::min(canvas.GetWidth(), map.GetWidth()), &box.left, &box.right) &&
                        CellRange(minY, maxY, std::min(canvas.GetHeight(), map.GetHeight()), &box.top, &box.bottom);
    if (inside)
        TK_TRY(SampleGrainStatistics(context, box.ToExclusive()));
    if (!TracksCentreInCells())
        UpdateOutlineCentre();
    if (inside) {
        *rect = box;
        TK_TRY(canvas.SaveUndoTiles(context, box.ToExclusive()));
        CPaintCellNav cells(map, box.ToExclusive());
        tCFPoint crossing;
        int32_t mode = kSweepQuad;
        if (IntersectSegments(&crossing, m_currentNib.left, m_currentNib.right, m_loadedNib.left, m_loadedNib.right)) {
            const float across = Length2(SubtractVector2(crossing, m_currentNib.left));
            mode = across * 2.0f < Length2(SubtractVector2(m_currentNib.right, m_currentNib.left)) ? kSweepCrossLeft
                                                                                                   : kSweepCrossRight;
        }
        if (m_nibKernel != NibKernel::kReference && SamplesNibPaint())
            BuildNibPaintTable();
        const tResult swept = PaintSweepCells(cells, mode, crossing);
        m_paintTableValid = false;
        TK_TRY(swept);
        MarkSweptCells(canvas, cells.GetClip());
    }
    m_currentNib.left = m_loadedNib.left;
    m_currentNib.right = m_loadedNib.right;
    m_currentNib.grainLow = m_loadedNib.grainLow;
    m_currentNib.grainHigh = m_loadedNib.grainHigh;
    return kResOk;
}

// Reads the grain under the box once, for the bounds and the cells; without a grain image the
// paper is flat. The block only grows, and keeps sixteen bytes past the box for RowExtremes.
tResult CToolBase::ReadBoxGrain(const CImNav8* grain, int32_t step, const tCRect& box)
{
    const int32_t cells = box.Width() * box.Height();
    if (m_boxGrain.GetCount() < cells + kGrainReadPast)
        TK_TRY(m_boxGrain.Resize(cells + kGrainReadPast));
    m_boxGrainRect = box;
    uint8_t* out = m_boxGrain.GetData();
    if (grain && grain->IsLocked() && !grain->IsEmpty())
        SampleGrainBox(grain->Bytes(0), grain->GetRowBytes(), grain->GetWidth(), grain->GetHeight(), step, box.left,
                       box.top, box.Width(), box.Height(), out);
    else
        std::fill(out, out + cells, kFlatGrain);
    return kResOk;
}

// The bounds widen towards each row's extremes by an eighth of the way, starting from the
// previous segment's (or from the first row's at a stroke's start), so that one deep pore does
// not stretch them at once.
tResult CToolBase::SampleGrainStatistics(const StrokeContext& context, const tCRect& box)
{
    TK_TRY(ReadBoxGrain(context.grain, context.grainStep, box));
    int32_t low = m_currentNib.grainLow, high = m_currentNib.grainHigh;
    const uint8_t* row = m_boxGrain.GetData();
    for (int32_t y = box.top; y < box.bottom; ++y, row += box.Width()) {
        int32_t rowLow = 0, rowHigh = 0;
        RowExtremes(row, box.Width(), &rowLow, &rowHigh);
        if (low < 0) {
            low = rowLow;
            high = rowHigh;
        }
        if (rowHigh > high)
            high += ((rowHigh - high) * kGrainBoundStep + 255) >> 8;
        if (rowLow < low)
            low -= ((low - rowLow) * kGrainBoundStep + 255) >> 8;
    }
    m_loadedNib.grainLow = low;
    m_loadedNib.grainHigh = high;
    if (m_currentNib.grainLow < 0) {
        m_currentNib.grainLow = low;
        m_currentNib.grainHigh = high;
    }
    return kResOk;
}

void CToolBase::PaintCellRun(Cell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (swept.edge[i] != 0)
            PaintCell(&cells[i], coverage[i], {swept.along[i], swept.across[i]}, swept.width[i], swept.edge[i]);
}

// Only the cells a sweep painted change the lit picture: each of them, and through the slopes
// its four neighbours. Each row's painted columns widened by one are marked in the rows above
// and below it too.
void CToolBase::MarkSweptCells(CCanvas& canvas, const tCRect& clip) const
{
    const int32_t* spans = m_sweptSpans.GetData();
    for (int32_t row = 0; row < clip.Height(); ++row) {
        const int32_t first = spans[2 * row], last = spans[2 * row + 1];
        if (first <= last)
            canvas.MarkCellsDirty({first - 1, clip.top + row - 1, last + 2, clip.top + row + 2});
    }
}

void CToolBase::UpdateOutlineCentre()
{
    const tCFPoint centre = m_loadedNib.OutlineCentre();
    if (m_previousCentre.x == kNoCentre)
        m_previousCentre = centre;
    m_strokeLength += Length2(SubtractVector2(centre, m_previousCentre));
    m_previousCentre = centre;
}

// The outline from the working nib (along 0) to the loaded one (along 1) is walked row by row
// at each row's centre line. Without a crossing it is one piece, each row's span running from
// its leftmost to its rightmost edge (so the inside of a sharp turn is filled); where the two
// outlines cross, the nib turned about the crossing and the two triangles on either side of it
// are walked as two pieces. A span's cells, their edge weights, places and widths, come a run
// at a time from SpanCellsPlain, or with the fast kernels from SpanCellsFast or SpanCellsWide.
tResult CToolBase::PaintSweepCells(CPaintCellNav& cells, int32_t edgeMode, tCFPoint crossing)
{
    if (!cells.IsValid() || cells.IsEmpty())
        return kResNoMemory;
    if (TracksCentreInCells())
        UpdateOutlineCentre();
    const CNibRow& w = m_currentNib;
    const CNibRow& l = m_loadedNib;
    SweepEdge edges[6];
    int32_t pieceSizes[2] = {4, 0};
    if (edgeMode == kSweepQuad) {
        edges[0] = {w.left, w.right, {0, 0}, {0, 1}};
        edges[1] = {w.right, l.right, {0, 1}, {1, 1}, true};
        edges[2] = {l.right, l.left, {1, 1}, {1, 0}};
        edges[3] = {l.left, w.left, {1, 0}, {0, 0}, true};
    } else {
        const float workingLength = Length2(SubtractVector2(w.right, w.left));
        const float loadedLength = Length2(SubtractVector2(l.right, l.left));
        const float a = workingLength > 0.0f ? Length2(SubtractVector2(crossing, w.left)) / workingLength : 0.5f;
        const float b = loadedLength > 0.0f ? Length2(SubtractVector2(crossing, l.left)) / loadedLength : 0.5f;
        edges[0] = {w.left, crossing, {0, 0}, {0, a}};
        edges[1] = {crossing, l.left, {1, b}, {1, 0}};
        edges[2] = {l.left, w.left, {1, 0}, {0, 0}, true};
        edges[3] = {w.right, crossing, {0, 1}, {0, a}};
        edges[4] = {crossing, l.right, {1, b}, {1, 1}};
        edges[5] = {l.right, w.right, {1, 1}, {0, 1}, true};
        pieceSizes[0] = pieceSizes[1] = 3;
    }

    const tCRect clip = cells.GetClip();
    if (clip.Intersect(m_boxGrainRect) != clip)
        TK_TRY(ReadBoxGrain(nullptr, 0, clip));
    if (m_sweptSpans.GetCount() < 2 * cells.GetHeight())
        TK_TRY(m_sweptSpans.Resize(2 * cells.GetHeight()));
    const int32_t boxWidth = m_boxGrainRect.Width();
    const SweptOutlines outlines{w.left, w.right, l.left, l.right};
    SweptCells swept;
    for (int32_t row = 0; row < cells.GetHeight(); ++row) {
        const int32_t y = clip.top + row;
        int32_t* painted = m_sweptSpans.GetData() + 2 * row;
        painted[0] = clip.right;
        painted[1] = clip.left - 1;
        Cell* cellRow = cells.Cells(row);
        const uint8_t* grainRow = m_boxGrain.GetData() + (y - m_boxGrainRect.top) * boxWidth - m_boxGrainRect.left;
        const SweepEdge* piece = edges;
        for (int32_t p = 0; p < 2 && pieceSizes[p] > 0; piece += pieceSizes[p], ++p) {
            RowSpan span;
            if (!FindSpan(piece, pieceSizes[p], float(y) + 0.5f, &span))
                continue;
            const int32_t first = std::max(FloorToInt32(span.left), clip.left);
            const int32_t last = std::min(CeilToInt32(span.right) - 1, clip.right - 1);
            for (int32_t x = first; x <= last; x += SweptCells::kMost) {
                const int32_t count = std::min(last - x + 1, SweptCells::kMost);
                const bool fast = m_nibKernel != NibKernel::kReference;
                (m_nibKernel == NibKernel::kWide ? SpanCellsWide
                 : fast                          ? SpanCellsFast
                                                 : SpanCellsPlain)(span, outlines, x, count, &swept);
                // The kernels read whole lanes of four; past the run the coverage is 0.
                uint32_t coverage[SweptCells::kMost + 3];
                RunCoverage(grainRow + x, swept.edge, count, coverage);
                coverage[count] = coverage[count + 1] = coverage[count + 2] = 0;
                // The run's first and last painted cells, found from its ends, where the cells without
                // a share of the span lie.
                int32_t firstPainted = 0, lastPainted = count - 1;
                while (firstPainted <= lastPainted && swept.edge[firstPainted] == 0)
                    ++firstPainted;
                while (lastPainted > firstPainted && swept.edge[lastPainted] == 0)
                    --lastPainted;
                if (firstPainted <= lastPainted) {
                    painted[0] = std::min(painted[0], x + firstPainted);
                    painted[1] = std::max(painted[1], x + lastPainted);
                }
                if (fast) {
                    PaintCellRun(&cellRow[x - clip.left], coverage, swept, count);
                    continue;
                }
                for (int32_t i = 0; i < count; ++i)
                    if (swept.edge[i] != 0)
                        PaintCell(&cellRow[x + i - clip.left], coverage[i], {swept.along[i], swept.across[i]},
                                  swept.width[i], swept.edge[i]);
            }
        }
    }
    return kResOk;
}
