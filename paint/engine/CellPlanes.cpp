/*
 * Stores and loads one plane of a cell map as a record: a header of width, height, plane number
 * and encoding, then the rows, either raw or as run-length items. Writing encodes a band of rows
 * at a time into an in-memory file with WritePlane and copies it to the stream. Reading checks the
 * header, resizes or matches the map, then decodes through a band buffer: raw with ReadPlaneRaw,
 * or in passes with ReadPlaneRle. EstimatePlaneSize predicts whether runs come out smaller than
 * raw values. Values are little-endian, in the number of bytes PlaneValueBytes gives for the
 * plane.
 */
#include "paint/engine/CellPlanes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "paint/engine/CPaintCellMap.h"
#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/CellMemory.h"
#include "paint/engine/CellRuns.h"
#include "toolkit/core/CMemBlockT.h"
#include "toolkit/core/LittleEndian.h"
#include "toolkit/core/tCMemFile.h"
#include "toolkit/core/tCProgress.h"

namespace {

// Any plane number past the named ones reads the extra field. PlaneValueBytes gives 0 for such
// numbers, and every public entry point refuses 0 first.
uint32_t PlaneValue(const PaintCell& cell, uint32_t plane)
{
    switch (plane) {
    case kPlaneColour:
        return cell.colour;
    case kPlaneThickness:
        return cell.thickness;
    case kPlaneWetness:
        return cell.wetness;
    case kPlaneShine:
        return cell.shine;
    default:
        return cell.extra;
    }
}

// Stores the value in the plane's field, keeping only the low bytes that fit: thickness 0x12345
// stores 0x2345.
void SetPlaneValue(PaintCell& cell, uint32_t plane, uint32_t value)
{
    switch (plane) {
    case kPlaneColour:
        cell.colour = value;
        break;
    case kPlaneThickness:
        cell.thickness = uint16_t(value);
        break;
    case kPlaneWetness:
        cell.wetness = uint16_t(value);
        break;
    case kPlaneShine:
        cell.shine = uint8_t(value);
        break;
    default:
        cell.extra = uint8_t(value);
        break;
    }
}

// Writes the low byte first: 0x0A0B0C0D in 2 bytes gives 0D then 0C.
void PutValue(uint8_t* out, uint32_t value, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

// Lays one value into a field of `count` cells, the field chosen once for the whole run.
template <typename T, size_t kOffset>
void FillField(PaintCell* cells, int64_t count, uint32_t value)
{
    // Writes the same field in every cell at a stride of sizeof(PaintCell), so the plane is chosen
    // once per run rather than once per cell.
    const auto wanted = T(value);
    uint8_t* field = reinterpret_cast<uint8_t*>(cells) + kOffset;
    for (int64_t i = 0; i < count; ++i, field += sizeof(PaintCell))
        std::memcpy(field, &wanted, sizeof wanted);
}

void FillPlaneRun(PaintCell* cells, int64_t count, uint32_t plane, uint32_t value)
{
    switch (plane) {
    case kPlaneColour:
        return FillField<uint32_t, offsetof(PaintCell, colour)>(cells, count, value);
    case kPlaneThickness:
        return FillField<uint16_t, offsetof(PaintCell, thickness)>(cells, count, value);
    case kPlaneWetness:
        return FillField<uint16_t, offsetof(PaintCell, wetness)>(cells, count, value);
    case kPlaneShine:
        return FillField<uint8_t, offsetof(PaintCell, shine)>(cells, count, value);
    default:
        return FillField<uint8_t, offsetof(PaintCell, extra)>(cells, count, value);
    }
}

// The inverse of PutValue: the first byte is the lowest.
uint32_t TakeValue(const uint8_t* in, int32_t bytes)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value |= uint32_t(in[i]) << (8 * i);
    return value;
}

// Collects small writes into few large ones.
class ByteSink {
public:
    explicit ByteSink(tCStream* stream) : m_stream(stream) {}

    // A value that would not fit in the rest of the buffer flushes it first. Values are at most 4
    // bytes, so there is always room afterwards.
    void Put(uint32_t value, int32_t bytes)
    {
        if (m_used + bytes > int32_t(sizeof m_buffer))
            Flush();
        PutValue(m_buffer + m_used, value, bytes);
        m_used += bytes;
    }

