#include "model/codecs/jpegmetadata.h"

#include "model/codecs/exiforientation.h"

#include <QStringDecoder>

#include <algorithm>

#include <cstdlib>
#include <cstring>

namespace {

const char kExifSignature[] = "Exif\0";                          // 6 bytes with its final NUL
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";     // 29 bytes with its NUL
const char kPhotoshopSignature[] = "Photoshop 3.0";              // 14 bytes with its NUL
const char kIccSignature[] = "ICC_PROFILE";                      // 12 bytes with its NUL

// What a segment holds after its marker and its two bytes of length.
constexpr qsizetype kMaxSegmentPayload = 65533;

const char kXmpExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
const char kMpfSignature[] = "MPF";

bool startsWith(const jpeg_saved_marker_ptr marker, const char *signature, size_t length)
{
    return marker->data_length >= length && std::memcmp(marker->data, signature, length) == 0;
}

QByteArray after(const jpeg_saved_marker_ptr marker, size_t skip)
{
    return QByteArray(reinterpret_cast<const char *>(marker->data) + skip, qsizetype(marker->data_length - skip));
}

// One byte of the source; our sources never suspend (they end a file with
// an end marker, which the error manager reports as truncation).
unsigned nextByte(j_decompress_ptr cinfo)
{
    jpeg_source_mgr *source = cinfo->src;
    if (source->bytes_in_buffer == 0)
        (void)(*source->fill_input_buffer)(cinfo);
    --source->bytes_in_buffer;
    return *source->next_input_byte++;
}

void readBytes(j_decompress_ptr cinfo, JOCTET *to, size_t count)
{
    jpeg_source_mgr *source = cinfo->src;
    while (count > 0) {
        if (source->bytes_in_buffer == 0)
            (void)(*source->fill_input_buffer)(cinfo);
        const size_t n = std::min(count, source->bytes_in_buffer);
        std::memcpy(to, source->next_input_byte, n);
        to += n;
        count -= n;
        source->next_input_byte += n;
        source->bytes_in_buffer -= n;
    }
}

// Keeps the segment read into the scratch buffer, at the list's end.
void link(j_decompress_ptr cinfo, JpegSavedSegments &saved, int marker, size_t payload)
{
    auto *segment = static_cast<jpeg_saved_marker_ptr>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + payload));
    segment->next = nullptr;
    segment->marker = UINT8(marker);
    segment->original_length = unsigned(payload);
    segment->data_length = unsigned(payload);
    segment->data = reinterpret_cast<JOCTET *>(segment + 1);
    std::memcpy(segment->data, saved.scratch, payload);
    if (saved.last)
        saved.last->next = segment;
    else
        saved.first = segment;
    saved.last = segment;
    ++saved.count;
    saved.bytes += payload;
}

boolean saveSegment(j_decompress_ptr cinfo)
{
    auto *saved = static_cast<JpegSavedSegments *>(cinfo->client_data);
    const int marker = cinfo->unread_marker;
    unsigned length = nextByte(cinfo) << 8;
    length |= nextByte(cinfo);
    const size_t payload = length >= 2 ? length - 2 : 0;
    if (marker == JPEG_APP0) {
        // The JFIF header, read as libjpeg reads it (its colour space and
        // density); any other APP0 segment (Canon's CIFF) is kept, but for
        // the JFIF extension, which holds a thumbnail.
        if (!saved->scratch)
            saved->scratch = static_cast<JOCTET *>(
                (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 65535));
        readBytes(cinfo, saved->scratch, payload);
        const JOCTET *d = saved->scratch;
        if (payload >= 14 && std::memcmp(d, "JFIF\0", 5) == 0) {
            cinfo->saw_JFIF_marker = TRUE;
            cinfo->JFIF_major_version = d[5];
            cinfo->JFIF_minor_version = d[6];
            cinfo->density_unit = d[7];
            cinfo->X_density = UINT16(d[8] << 8 | d[9]);
            cinfo->Y_density = UINT16(d[10] << 8 | d[11]);
            return TRUE;
        }
        if (!saved->all || (payload >= 5 && std::memcmp(d, "JFXX\0", 5) == 0))
            return TRUE;
        if (saved->count >= kJpegMaxSavedSegments || saved->bytes + payload > kJpegMaxSavedBytes) {
            ++saved->leftOut;
            return TRUE;
        }
        link(cinfo, *saved, marker, payload);
        return TRUE;
    }
    bool keep = saved->all ? true : marker == JPEG_APP0 + 1 && saved->count == 0;
    if (keep && (saved->count >= kJpegMaxSavedSegments || saved->bytes + payload > kJpegMaxSavedBytes)) {
        ++saved->leftOut;
        keep = false;
    }
    if (!keep) {
        (*cinfo->src->skip_input_data)(cinfo, long(payload));
        return TRUE;
    }
    // Read first into one buffer for the segment's largest size: only the
    // segments kept take memory of their own.
    if (!saved->scratch)
        saved->scratch = static_cast<JOCTET *>(
            (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 65535));
    readBytes(cinfo, saved->scratch, payload);
    if (!saved->all && (payload < 6 || std::memcmp(saved->scratch, "Exif\0\0", 6) != 0))
        return TRUE;
    link(cinfo, *saved, marker, payload);
    return TRUE;
}

