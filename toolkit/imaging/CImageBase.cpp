/*
 * Keeps one image's pixel block and its size bookkeeping. CheckSize validates a size, Allocate
 * frees the old block and takes a zeroed new one through the toolkit hooks, and the lock calls
 * hand out pointers into that block. A memory device context over the pixels is counted by
 * GetMemDC and ReleaseMemDC, and FreePixels ends it before freeing the block. Packing does nothing
 * at this level, and IsCompressed answers 0. LoadResource reads a counted image file out of a
 * resource into memory and hands it to the decoder of that kind of image.
 */
#include "toolkit/imaging/CImageBase.h"

#include <cassert>
#include <climits>
#include <cstring>

#include "platform/Paint.h"
#include "toolkit/core/ErrorBox.h"
#include "toolkit/core/Memory.h"
#include "toolkit/core/tCMemFile.h"
#include "toolkit/core/tCStream.h"

CImageBase::CImageBase(uint32_t dib) : CImageBase(dib, 32) {}

CImageBase::CImageBase(uint32_t dib, int32_t bitsPerPixel)
    : tCResourceObject(kType), m_bitsPerPixel(bitsPerPixel), m_dib(dib), m_bytesPerPixel(bitsPerPixel / 8)
{
    // The depth must be whole bytes, since m_bytesPerPixel is bitsPerPixel / 8; for example, 24
    // bits give 3 bytes a pixel.
    assert(bitsPerPixel > 0 && bitsPerPixel % 8 == 0);
}

CImageBase::~CImageBase()
{
    // The qualified call runs this class's FreePixels without virtual dispatch.
    CImageBase::FreePixels();
}

void CImageBase::FreePixels()
{
    EndMemDC();
    ToolkitFree(m_pixels);
    m_pixels = nullptr;
    m_valid = 0;
}

w32::HDC CImageBase::GetMemDC()
{
    if (!m_memDc) {
        // Only plain 32-bit pixels can back the context, whose stride is given in pixels as
        // m_rowBytes / 4.
        if (!m_valid || !m_pixels || m_bytesPerPixel != 4 || IsCompressed())
            return nullptr;
        m_memDc = w32::CreateMemoryDC(reinterpret_cast<uint32_t*>(m_pixels), m_width, m_height, m_rowBytes / 4);
        if (!m_memDc)
            return nullptr;
    }
    ++m_memDcUses;
    return m_memDc;
}

void CImageBase::ReleaseMemDC()
{
    // A release with no uses left does nothing, so the count never goes below zero.
    if (m_memDcUses > 0 && --m_memDcUses == 0)
        EndMemDC();
}

void CImageBase::EndMemDC()
{
    if (m_memDc)
        w32::DeleteDC(m_memDc);
    m_memDc = nullptr;
    // The use count is reset as well, so the next GetMemDC makes a fresh context and counts from
    // one.
    m_memDcUses = 0;
}

tResult CImageBase::SetSizeFromPoint(tCPoint size)
{
    return SetSize(size.x, size.y);
}

tResult CImageBase::SetSize(int32_t width, int32_t height)
{
    // A packed image has no pixels to reuse: it is re-created, which also drops its old picture.
    if (width == m_width && height == m_height && m_pixels) {
        // At the same size the block is kept and zeroed rather than reallocated.
        Clear();
        return kResOk;
    }
    return Create(width, height);
}

tResult CImageBase::GetFromRes(const tCString&, tCStream*, CResourceDirectory*)
{
    return kResNotImplemented;
}

tResult CImageBase::GetFromRes(uint32_t, tCStream*, CResourceDirectory*)
{
    return kResNotImplemented;
}

tResult CImageBase::LockPixelsAt(uint8_t** pixels, const tCPoint* point)
{
    *pixels = nullptr;
    if (!m_valid)
        return kResFailure;
    // This is refreshed on each lock from the current row bytes; for example, 40 bytes at 4 bytes
    // a pixel give 10.
    m_rowPixels = m_rowBytes / m_bytesPerPixel;
    // A valid image with no block locks successfully but hands out a null pointer.
    if (!m_pixels)
        return kResOk;
    if (!point) {
        *pixels = m_pixels;
        return kResOk;
    }
    // The point may equal the width or the height, one past the last pixel. The offset is computed
    // in size_t, so y times the row bytes does not overflow int32.
    assert(point->x >= 0 && point->x <= m_width && point->y >= 0 && point->y <= m_height);
    *pixels = m_pixels + size_t(point->y) * size_t(m_rowBytes) + size_t(point->x) * size_t(m_bytesPerPixel);
    return kResOk;
}