    // After the first failed write, later writes are skipped and that failure is kept. Put ignores
    // the result, so errors come out only from Flush.
    tResult Flush()
    {
        if (m_used > 0 && m_result == kResOk)
            m_result = m_stream->WriteBytes(m_buffer, m_used);
        m_used = 0;
        return m_result;
    }

private:
    tCStream* m_stream;
    uint8_t m_buffer[4096];
    int32_t m_used = 0;
    tResult m_result = kResOk;
};

// Calls item(run, start, count) for each run (of 2 or more equal cells) and literal of the row,
// in order, as long as it answers true; false when it stopped early.
template <typename Item>
bool ForEachRowItem(const PaintCell* row, int32_t width, uint32_t plane, Item item)
{
    for (int32_t i = 0; i < width;) {
        const int32_t run = CountCellRun(row, i, width, plane);
        const bool isRun = run >= 2;
        const int32_t count = isRun ? run : CountCellLiteral(row, i, width, plane);
        if (!item(isRun, i, count))
            return false;
        i += count;
    }
    return true;
}

// Rows go through a band of 8 rows of up to 6 bytes a cell; with less memory 4 rows, then 2.
template <typename Grow>
tResult MakeBand(int32_t width, Grow grow, int32_t* rows)
{
    // Tries 8, 4, then 2 rows, and returns the last failure if none fits. Width 1000 first asks
    // for 1000 x 8 x 6 = 48000 bytes.
    tResult result = kResNoMemory;
    for (int32_t bandRows : {8, 4, 2}) {
        result = grow(int64_t(width) * bandRows * 6);
        if (result == kResOk) {
            *rows = bandRows;
            return kResOk;
        }
    }
    return result;
}

tResult ReadRawRows(tCStream* stream, CMemBlock& band, int32_t bandRows, const CPaintCellNav& nav,
                    uint32_t plane)
{
    const int32_t height = nav.GetHeight();
    // Each pass reads at most bandRows rows; the last pass may read fewer.
    for (int32_t y = 0; y < height; y += bandRows) {
        const int32_t rows = std::min(bandRows, height - y);
        TK_TRY(CPaintCellMap::ReadPlaneRaw(stream, band.GetData(), nav.Cells(y), plane, nav.GetWidth(), rows));
        tCProgress::KeepAnswering();
    }
    return kResOk;
}

// Each pass reads as much of the record as the band holds and decodes the whole rows in it;
// the next pass starts after the last whole row. A pass must complete a row: rows that need
// more bytes than the record has left, or than the band holds, are damage.
tResult ReadRunRows(tCStream* stream, CMemBlock& band, int64_t length, const CPaintCellNav& nav, uint32_t plane,
                    bool zeroed)
{
    // position is the stream offset of the first byte not yet decoded. After each pass the stream
    // is moved back to it, because the read may have gone past it into a row left unfinished.
    int64_t position = stream->GetPosition();
    if (position < 0)
        return kResFileIO;
    const int64_t end = position + length;
    int32_t row = 0;
    while (row < nav.GetHeight()) {
        // Never reads past the record's end.
        const int64_t bytes = std::min<int64_t>(band.GetCount(), end - position);
        if (bytes <= 0)
            return kResFileIO;
        TK_TRY(stream->ReadBytes(band.GetData(), bytes));
        int64_t used = 0;
        TK_TRY(CPaintCellMap::ReadPlaneRle(band.GetData(), bytes, nav, plane, zeroed, &row, &used));
        if (used == 0)
            return kResFileIO;
        position += used;
        TK_TRY(stream->SetPosition(position));
        tCProgress::KeepAnswering();
    }
    return kResOk;
}

}  // namespace

// Zero marks an unknown plane, and every entry point in this file checks for it.
int32_t PlaneValueBytes(uint32_t plane)
{
    switch (plane) {
    case kPlaneColour:
        return 4;
    case kPlaneThickness:
    case kPlaneWetness:
        return 2;
    case kPlaneShine:
    case kPlaneExtra:
        return 1;
    default:
        return 0;
    }
}

