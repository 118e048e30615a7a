/*
 * Decodes BMP files into 8-bit grey or 32-bit ARGB images. Decode and ReadImageSize both go
 * through ReadToPixels, which reads the file header, the core or info header and the palette into
 * m_palette, then moves the stream to the pixel data. Decode then hands the header to ReadRows for
 * uncompressed data or to ReadRunLengthRows for RLE4 and RLE8. Both row readers send indexed
 * pixels through tIndexWriter, which maps m_palette to the image's pixel format. Refusals go
 * through Fail, which reports the message only when m_tellsRefusals is set.
 */
#include "toolkit/imaging/tCBmpIO.h"

#include <algorithm>
#include <cstring>

#include "toolkit/core/ErrorBox.h"
#include "toolkit/core/Memory.h"
#include "toolkit/core/ScopedGuards.h"
#include "toolkit/core/tCProgress.h"
#include "toolkit/core/tCStream.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CStreamInput.h"
#include "toolkit/imaging/ImageCodecs.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/imaging/CImage8.h"
#include "toolkit/imaging/PixelMath.h"

namespace {

const char kHeaderCut[] = "Unexpected end of file (header was unable to be fully read).";
const char kNotBmp[] = "This file is not a valid BMP image file.";
const char kBadHeaderSize[] = "BMP header size is invalid";
const char kUnsupported[] = "This BMP format not supported.";
const char kBadSize[] = "Corrupt BMP - invalid image size.";
const char kBadPalette[] = "Corrupt BMP - invalid palette size.";
const char kRowCut[] = "Error reading BMP file - pixel row read cut off before end of row.";
const char kRunsEnded[] = "Corrupt BMP - file ended before all image data read.";
const char kRunOverflow[] = "Corrupt BMP - read overflow.";

// The compression field values this decoder takes; Accepted pairs RLE8 only with 8-bit and RLE4
// only with 4-bit pixels.
enum : uint32_t { kCompressionNone = 0, kCompressionRle8 = 1, kCompressionRle4 = 2 };

// Little-endian fields, the byte order of every BMP field.
uint32_t Le16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Whether a pair of bit depth and compression can be decoded: 1 and 24 bits only uncompressed, 4
// bits uncompressed or RLE4, 8 bits uncompressed or RLE8; any other depth or compression is
// refused.
bool Accepted(uint32_t bits, uint32_t compression)
{
    switch (bits) {
    case 1:
    case 24:
        return compression == kCompressionNone;
    case 4:
        return compression == kCompressionNone || compression == kCompressionRle4;
    case 8:
        return compression == kCompressionNone || compression == kCompressionRle8;
    default:
        return false;
    }
}

// Palette indices into image rows. Every index has an entry: those past the file's palette
// give opaque black (grey 0), so no look-up can read past what the file held.
class tIndexWriter {
public:
    // m_view locks the image for as long as the writer lives, so callers test IsLocked before any
    // WriteRow; both tables are built once so that each pixel costs one look-up.
    tIndexWriter(CImageBase* image, const CMemBlockT<CPixel>& palette)
        : m_view(image), m_argb(image->GetBytesPerPixel() == 4)
    {
        for (int32_t i = 0; i < 256; ++i) {
            m_colours[i] = i < palette.GetCount() ? palette.GetData()[i] : 0xFF000000u;
            m_greys[i] = ArgbToGrey(m_colours[i]);
        }
    }

    bool IsLocked() const { return m_view.IsLocked(); }

