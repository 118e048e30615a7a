/*
 * Writes an image as an 8BPS stream: a header, a block of four image resources, a layer section,
 * then the merged channel data, all big-endian. Encode checks the image and runs WriteFile, which
 * locks a pixel view and plans every channel once through tChannelWriter before anything is
 * written. Those plans fix both the byte counts stored in the headers and the choice between
 * packed and raw rows, so the counts always match the data that follows. The writer's scratch
 * buffer is shared by all channels and sized by the first Plan, so planning must come before any
 * row is written. Only four-byte images with transparency get a layer; every other image writes a
 * zero-length layer section.
 */
#include <algorithm>
#include <cmath>

#include "toolkit/core/CMemBlockT.h"
#include "toolkit/core/tCMemFile.h"
#include "toolkit/core/tCProgress.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/imaging/ImageCodecs.h"
#include "toolkit/imaging/PackBits.h"
#include "toolkit/imaging/PixelScale.h"
#include "toolkit/imaging/tCPsdIO.h"

// The writer: header, four image resources, the one-layer section when the image has
// transparency, then the merged image. Values are big-endian.

namespace {

// Length in pixels of the thumbnail's longer side.
constexpr float kThumbnailSide = 112.0f;
enum : uint16_t { kResolution = 1005, kLayerStateFlag = 1034, kThumbnail = 1036, kGlobalAngle = 1037 };

// Only the low 16 bits are written, high byte first: 0x1234 gives 0x12 then 0x34.
tResult Put16(tCStream& out, uint32_t value)
{
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    return out.WriteBytes(bytes, 2);
}

// High byte first: 0x00480000 gives 00 48 00 00.
tResult Put32(tCStream& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return out.WriteBytes(bytes, 4);
}

// Writes exactly four bytes and no terminator, so `tag` must hold at least four characters.
tResult PutTag(tCStream& out, const char* tag)
{
    return out.WriteBytes(tag, 4);
}

// One channel as it is written: the byte at `offset` of every pixel, and the packed size of
// each of its rows, which decides between packed and raw data before anything is written.
struct tChannel {
    // Index of this channel's byte within a pixel, below the view's bytes per pixel.
    int32_t offset = 0;
    // One packed size per row, filled by Plan and written as 16-bit counts.
    CMemBlockT<uint16_t> rowSizes;
    // Plan adds to this without resetting it, so each tChannel must be planned only once.
    int64_t packedTotal = 0;
};

class tChannelWriter {
public:
    // Width, height and stride are read once here; the view must outlive the writer.
    tChannelWriter(tCStream& out, const CImNavBase& view)
        : m_out(out), m_view(view), m_width(view.GetWidth()), m_height(view.GetHeight()),
          m_stride(view.GetBytesPerPixel())
    {
    }

    // Measures every row with PackBitsSize, stepping `m_stride` bytes from `offset`. On its first
    // call it also sizes the shared buffer to PackBitsMaxSize(width), which WriteRows reuses for
    // both packed and raw rows.
    tResult Plan(int32_t offset, tChannel* channel) const
    {
        channel->offset = offset;
        TK_TRY(channel->rowSizes.Resize(m_height));
        for (int32_t y = 0; y < m_height; ++y) {
            const int32_t size = PackBitsSize(m_view.Row(y) + offset, m_width, m_stride);
            channel->rowSizes.GetData()[y] = uint16_t(size);
            channel->packedTotal += size;
        }
        // A nonzero count means an earlier Plan has already sized the buffer.
        return m_buffer.GetCount() ? kResOk : m_buffer.Resize(PackBitsMaxSize(m_width));
    }

    // Multiplied in 64 bits so that width times height cannot wrap.
    int64_t Pixels() const { return int64_t(m_width) * m_height; }
    // Packing pays when the rows and their 2-byte counts are smaller than the raw bytes.
    bool Packs(const tChannel& channel) const { return channel.packedTotal + 2 * int64_t(m_height) < Pixels(); }
    // A layer channel's bytes: compression, then its counts and packed rows, or its raw rows.
    int64_t LayerBytes(const tChannel& channel) const
    {
        // For 100 by 10 pixels with 900 packed bytes, 920 is less than 1000, so the channel packs
        // and takes 2 + 20 + 900 = 922 bytes.
        return 2 + (Packs(channel) ? 2 * int64_t(m_height) + channel.packedTotal : Pixels());
    }