tResult CImageBase::LockPixels(uint8_t** pixels)
{
    return LockPixelsAt(pixels, nullptr);
}

tResult CImageBase::UnlockPixelsAt(const tCPoint*)
{
    return kResOk;
}

tResult CImageBase::UnlockPixels()
{
    return UnlockPixelsAt(nullptr);
}

void CImageBase::Clear()
{
    if (m_pixels)
        std::memset(m_pixels, 0, GetPixelBytes());
}

tResult CImageBase::Compress()
{
    return kResOk;
}

uint32_t CImageBase::IsCompressed() const
{
    return 0;
}

tResult CImageBase::Decompress()
{
    return kResOk;
}

tResult CImageBase::CheckSize(int32_t width, int32_t height, int32_t* rowBytes, int32_t* paddedRowBytes) const
{
    if (width < 0 || height < 0)
        return kResBadParam;
    // Example: a width of 1001 at 3 bytes a pixel gives a row of 3003 bytes, padded to 3004; at 4
    // bytes a pixel it gives 4004, already a multiple of 4.
    const int64_t row = int64_t(width) * m_bytesPerPixel;
    // The pixel count is computed in 64 bits against the 2^30 limit. The row limit leaves room to
    // round up to 4 without passing INT32_MAX.
    if (int64_t(width) * height > kMaxPixels || row > INT32_MAX - 3)
        return kResNoMemory;
    *rowBytes = int32_t(row);
    *paddedRowBytes = int32_t((row + 3) & ~int64_t(3));
    return kResOk;
}

tResult CImageBase::AllocatePixels(int32_t rowBytes)
{
    m_rowBytes = rowBytes;
    m_rowPixels = rowBytes / m_bytesPerPixel;
    // The block is allocated zeroed, so a new image starts as all zero bytes; GetPixelBytes uses
    // the row bytes set just above.
    m_pixels = static_cast<uint8_t*>(ToolkitAllocZeroed(GetPixelBytes()));
    return m_pixels ? kResOk : kResNoMemory;
}

tResult CImageBase::Create(int32_t width, int32_t height)
{
    if (m_dib)
        return CreateDibSection(width, height);
    return Allocate(width, height, 0);
}

tResult CImageBase::CreateDibSection(int32_t width, int32_t height)
{
    return Allocate(width, height, 1);
}

tResult CImageBase::Allocate(int32_t width, int32_t height, uint32_t dib)
{
    int32_t rowBytes = 0, paddedRowBytes = 0;
    const tResult checked = CheckSize(width, height, &rowBytes, &paddedRowBytes);
    // A negative size is refused before anything is freed. A size that is too large still frees
    // the old pixels and leaves the image invalid, with its old width and height.
    if (checked == kResBadParam)
        return checked;
    FreePixels();
    TK_TRY(checked);
    m_width = width;
    m_height = height;
    m_dib = dib;
    // Heap images keep unpadded rows, while DIB sections use rows padded to 4 bytes.
    if (AllocatePixels(dib ? paddedRowBytes : rowBytes) != kResOk) {
        FreePixels();
        return kResNoMemory;
    }
    m_valid = 1;
    return kResOk;
}

tResult CImageBase::LoadResource(const tCString* name, uint32_t id, tCStream* stream, CResourceDirectory* directory,
                                 const tResourceDecoding& decoding)
{
    tCStream* used = nullptr;
    TK_TRY(name ? LocateByName(*name, stream, directory, &used) : LocateById(id, stream, directory, &used));
    int32_t count = 0;
    // A failed read, a negative count or a count that runs past the chunk's end reports the size
    // text and returns without decoding.
    tResult result = used->ReadI32(&count);
    // The count must stay within the resource's chunk: the file was checked that far.
    if (result == kResOk && (count < 0 || used->GetPosition() + count > GetDataEnd()))
        result = kResFileInvalid;
    if (result != kResOk) {
        ReportResult(kResResourceRead, decoding.sizeFailed);
        return result;
    }
    // The bytes are copied into a memory file, so the decoder reads the image from memory and not
    // from the resource stream.
    tCMemFile file;
    result = file.GrowBy(count);
    // A count of zero reads nothing, and the empty file is still handed to the decoder.
    if (result == kResOk && count > 0)
        result = used->ReadBytes(file.GetData(), count);
    if (result == kResOk)
        result = decoding.decode(&file, this);
    // Any failure after the count, whether in growing, reading or decoding, reports the load text.
    if (result != kResOk)
        ReportResult(kResResourceRead, decoding.loadFailed);
    return result;
}
