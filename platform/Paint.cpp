/*
 * Keeps each window's invalid area as one bounding rectangle in its record, gives it out in
 * BeginPaint and presents it through the backend in EndPaint. Windows draw into their record's
 * surface, surfaceWidth pixels per row, and SetDIBitsToDevice copies 32-bit bitmaps into it. GetDC
 * and GetDeviceCaps answer for window and screen contexts, deferring to printing for printer ones.
 */
#include "platform/Paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Backend.h"
#include "platform/DeviceContexts.h"
#include "platform/Kernel.h"
#include "platform/PrintInternal.h"
#include "platform/Window.h"
#include "platform/WindowTable.h"

namespace w32 {
namespace {

using windows::OwnRecord;
using windows::tWindowRecord;

// The client area is the whole surface, from the origin.
RECT ClientBounds(const tWindowRecord& record)
{
    return RECT{0, 0, record.surfaceWidth, record.surfaceHeight};
}

// An empty overlap comes back as the all-zero rectangle.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT{};
    return r;
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    tWindowRecord* record = OwnRecord(window);
    if (!record || !paint)
        return nullptr;
    paint->hdc = contexts::OfWindow(window);
    paint->fErase = 0;
    // BeginPaint clears the invalid state, so a second BeginPaint without a new InvalidateRect
    // gets an empty rectangle and its EndPaint presents nothing; fErase is always 0.
    paint->rcPaint = record->invalid ? Intersect(record->invalidRect, ClientBounds(*record)) : RECT{};
    record->invalid = false;
    record->invalidRect = RECT{};
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    tWindowRecord* record = OwnRecord(window);
    if (!record || !paint)
        return 0;
    CBackend* backend = GetBackend();
    // Only the rectangle in the given PAINTSTRUCT is presented; nothing without a backend or with
    // an empty one.
    if (backend && !IsEmpty(paint->rcPaint))
        backend->Present(window, record->surface.get(), record->surfaceWidth, record->surfaceHeight, &paint->rcPaint,
                         1);
    return 1;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL)
{
    tWindowRecord* record = OwnRecord(window);
    if (!record)
        return 0;
    // A null rectangle stands for the whole client area; the erase flag is ignored, and an area
    // outside the surface still succeeds.
    const RECT area = rect ? Intersect(*rect, ClientBounds(*record)) : ClientBounds(*record);
    if (IsEmpty(area))
        return 1;
    // Areas merge into their bounding box. Example: {0,0,10,10} then {20,5,30,15} gives
    // {0,0,30,15}.
    if (!record->invalid || IsEmpty(record->invalidRect)) {
        record->invalidRect = area;
    } else {
        RECT& r = record->invalidRect;
        r = RECT{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
                 std::max(r.bottom, area.bottom)};
    }
    record->invalid = true;
    return 1;
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    tWindowRecord* record = OwnRecord(window);
    if (!record)
        return 0;
    const RECT& r = record->invalidRect;
    // Only a null rectangle or one covering the whole invalid box validates; a partial one leaves
    // the box unchanged.
    if (!rect || (rect->left <= r.left && rect->top <= r.top && rect->right >= r.right && rect->bottom >= r.bottom)) {
        record->invalid = false;
        record->invalidRect = RECT{};
    }
    return 1;
}

HDC GetDC(HWND window)
{
    // The desktop window's context is the screen's.
    if (window == GetDesktopWindow())
        window = nullptr;
    // A null window stays null and gives the screen's context.
    if (window && !windows::Find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return contexts::OfWindow(window);
}

int32_t ReleaseDC(HWND window, HDC dc)
{
    // Succeeds only when dc is the context GetDC gives for this window; nothing is released.
    return dc && dc == GetDC(window) ? 1 : 0;
}

int32_t GetDeviceCaps(HDC dc, int32_t index)
{
    int32_t value = 0;
    if (printing::GetPrinterCaps(dc, index, &value))
        return value;
    // Only handles with the low bit set get display figures; every other handle answers 0.
    if (!(reinterpret_cast<uintptr_t>(dc) & 1))
        return 0;
    CBackend* backend = GetBackend();
    const std::vector<tDisplay> displays = backend ? backend->GetDisplays() : std::vector<tDisplay>();
    // Sizes come from the first display's bounds, and are 0 with no backend or display.
    const RECT screen = displays.empty() ? RECT{} : displays.front().bounds;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return screen.right - screen.left;
    case VERTRES: return screen.bottom - screen.top;
    default: return 0;
    }
}

int32_t SetDIBitsToDevice(HDC dc, int32_t xDest, int32_t yDest, DWORD width, DWORD height, int32_t xSrc,
                          int32_t ySrc, UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                          UINT usage)
{
    tWindowRecord* record = OwnRecord(contexts::WindowOf(dc));
    if (!record || !bits || !info || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int64_t bitmapHeight = std::abs(int64_t(header.biHeight));
    // Only 32-bit uncompressed bitmaps sent whole, starting at scan 0 with every line, are drawn;
    // all else answers 0.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 || startScan != 0 ||
        int64_t(lines) != bitmapHeight)
        return 0;
    const bool topDown = header.biHeight < 0;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const int64_t bitmapWidth = header.biWidth;

    // Clip the source rectangle to the bitmap and the destination to the surface, together.
    int64_t sx = xSrc, sy = ySrc, dx = xDest, dy = yDest, w = width, h = height;
    const auto clip = [&](int64_t& s, int64_t& d, int64_t& n, int64_t sLimit, int64_t dLimit) {
        // Both sides shift by the larger overhang before the origin, then the count is cut to fit
        // both limits. Example: xSrc -3, xDest 5, width 10, bitmap 8 wide, surface 100 wide gives
        // source 0, destination 8, count 7.
        const int64_t shift = std::max<int64_t>({0, -s, -d});
        s += shift, d += shift, n -= shift;
        n = std::min({n, sLimit - s, dLimit - d});
    };
    clip(sx, dx, w, bitmapWidth, record->surfaceWidth);
    clip(sy, dy, h, bitmapHeight, record->surfaceHeight);
    if (w <= 0 || h <= 0)
        return int32_t(lines);
    for (int64_t row = 0; row < h; ++row) {
        // Bottom-up bitmaps store the last row first. Example: height 4, sy 1, row 0 reads stored
        // row 2.
        const int64_t sourceRow = topDown ? sy + row : bitmapHeight - 1 - (sy + row);
        std::memcpy(record->surface.get() + (dy + row) * record->surfaceWidth + dx,
                    pixels + sourceRow * bitmapWidth + sx, size_t(w) * sizeof(uint32_t));
    }
    return int32_t(lines);
}

}  // namespace w32