    // One 16-bit count per row, in row order.
    tResult WriteRowSizes(const tChannel& channel)
    {
        for (int32_t y = 0; y < m_height; ++y)
            TK_TRY(Put16(m_out, channel.rowSizes.GetData()[y]));
        return kResOk;
    }

    // For raw rows, every `m_stride`-th byte from the channel's offset is gathered into the
    // buffer. For packed rows, PackBitsEncode fills the buffer and returns its length. Either way,
    // exactly `size` bytes are written per row, and tCProgress::KeepAnswering runs after each row.
    tResult WriteRows(const tChannel& channel, bool packed)
    {
        uint8_t* buffer = m_buffer.GetData();
        for (int32_t y = 0; y < m_height; ++y) {
            const uint8_t* source = m_view.Row(y) + channel.offset;
            int32_t size = m_width;
            if (packed)
                size = PackBitsEncode(source, m_width, m_stride, buffer);
            else
                for (int32_t x = 0; x < m_width; ++x)
                    buffer[x] = source[x * m_stride];
            TK_TRY(m_out.WriteBytes(buffer, size));
            tCProgress::KeepAnswering();
        }
        return kResOk;
    }

    // Makes the same Packs decision that LayerBytes used, so the length already written in the
    // layer's channel entry matches these bytes.
    tResult WriteLayerChannel(const tChannel& channel)
    {
        const bool packed = Packs(channel);
        TK_TRY(Put16(m_out, packed ? 1 : 0));
        if (packed)
            TK_TRY(WriteRowSizes(channel));
        return WriteRows(channel, packed);
    }

private:
    tCStream& m_out;
    const CImNavBase& m_view;
    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
    // Mutable because Plan is const yet sizes the buffer.
    mutable CMemBlock m_buffer;
};

// Data of odd length gets one zero pad byte, which the length field counts: 5 data bytes give a
// length of 6.
tResult WriteResourceBlock(tCStream& out, uint16_t id, const uint8_t* data, uint32_t size)
{
    TK_TRY(PutTag(out, "8BIM"));
    TK_TRY(Put16(out, id));
    TK_TRY(Put16(out, 0));  // an empty name, padded to even length
    TK_TRY(Put32(out, size + (size & 1)));
    TK_TRY(out.WriteBytes(data, size));
    return (size & 1) ? out.WriteU8(0) : kResOk;
}

// A JPEG of the image scaled to 112 pixels on its longer side (at least 1 on the other).
tResult MakeThumbnail(CImageBase* image, tCMemFile* jpeg, int32_t* width, int32_t* height)
{
    // Scales 400 by 100 to 112 by 28. Scales 1000 by 3 to 112 by 1, because the short side rounds
    // to 0 and is raised to 1.
    const float scale = kThumbnailSide / float(std::max(image->GetWidth(), image->GetHeight()));
    *width = std::max(1, int32_t(std::lrint(float(image->GetWidth()) * scale)));
    *height = std::max(1, int32_t(std::lrint(float(image->GetHeight()) * scale)));
    CImage thumbnail;
    // Any failure to create the thumbnail is reported as kResNoMemory.
    if (thumbnail.Create(*width, *height) != kResOk)
        return kResNoMemory;
    TK_TRY(ScaleImageToImage(&thumbnail, image, 1));
    return EncodeImageStream(jpeg, &thumbnail, kImageFormatJpeg);
}

// The body is built in a memory file so that its length is known before the block header is
// written. An unknown id returns kResBadParam before anything reaches `out`.
tResult WritePsdImageResource(tCStream& out, uint16_t id, CImageBase* image)
{
    tCMemFile data;
    switch (id) {
    case kResolution:
        // Two identical groups, each a 16.16 value followed by two 16-bit words.
        for (int i = 0; i < 2; ++i) {
            TK_TRY(Put32(data, 0x00480000));  // 72 in 16.16 fixed point
            TK_TRY(Put16(data, 1));
            TK_TRY(Put16(data, 5));
        }
        break;
    case kGlobalAngle: TK_TRY(Put32(data, 30)); break;
    case kLayerStateFlag: TK_TRY(data.WriteU8(0)); break;
    case kThumbnail: {
        tCMemFile jpeg;
        int32_t width, height;
        TK_TRY(MakeThumbnail(image, &jpeg, &width, &height));
        // 24-bit rows rounded up to a multiple of four bytes: width 112 gives 336, and width 5
        // gives 16 rather than 15.
        const uint32_t rowBytes = uint32_t(width * 24 + 31) / 32 * 4;
        // Six 32-bit fields: 1, width, height, row bytes, row bytes times height, and the JPEG's
        // size. Two 16-bit words follow, then the JPEG itself.
        for (uint32_t value : {1u, uint32_t(width), uint32_t(height), rowBytes, rowBytes * uint32_t(height),
                               uint32_t(jpeg.GetSize())})
            TK_TRY(Put32(data, value));
        TK_TRY(Put16(data, 24));
        TK_TRY(Put16(data, 1));
        TK_TRY(data.WriteBytes(jpeg.GetData(), jpeg.GetSize()));
        break;
    }
    default: return kResBadParam;
    }
    return WriteResourceBlock(out, id, data.GetData(), uint32_t(data.GetSize()));
}

// Height is written before width. Depth is always 8, and the mode word is 3 for four-byte images
// and 1 otherwise.
tResult WriteHeader(tCStream& out, int32_t width, int32_t height, int32_t channels, bool rgb)
{
    static const uint8_t kReserved[6] = {};
    TK_TRY(PutTag(out, "8BPS"));
    TK_TRY(Put16(out, 1));
    TK_TRY(out.WriteBytes(kReserved, sizeof kReserved));
    TK_TRY(Put16(out, uint32_t(channels)));
    TK_TRY(Put32(out, uint32_t(height)));
    TK_TRY(Put32(out, uint32_t(width)));
    TK_TRY(Put16(out, 8));
    TK_TRY(Put16(out, rgb ? 3 : 1));
    return Put32(out, 0);  // no colour mode data
}

// The blocks go to memory first, so the section length can precede them. The order of the four ids
// is fixed.
tResult WriteResources(tCStream& out, CImageBase* image)
{
    tCMemFile blocks;
    for (uint16_t id : {kResolution, kGlobalAngle, kLayerStateFlag, kThumbnail})
        TK_TRY(WritePsdImageResource(blocks, id, image));
    TK_TRY(Put32(out, uint32_t(blocks.GetSize())));
    return out.WriteBytes(blocks.GetData(), blocks.GetSize());
}

// One full-size layer whose channels are alpha, red, green and blue; its negative layer count
// says that the merged image's fourth channel is its transparency.
tResult WriteLayer(tCStream& out, tChannelWriter& writer, const tChannel* const order[4], int32_t width,
                   int32_t height)
{
    // Alpha is -1, then 0, 1 and 2, matching the order array the caller passes.
    static const int16_t kIds[4] = {-1, 0, 1, 2};
    int64_t channelBytes = 0;
    for (int i = 0; i < 4; ++i)
        channelBytes += writer.LayerBytes(*order[i]);
    // 2 for the layer count, 16 for the bounds, 2 for the channel count, 4 six-byte channel
    // entries, the signature and blend key, 4 flag bytes and the extra-data length, plus every
    // channel's bytes.
    const int64_t infoLength = 2 + 16 + 2 + 4 * 6 + 4 + 4 + 4 + 4 + channelBytes;
    // The outer length also covers the inner 4-byte length and the trailing 4-byte mask length. If
    // it cannot fit in 32 bits, the call fails after the header and resources are already on the
    // stream.
    if (infoLength + 8 > int64_t(UINT32_MAX))
        return kResOutOfRange;
    TK_TRY(Put32(out, uint32_t(infoLength + 8)));
    TK_TRY(Put32(out, uint32_t(infoLength)));
    TK_TRY(Put16(out, 0xFFFF));
    // The bounds are 0, 0, height, width.
    for (uint32_t bound : {0u, 0u, uint32_t(height), uint32_t(width)})
        TK_TRY(Put32(out, bound));
    TK_TRY(Put16(out, 4));
    for (int i = 0; i < 4; ++i) {
        TK_TRY(Put16(out, uint16_t(kIds[i])));
        TK_TRY(Put32(out, uint32_t(writer.LayerBytes(*order[i]))));
    }
    TK_TRY(PutTag(out, "8BIM"));
    TK_TRY(PutTag(out, "norm"));
    static const uint8_t kFlags[4] = {255, 0, 8, 0};  // opacity, clipping, flags, filler
    TK_TRY(out.WriteBytes(kFlags, sizeof kFlags));
    TK_TRY(Put32(out, 0));  // no extra data
    // Channel data follows in the same order as the channel entries.
    for (int i = 0; i < 4; ++i)
        TK_TRY(writer.WriteLayerChannel(*order[i]));
    return Put32(out, 0);  // no global layer mask
}

// One compression word covers all channels. When packed, every channel's row counts come channel
// by channel before any rows.
tResult WriteMerged(tCStream& out, tChannelWriter& writer, const tChannel* channels, int32_t count, int32_t height)
{
    int64_t packedTotal = 0;
    for (int32_t c = 0; c < count; ++c)
        packedTotal += channels[c].packedTotal;
    // For 3 channels of 100 by 10 pixels with 2700 packed bytes in all, 2700 + 60 is less than
    // 3000, so the data is packed.
    const bool packed = packedTotal + 2 * int64_t(height) * count < writer.Pixels() * count;
    TK_TRY(Put16(out, packed ? 1 : 0));
    if (packed)
        for (int32_t c = 0; c < count; ++c)
            TK_TRY(writer.WriteRowSizes(channels[c]));
    for (int32_t c = 0; c < count; ++c)
        TK_TRY(writer.WriteRows(channels[c], packed));
    return kResOk;
}

}  // namespace