// The ICC profile from its numbered chunks ("ICC_PROFILE\0", the chunk's
// number from 1, the number of chunks, the data), joined in their order.
// Sets `damaged` for a set with a chunk missing, twice or numbered wrong.
QByteArray joinIccProfile(const JpegSavedSegments &saved, bool &damaged)
{
    damaged = false;
    int count = 0;
    QList<QByteArray> chunks;
    for (jpeg_saved_marker_ptr m = saved.first; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || !startsWith(m, kIccSignature, sizeof kIccSignature))
            continue;
        if (m->data_length < sizeof kIccSignature + 2) {
            damaged = true;
            continue;
        }
        const int number = m->data[sizeof kIccSignature];
        const int total = m->data[sizeof kIccSignature + 1];
        if (count == 0) {
            count = total;
            chunks.resize(count);
        }
        if (number < 1 || number > count || total != count || !chunks[number - 1].isNull()) {
            damaged = true;
            continue;
        }
        chunks[number - 1] = after(m, sizeof kIccSignature + 2);
        if (chunks[number - 1].isNull())
            chunks[number - 1] = QByteArray("", 0);
    }
    QByteArray profile;
    for (const QByteArray &chunk : chunks) {
        if (chunk.isNull()) {
            damaged = true;
            return QByteArray();
        }
        profile += chunk;
    }
    if (damaged)
        return QByteArray();
    return profile;
}

// Comments carry no statement of their encoding: UTF-8 where they are valid
// UTF-8 (plain ASCII is), Latin-1 otherwise, as older programs wrote them.
QByteArray commentAsUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return bytes;
    return QString::fromLatin1(bytes).toUtf8();
}

} // namespace

void saveJpegMetadataSegments(j_decompress_ptr cinfo, JpegSavedSegments &saved, bool all)
{
    saved.all = all;
    cinfo->client_data = &saved;
    for (int n = 0; n <= 15; ++n)
        if (n != 14)
            jpeg_set_marker_processor(cinfo, JPEG_APP0 + n, saveSegment);
    jpeg_set_marker_processor(cinfo, JPEG_COM, saveSegment);
}

int savedJpegOrientation(const JpegSavedSegments &saved)
{
    for (jpeg_saved_marker_ptr m = saved.first; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && startsWith(m, kExifSignature, sizeof kExifSignature))
            return exifOrientation(m->data, m->data_length);
    return 1;
}