    // Writes the view's width of pixels of row y from indices, which must hold that many entries;
    // a uint8_t index can never pass the 256-entry tables.
    void WriteRow(int32_t y, const uint8_t* indices)
    {
        const int32_t width = m_view.GetWidth();
        if (m_argb) {
            CPixel* out = reinterpret_cast<CPixel*>(m_view.Row(y));
            for (int32_t x = 0; x < width; ++x)
                out[x] = m_colours[indices[x]];
        } else {
            uint8_t* out = m_view.Row(y);
            for (int32_t x = 0; x < width; ++x)
                out[x] = m_greys[indices[x]];
        }
    }

private:
    CImNavBase m_view;
    bool m_argb;
    CPixel m_colours[256];
    uint8_t m_greys[256];
};

// Unpacks a file row of 1-, 4- or 8-bit indices, the leftmost pixel in the high bits.
void UnpackIndices(const uint8_t* row, uint32_t bits, int32_t width, uint8_t* indices)
{
    // For 1 bit, pixel x = 9 is bit 6 of byte 1; for 4 bits, even x takes the high nibble of byte
    // x / 2 and odd x the low one. Only the first RowBytes of the row are read.
    for (int32_t x = 0; x < width; ++x) {
        if (bits == 1)
            indices[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if (bits == 4)
            indices[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        else
            indices[x] = row[x];
    }
}

}  // namespace

// What ReadHeaders and ReadPalette learn of the file; rows is the height's magnitude and topDown
// its sign, and entryBytes is 3 for a core header's palette and 4 otherwise.
struct tCBmpIO::tHeader {
    int32_t width = 0;
    int32_t rows = 0;
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colourCount = 0;
    int32_t entryBytes = 4;
    uint32_t pixelOffset = 0;
    int64_t consumed = 0;  // bytes from the file header's first byte up to the stream position

    // A row of uncompressed pixels in the file, without and with its padding to 4 bytes.
    int64_t RowBytes() const { return (int64_t(bits) * width + 7) / 8; }
    // For 24 bits and width 10, RowBytes is (240 + 7) / 8 = 30 and this is 32, so three such rows
    // need 32 + 32 + 30 = 94 bytes in ReadToPixels' check; for 1 bit and width 10 they are 2 and
    // 4.
    int64_t PaddedRowBytes() const { return (RowBytes() + 3) & ~int64_t(3); }
};

// Every refusal passes through here; the message reaches ReportResult only when m_tellsRefusals is
// set, while the caller always gets kResFailure.
tResult tCBmpIO::Fail(const char* message) const
{
    if (m_tellsRefusals)
        ReportResult(kResFailure, message);
    return kResFailure;
}

tResult tCBmpIO::ReadImage8(tCStream* stream, CImage8* image)
{
    return Decode(stream, image);
}

tResult tCBmpIO::ReadImage(tCStream* stream, CImage* image)
{
    return Decode(stream, image);
}

// Reads the 14-byte file header and the header after it, leaving the stream at the palette;
// consumed counts the bytes read so far for ReadToPixels' gap.
tResult tCBmpIO::ReadHeaders(CStreamInput& in, tHeader* h)
{
    uint8_t file[14];
    if (!in.Read(file, sizeof file))
        return Fail(kHeaderCut);
    if (file[0] != 'B' || file[1] != 'M')
        return Fail(kNotBmp);
    // The pixel data's offset from the file's first byte, stored at byte 10.
    h->pixelOffset = Le32(file + 10);
    uint8_t sizeField[4];
    if (!in.Read(sizeField, sizeof sizeField))
        return Fail(kHeaderCut);
    const uint32_t headerSize = Le32(sizeField);
    uint32_t coloursUsed = 0;
    int64_t width = 0, height = 0;
    // A 12-byte core header holds 16-bit unsigned sides, so its height is never negative and its
    // rows are always bottom-up; its palette has 3-byte entries and it has no compression field.
    if (headerSize == 12) {
        uint8_t core[8];
        if (!in.Read(core, sizeof core))
            return Fail(kHeaderCut);
        width = Le16(core);
        height = Le16(core + 2);
        h->bits = Le16(core + 6);
        h->compression = kCompressionNone;
        h->entryBytes = 3;
        h->consumed = 26;
    } else if (headerSize < 40) {
        return Fail(kBadHeaderSize);
    } else {
        // The 40-byte info header less the 4 size bytes already read: width, height, planes, bits,
        // compression and, at 28, the number of colours used.
        uint8_t info[36];
        if (!in.Read(info, sizeof info))
            return Fail(kHeaderCut);
        // The fields past the first 40 bytes are skipped; a size beyond the file is corrupt.
        if (!in.Skip(int64_t(headerSize) - 40))
            return Fail(kBadHeaderSize);
        // Signed 32-bit sides, widened to 64 bits so that negating the height below cannot
        // overflow, even for INT32_MIN.
        width = int32_t(Le32(info));
        height = int32_t(Le32(info + 4));
        h->bits = Le16(info + 10);
        h->compression = Le32(info + 12);
        coloursUsed = Le32(info + 28);
        h->entryBytes = 4;
        h->consumed = 14 + int64_t(headerSize);
    }
    if (!Accepted(h->bits, h->compression))
        return Fail(kUnsupported);
    h->topDown = height < 0;
    // Run-length data is stored bottom-up only.
    if (h->topDown && h->compression != kCompressionNone)
        return Fail(kUnsupported);
    const int64_t rows = h->topDown ? -height : height;
    // Told in the error box by the decoding front-end, as for every format.
    if (IsImageTooLarge(width, rows))
        return kResImageTooLarge;
    // A zero or negative width, or a zero height, is corrupt.
    if (width < 1 || rows < 1)
        return Fail(kBadSize);
    h->width = int32_t(width);
    h->rows = int32_t(rows);
    // A colours-used field of 0 means the full palette for the depth, e.g. 16 entries for 4 bits;
    // a 24-bit file gets no palette whatever the field says.
    if (h->bits == 24)
        h->colourCount = 0;
    else
        h->colourCount = coloursUsed ? coloursUsed : 1u << h->bits;
    // Fewer entries than 1 << bits are allowed and tIndexWriter fills the rest; more than an 8-bit
    // index can reach are corrupt.
    if (h->colourCount > 256)
        return Fail(kBadPalette);
    return kResOk;
}

// Fills m_palette with opaque ARGB from the file's blue, green, red order, ignoring the fourth
// byte of 4-byte entries; m_palette stays on the object for the row readers.
tResult tCBmpIO::ReadPalette(CStreamInput& in, tHeader* h)
{
    TK_TRY(m_palette.Resize(int32_t(h->colourCount)));
    for (uint32_t i = 0; i < h->colourCount; ++i) {
        uint8_t entry[4];
        if (!in.Read(entry, h->entryBytes))
            return Fail(kHeaderCut);
        m_palette.GetData()[i] = 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
    }
    // Keeps consumed in step for the gap to the pixel offset.
    h->consumed += int64_t(h->colourCount) * h->entryBytes;
    return kResOk;
}

// Goes as far as Decode does before the pixels, so a file refused there is refused here, including
// an uncompressed file short of pixel bytes; it also replaces m_palette.
tResult tCBmpIO::ReadImageSize(tCStream* stream, int32_t* width, int32_t* height)
{
    if (!stream || !width || !height)
        return kResBadParam;
    CStreamInput in(stream);
    tHeader header;
    TK_TRY(ReadToPixels(in, &header));
    *width = header.width;
    *height = header.rows;
    return kResOk;
}

// Only images of 4 or 1 bytes a pixel are taken, which the row readers write as ARGB and as grey.
tResult tCBmpIO::Decode(tCStream* stream, CImageBase* image)
{
    if (!stream || !image || (image->GetBytesPerPixel() != 4 && image->GetBytesPerPixel() != 1))
        return kResBadParam;
    CStreamInput in(stream);
    tHeader header;
    TK_TRY(ReadToPixels(in, &header));
    if (header.compression == kCompressionNone)
        return ReadRows(in, header, image);
    return ReadRunLengthRows(in, header, image);
}

tResult tCBmpIO::ReadToPixels(CStreamInput& in, tHeader* h)
{
    TK_TRY(ReadHeaders(in, h));
    TK_TRY(ReadPalette(in, h));
    // The pixel offset counts from the file header. An offset that points back into the
    // headers is taken to mean that the pixels follow the palette.
    const int64_t gap = int64_t(h->pixelOffset) - h->consumed;
    // With a 40-byte info header and 16 palette entries, consumed is 54 + 64 = 118; an offset of
    // 118 skips nothing and 122 skips 4 bytes. A gap past the file's end is reported with the
    // message of the reader that would follow.
    if (gap > 0 && !in.Skip(gap))
        return Fail(h->compression == kCompressionNone ? kRowCut : kRunsEnded);
    // The whole of uncompressed pixel data must be there before the image is sized for it; only
    // the last row's padding may be missing.
    if (h->compression == kCompressionNone && h->PaddedRowBytes() * (h->rows - 1) + h->RowBytes() > in.Remaining())
        return Fail(kRowCut);
    return kResOk;
}

// Sizes the image only after ReadToPixels has checked the data length, then reads one file row at
// a time.
tResult tCBmpIO::ReadRows(CStreamInput& in, const tHeader& h, CImageBase* image)
{
    const int64_t rowBytes = h.RowBytes();
    const int64_t padded = h.PaddedRowBytes();
    TK_TRY(image->SetSize(h.width, h.rows));
    // One allocation for both: the padded file row, then one index per pixel for UnpackIndices.
    uint8_t* row = static_cast<uint8_t*>(ToolkitAlloc(size_t(padded) + size_t(h.width)));
    if (!row)
        return kResNoMemory;
    ScopedBufferGuard<uint8_t> rowGuard(&row);
    uint8_t* indices = row + padded;
    // The writer keeps the image locked for the whole loop; a failed lock is reported as lack of
    // memory.
    tIndexWriter writer(image, m_palette);
    if (!writer.IsLocked())
        return kResNoMemory;
    CImNavBase view(image);
    for (int32_t i = 0; i < h.rows; ++i) {
        // The last row is read without its padding, the same length ReadToPixels demanded.
        const int64_t take = i + 1 < h.rows ? padded : rowBytes;
        if (!in.Read(row, take))
            return Fail(kRowCut);
        // Bottom-up files fill from the last image row upward: with 3 rows, file row 0 lands on y
        // = 2.
        const int32_t y = h.topDown ? i : h.rows - 1 - i;
        // Depths 1, 4 and 8 go through the palette; 24-bit pixels are stored blue, green, red.
        if (h.bits != 24) {
            UnpackIndices(row, h.bits, h.width, indices);
            writer.WriteRow(y, indices);
        } else if (view.GetBytesPerPixel() == 4) {
            CPixel* out = reinterpret_cast<CPixel*>(view.Row(y));
            for (int32_t x = 0; x < h.width; ++x)
                out[x] = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
        } else {
            // Grey from 24 bits is the truncated mean of the three channels, e.g. (10 + 20 + 31) /
            // 3 = 20.
            uint8_t* out = view.Row(y);
            for (int32_t x = 0; x < h.width; ++x)
                out[x] = uint8_t((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
        }
        tCProgress::KeepAnswering();
    }
    return kResOk;
}

// Decodes two-byte commands: a nonzero first byte repeats the second byte's index (for RLE4, its
// two nibbles in turn) that many times; a zero first byte gives end of line (0), end of bitmap
// (1), a delta move (2, two more bytes) or an absolute run of that many literal indices.
tResult tCBmpIO::ReadRunLengthRows(CStreamInput& in, const tHeader& h, CImageBase* image)
{
    TK_TRY(image->SetSize(h.width, h.rows));
    // One index per pixel of the current row; it is not cleared between rows, and it is
    // written into the image whenever the decoder leaves the row.
    uint8_t* indices = static_cast<uint8_t*>(ToolkitAlloc(size_t(h.width) + 256));
    if (!indices)
        return kResNoMemory;
    ScopedBufferGuard<uint8_t> guard(&indices);
    std::memset(indices, 0, size_t(h.width));
    // The 256 bytes past the row hold an absolute run's raw bytes; at most 255 are read, for an
    // RLE8 run of 255.
    uint8_t* absolute = indices + h.width;
    tIndexWriter writer(image, m_palette);
    if (!writer.IsLocked())
        return kResNoMemory;
    const bool rle8 = h.compression == kCompressionRle8;
    // Rows start at the bottom; y falls as rows end and may go below 0 through deltas or extra
    // end-of-line codes, where flush writes nothing.
    int64_t y = h.rows - 1, x = 0;
    const auto flush = [&] {
        if (y >= 0 && y < h.rows)
            writer.WriteRow(int32_t(y), indices);
    };
    // A run may be written only on a row inside the image and only if it ends by the row's last
    // pixel: at width 10 and x = 8, a run of 2 fits and one of 3 is refused.
    const auto fits = [&](int64_t count) { return y >= 0 && y < h.rows && x + count <= h.width; };
    // Data that is empty from the start is refused before the first command.
    if (in.Remaining() == 0)
        return Fail(kRunsEnded);
    for (bool end = false; !end;) {
        uint8_t code[2];
        if (!in.Read(code, 2))
            return Fail(kRunsEnded);
        const uint32_t count = code[0], value = code[1];
        if (count > 0) {
            if (!fits(count))
                return Fail(kRunOverflow);
            // For RLE4 a run of 3 with value 0xAB gives indices A, B, A.
            for (uint32_t i = 0; i < count; ++i)
                indices[x + i] = rle8 ? uint8_t(value) : uint8_t(i & 1 ? value & 0x0F : value >> 4);
            x += count;
        } else if (value == 0) {
            // End of line: writes the row and moves to the start of the row above.
            flush();
            --y;
            x = 0;
        } else if (value == 1) {
            // End of bitmap: the row in progress is written and the loop ends; rows never reached
            // are not written.
            flush();
            end = true;
        } else if (value == 2) {
            // Delta: moves right by the first byte and up by the second; the row is written only
            // when the move leaves it, and x is not reset, so the next run starts at the old
            // column plus the move. Only the next run's fits checks that the new place is inside
            // the image.
            uint8_t delta[2];
            if (!in.Read(delta, 2))
                return Fail(kRunsEnded);
            if (delta[1] > 0)
                flush();
            x += delta[0];
            y -= delta[1];
        } else {
            if (!fits(value))
                return Fail(kRunOverflow);
            // An RLE4 absolute run of 5 takes 3 bytes, and 1 padding byte is skipped after them.
            const uint32_t bytes = rle8 ? value : (value + 1) / 2;
            // Absolute runs are padded to a whole number of 16-bit words.
            if (!in.Read(absolute, bytes) || !in.Skip(bytes & 1))
                return Fail(kRunsEnded);
            for (uint32_t i = 0; i < value; ++i)
                indices[x + i] = rle8 ? absolute[i] : uint8_t(i & 1 ? absolute[i / 2] & 0x0F : absolute[i / 2] >> 4);
            x += value;
        }
        // Every command but end of bitmap needs more data after it, so data lacking a final
        // end-of-bitmap code is refused rather than taken as complete.
        if (!end && in.Remaining() == 0)
            return Fail(kRunsEnded);
    }
    return kResOk;
}