// Writes each row on its own. Raw rows are their values in order. Otherwise each item is a 4-byte
// count, with the literal flag set for literals, followed by one value for a run or count values
// for a literal. Three equal colours take 4 + 4 = 8 bytes instead of 12.
tResult CPaintCellMap::WritePlane(tCStream* stream, const PaintCell* first, uint32_t plane, int32_t width,
                                  int32_t rows, uint32_t raw)
{
    const int32_t bytes = PlaneValueBytes(plane);
    if (!stream || !first || bytes == 0 || width < 0 || rows < 0)
        return kResBadParam;
    ByteSink sink(stream);
    for (int32_t y = 0; y < rows; ++y) {
        const PaintCell* row = first + int64_t(y) * width;
        if (raw != 0) {
            for (int32_t x = 0; x < width; ++x)
                sink.Put(PlaneValue(row[x], plane), bytes);
            continue;
        }
        // A run of colours without coverage keeps the whole colour of its first cell.
        ForEachRowItem(row, width, plane, [&](bool run, int32_t start, int32_t count) {
            if (run) {
                sink.Put(uint32_t(count), 4);
                sink.Put(PlaneValue(row[start], plane), bytes);
            } else {
                sink.Put(uint32_t(count) | kPlaneLiteralFlag, 4);
                for (int32_t x = start; x < start + count; ++x)
                    sink.Put(PlaneValue(row[x], plane), bytes);
            }
            return true;
        });
    }
    return sink.Flush();
}

// buffer must hold width x rows values of the plane's size. The whole band is read in one call,
// then spread into the cells.
tResult CPaintCellMap::ReadPlaneRaw(tCStream* stream, uint8_t* buffer, PaintCell* first, uint32_t plane,
                                    int32_t width, int32_t rows)
{
    const int32_t bytes = PlaneValueBytes(plane);
    if (!stream || !buffer || !first || bytes == 0 || width < 0 || rows < 0)
        return kResBadParam;
    const int64_t cells = int64_t(width) * rows;
    TK_TRY(stream->ReadBytes(buffer, cells * bytes));
    for (int64_t i = 0; i < cells; ++i)
        SetPlaneValue(first[i], plane, TakeValue(buffer + i * bytes, bytes));
    return kResOk;
}

// Decodes whole rows, starting at *row and advancing it. *used ends at the end of the last
// complete row, so a row cut off by the end of bytes is decoded again from its start on the next
// pass. Running out of bytes mid-row returns kResOk; only an item that claims more cells than the
// row has left returns kResFileIO.
tResult CPaintCellMap::ReadPlaneRle(const uint8_t* bytes, int64_t size, const CPaintCellNav& nav, uint32_t plane,
                                    bool zeroed, int32_t* row, int64_t* used)
{
    const int32_t valueBytes = PlaneValueBytes(plane);
    if (!bytes || !row || !used || valueBytes == 0 || !nav.IsValid())
        return kResBadParam;
    const int32_t width = nav.GetWidth();
    *used = 0;
    int64_t at = 0;
    for (; *row < nav.GetHeight(); ++*row) {
        PaintCell* cells = nav.Cells(*row);
        for (int32_t x = 0; x < width;) {
            if (size - at < 4)
                return kResOk;
            const uint32_t word = DecodeLittleEndian<uint32_t>(bytes + at);
            const bool literal = (word & kPlaneLiteralFlag) != 0;
            const int64_t count = word & ~kPlaneLiteralFlag;
            // An item may not run past the end of its row.
            if (count > width - x)
                return kResFileIO;
            const int64_t itemBytes = 4 + (literal ? count : 1) * valueBytes;
            if (size - at < itemBytes)
                return kResOk;
            const uint8_t* values = bytes + at + 4;
            if (literal) {
                for (int64_t i = 0; i < count; ++i)
                    SetPlaneValue(cells[x + i], plane, TakeValue(values + i * valueBytes, valueBytes));
            } else if (const uint32_t value = TakeValue(values, valueBytes); value != 0 || !zeroed) {
                FillPlaneRun(cells + x, count, plane, value);
            }
            x += int32_t(count);
            at += itemBytes;
        }
        *used = at;
    }
    return kResOk;
}