PhotoMetadata readJpegMetadata(j_decompress_ptr cinfo, const JpegSavedSegments &saved)
{
    PhotoMetadata metadata;
    if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0) {
        metadata.densityUnit = cinfo->density_unit;
        metadata.xDensity = cinfo->X_density;
        metadata.yDensity = cinfo->Y_density;
    }
    bool profileDamaged = false;
    metadata.icc = joinIccProfile(saved, profileDamaged);

    bool hasExif = false;
    bool hasXmp = false;
    QByteArray photoshop;
    for (jpeg_saved_marker_ptr marker = saved.first; marker; marker = marker->next) {
        switch (marker->marker) {
        case JPEG_APP0 + 1:
            if (startsWith(marker, kExifSignature, sizeof kExifSignature)) {
                // A second EXIF block (a copy in some editors' output)
                // would contradict the first one once that is edited.
                if (!hasExif)
                    metadata.exif = after(marker, sizeof kExifSignature);
                hasExif = true;
                continue;
            }
            if (startsWith(marker, kXmpSignature, sizeof kXmpSignature)) {
                if (!hasXmp)
                    metadata.xmp = after(marker, sizeof kXmpSignature);
                hasXmp = true;
                continue;
            }
            // The extension goes with the note in the packet that names it,
            // which is not carried over.
            if (startsWith(marker, kXmpExtensionSignature, sizeof kXmpExtensionSignature))
                continue;
            break;
        case JPEG_APP0 + 2:
            if (startsWith(marker, kIccSignature, sizeof kIccSignature))
                continue;
            // The index of the pictures stored after this one (previews),
            // which a burn does not write.
            if (startsWith(marker, kMpfSignature, sizeof kMpfSignature))
                continue;
            break;
        case JPEG_APP0 + 13:
            // Photoshop may spread its resources over several segments.
            if (startsWith(marker, kPhotoshopSignature, sizeof kPhotoshopSignature)) {
                photoshop += after(marker, sizeof kPhotoshopSignature);
                continue;
            }
            break;
        case JPEG_COM:
            metadata.texts << PhotoText{QByteArrayLiteral("Comment"), commentAsUtf8(after(marker, 0)), {}, {}};
            continue;
        default:
            break;
        }
        metadata.jpegSegments << PhotoSegment{marker->marker, after(marker, 0)};
    }
    if (profileDamaged)
        metadata.dropped << QStringLiteral("the colour profile is damaged and was left out");
    if (!photoshop.isEmpty()) {
        bool damaged = false;
        metadata.iptc = iptcFromPhotoshopResources(photoshop, damaged);
        if (damaged)
            metadata.dropped << QStringLiteral("the Photoshop resources are damaged; what of their IPTC block "
                                               "could not be read was left out");
        else
            metadata.photoshop = photoshopResourcesKept(photoshop);
    }
    if (saved.leftOut > 0)
        metadata.dropped << QStringLiteral("the file holds more information segments than the %1 (of %2 MB in all) "
                                           "that are kept; %3 were left out")
                                .arg(kJpegMaxSavedSegments)
                                .arg(kJpegMaxSavedBytes >> 20)
                                .arg(saved.leftOut);
    return metadata;
}

QList<JpegSegment> jpegMetadataSegments(const PhotoMetadata &blocks)
{
    QList<JpegSegment> segments;
    const auto withSignature = [](const char *signature, size_t length, const QByteArray &payload) {
        return QByteArray(signature, qsizetype(length)) + payload;
    };
    if (!blocks.exif.isEmpty())
        segments << JpegSegment{JPEG_APP0 + 1, withSignature(kExifSignature, sizeof kExifSignature, blocks.exif)};
    if (!blocks.xmp.isEmpty())
        segments << JpegSegment{JPEG_APP0 + 1, withSignature(kXmpSignature, sizeof kXmpSignature, blocks.xmp)};
    if (!blocks.icc.isEmpty()) {
        // As libjpeg's jpeg_write_icc_profile writes it: chunks of at most
        // what a segment holds after the signature and the two counts, each
        // with its number (from 1) and the number of chunks. A chunk's
        // number is one byte: a profile of more chunks cannot be stored.
        const qsizetype chunk = kMaxSegmentPayload - qsizetype(sizeof kIccSignature) - 2;
        const qsizetype count = (blocks.icc.size() + chunk - 1) / chunk;
        for (qsizetype i = 0; count <= 255 && i < count; ++i) {
            QByteArray payload(kIccSignature, sizeof kIccSignature);
            payload += char(i + 1);
            payload += char(count);
            payload += blocks.icc.mid(i * chunk, chunk);
            segments << JpegSegment{JPEG_APP0 + 2, payload};
        }
    }
    if (!blocks.iptc.isEmpty() || !blocks.photoshop.isEmpty()) {
        // The resources kept, and the IPTC datasets as resource 0x0404.
        QByteArray resources = blocks.photoshop;
        if (!blocks.iptc.isEmpty())
            resources += photoshopResourceOfIptc(blocks.iptc);
        segments << JpegSegment{JPEG_APP0 + 13,
                                withSignature(kPhotoshopSignature, sizeof kPhotoshopSignature, resources)};
    }
    for (const PhotoSegment &segment : blocks.jpegSegments)
        segments << JpegSegment{segment.marker, segment.payload};
    for (const PhotoText &text : blocks.texts) {
        if (text.keyword == "Comment" && !text.text.isEmpty())
            segments << JpegSegment{JPEG_COM, text.text};
    }
    return segments;
}

void writeJpegMetadata(j_compress_ptr cinfo, const QList<JpegSegment> &segments)
{
    for (const JpegSegment &segment : segments)
        jpeg_write_marker(cinfo, segment.marker, reinterpret_cast<const JOCTET *>(segment.payload.constData()),
                          unsigned(segment.payload.size()));
}