// A null stream is a bad parameter. A null, invalid or empty image returns kResOk with nothing
// written. Only 4 or 1 bytes per pixel are accepted.
tResult tCPsdIO::Encode(tCStream* stream, CImageBase* image)
{
    if (!stream)
        return kResBadParam;
    if (!image || !image->IsValid() || image->GetWidth() < 1 || image->GetHeight() < 1)
        return kResOk;
    if (image->GetWidth() > kMaxSide || image->GetHeight() > kMaxSide)
        return kResOutOfRange;
    if (image->GetBytesPerPixel() != 4 && image->GetBytesPerPixel() != 1)
        return kResBadParam;
    return WithPixelsUnpacked(image, [&] { return WriteFile(*stream, image); });
}

// A view that fails to lock gives kResNoMemory. Planning runs before the header, so a failed Plan
// leaves the stream untouched.
tResult tCPsdIO::WriteFile(tCStream& out, CImageBase* image)
{
    CImNav view(image);
    if (!view.IsLocked())
        return kResNoMemory;
    const int32_t width = view.GetWidth(), height = view.GetHeight();
    const bool rgb = view.GetBytesPerPixel() == 4;
    const bool transparent = rgb && view.HasTransparency();
    // 4 channels for a transparent four-byte image, 3 for an opaque one, and 1 for one-byte
    // images, which use offset 0.
    const int32_t count = rgb ? (transparent ? 4 : 3) : 1;
    // Red, green, blue and alpha are bytes 2, 1, 0 and 3 of a pixel in memory.
    static const int32_t kRgbaOffsets[4] = {2, 1, 0, 3};
    tChannelWriter writer(out, view);
    tChannel channels[4];
    for (int32_t c = 0; c < count; ++c)
        TK_TRY(writer.Plan(rgb ? kRgbaOffsets[c] : 0, &channels[c]));
    TK_TRY(WriteHeader(out, width, height, count, rgb));
    TK_TRY(WriteResources(out, image));
    if (transparent) {
        // The layer lists alpha first, then red, green and blue, matching kIds in WriteLayer.
        const tChannel* const order[4] = {&channels[3], &channels[0], &channels[1], &channels[2]};
        TK_TRY(WriteLayer(out, writer, order, width, height));
    } else {
        // A zero length stands for an empty layer section.
        TK_TRY(Put32(out, 0));
    }
    // The merged channels are written in planning order: red, green, blue, then alpha if present.
    return WriteMerged(out, writer, channels, count, height);
}