// Walks the items WritePlane would emit and adds their sizes to the header's. *runLength becomes 1
// only when the whole map was counted under the limit. Maps of 8 cells or fewer on a side, and
// planes no bigger than the header, are sized raw without counting.
uint64_t EstimatePlaneSize(CPaintCellMap& map, uint32_t plane, uint32_t* runLength)
{
    *runLength = 0;
    const int32_t bytes = PlaneValueBytes(plane);
    CPaintCellNav nav(map);
    if (!nav.IsValid() || nav.IsEmpty() || bytes == 0)
        return 0;
    const int32_t width = nav.GetWidth();
    const int32_t height = nav.GetHeight();
    const int64_t raw = int64_t(bytes) * width * height;
    if (width <= 8 || height <= 8 || raw <= kPlaneHeaderBytes)
        return uint64_t(raw + kPlaneHeaderBytes);
    // Counting stops as soon as runs can no longer win.
    const int64_t limit = raw - 10;
    int64_t estimate = kPlaneHeaderBytes;
    for (int32_t y = 0; y < height; ++y) {
        const bool whole = ForEachRowItem(nav.Cells(y), width, plane, [&](bool run, int32_t, int32_t count) {
            estimate += 4 + int64_t(run ? 1 : count) * bytes;
            return estimate < limit;
        });
        if (!whole)
            return uint64_t(raw + kPlaneHeaderBytes);
        tCProgress::KeepAnswering();
    }
    *runLength = 1;
    return uint64_t(estimate);
}

// Writes the header, then encodes bandRows rows at a time into band and copies them to the stream.
// The band is rewound before each pass so its memory is reused. An invalid or empty map gives
// kResNoMemory.
tResult WritePlaneRecord(CPaintCellMap& map, tCStream* stream, uint32_t plane, uint32_t raw)
{
    if (!stream || PlaneValueBytes(plane) == 0)
        return kResBadParam;
    CPaintCellNav nav(map);
    if (!nav.IsValid() || nav.IsEmpty())
        return kResNoMemory;
    const int32_t width = nav.GetWidth();
    const int32_t height = nav.GetHeight();
    TK_TRY(stream->WriteI32(width));
    TK_TRY(stream->WriteI32(height));
    TK_TRY(stream->WriteI32(int32_t(plane)));
    TK_TRY(stream->WriteU32(raw != 0 ? kPlaneEncodingRaw : kPlaneEncodingRuns));
    tCMemFile band;
    int32_t bandRows = 0;
    TK_TRY(MakeBand(width, [&](int64_t bytes) { return band.GrowBy(bytes); }, &bandRows));
    for (int32_t y = 0; y < height; y += bandRows) {
        TK_TRY(band.Rewind());
        TK_TRY(CPaintCellMap::WritePlane(&band, nav.Cells(y), plane, width, std::min(bandRows, height - y), raw));
        TK_TRY(stream->WriteBytes(band.GetData(), band.GetPosition()));
        tCProgress::KeepAnswering();
    }
    return kResOk;
}

// Checks the header: each side must be within 1 to kMaxCellMapSide, and the plane number must
// equal plane. Raw rows must fit within the record's length.
tResult ReadPlaneRecord(CPaintCellMap& map, tCStream* stream, uint32_t plane, uint32_t resize, int64_t length,
                        bool zeroed)
{
    const int32_t bytes = PlaneValueBytes(plane);
    if (!stream || bytes == 0)
        return kResBadParam;
    if (length < kPlaneHeaderBytes)
        return kResFileIO;
    int32_t width;
    int32_t height;
    int32_t number;
    uint32_t encoding;
    TK_TRY(stream->ReadI32(&width));
    TK_TRY(stream->ReadI32(&height));
    TK_TRY(stream->ReadI32(&number));
    TK_TRY(stream->ReadU32(&encoding));
    if (width < 1 || height < 1 || width > kMaxCellMapSide || height > kMaxCellMapSide || number != int32_t(plane))
        return kResFileIO;
    const int64_t rowBytes = length - kPlaneHeaderBytes;
    if (encoding == kPlaneEncodingRaw && int64_t(width) * height * bytes > rowBytes)
        return kResFileIO;
    // With resize, the map takes the record's size and is decoded with zeroed set. Without it, the
    // record must match the map's current size.
    if (resize != 0) {
        TK_TRY(CheckCellMemory(width, height));
        TK_TRY(map.SetSize(width, height));
        zeroed = true;
    } else if (width != map.GetWidth() || height != map.GetHeight()) {
        return kResFileIO;
    }
    CPaintCellNav nav(map);
    if (!nav.IsValid())
        return kResNoMemory;
    CMemBlock band;
    int32_t bandRows = 0;
    TK_TRY(MakeBand(width, [&](int64_t count) { return band.Resize(int32_t(count)); }, &bandRows));
    // Raw decoding reads exactly width x height values; run decoding stays within the record's
    // rowBytes.
    if (encoding == kPlaneEncodingRaw)
        return ReadRawRows(stream, band, bandRows, nav, plane);
    return ReadRunRows(stream, band, rowBytes, nav, plane, zeroed);
}
