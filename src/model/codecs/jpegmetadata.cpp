#include "model/codecs/jpegmetadata.h"

#include <QStringDecoder>

#include <cstdlib>
#include <cstring>

namespace {

const char kExifSignature[] = "Exif\0";                          // 6 bytes with its final NUL
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";     // 29 bytes with its NUL
const char kPhotoshopSignature[] = "Photoshop 3.0";              // 14 bytes with its NUL
const char kIccSignature[] = "ICC_PROFILE";                      // 12 bytes with its NUL

// What a segment holds after its marker and its two bytes of length.
constexpr qsizetype kMaxSegmentPayload = 65533;

bool startsWith(const jpeg_saved_marker_ptr marker, const char *signature, size_t length)
{
    return marker->data_length >= length && std::memcmp(marker->data, signature, length) == 0;
}

QByteArray after(const jpeg_saved_marker_ptr marker, size_t skip)
{
    return QByteArray(reinterpret_cast<const char *>(marker->data) + skip, qsizetype(marker->data_length - skip));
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

void saveJpegMetadataMarkers(j_decompress_ptr cinfo)
{
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_APP0 + 13, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
}

PhotoMetadata readJpegMetadata(j_decompress_ptr cinfo)
{
    // libjpeg joins the profile's chunks in their numbered order and refuses
    // a set with a chunk missing or twice; it allocates the profile with
    // malloc.
    JOCTET *profile = nullptr;
    unsigned int profileLength = 0;
    const bool profileRead = jpeg_read_icc_profile(cinfo, &profile, &profileLength);

    PhotoMetadata metadata;
    if (profileRead && profile)
        metadata.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileLength));
    std::free(profile);

    bool hasProfile = false;
    bool hasExif = false;
    bool hasXmp = false;
    QByteArray photoshop;
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        switch (marker->marker) {
        case JPEG_APP0 + 1:
            if (!hasExif && startsWith(marker, kExifSignature, sizeof kExifSignature)) {
                hasExif = true;
                metadata.exif = after(marker, sizeof kExifSignature);
            } else if (!hasXmp && startsWith(marker, kXmpSignature, sizeof kXmpSignature)) {
                hasXmp = true;
                metadata.xmp = after(marker, sizeof kXmpSignature);
            }
            break;
        case JPEG_APP0 + 2:
            hasProfile = hasProfile || startsWith(marker, kIccSignature, sizeof kIccSignature);
            break;
        case JPEG_APP0 + 13:
            // Photoshop may spread its resources over several segments.
            if (startsWith(marker, kPhotoshopSignature, sizeof kPhotoshopSignature))
                photoshop += after(marker, sizeof kPhotoshopSignature);
            break;
        case JPEG_COM:
            metadata.texts << PhotoText{QByteArrayLiteral("Comment"), commentAsUtf8(after(marker, 0))};
            break;
        default:
            break;
        }
    }
    if (hasProfile && metadata.icc.isEmpty())
        metadata.dropped << QStringLiteral("the colour profile is damaged and was left out");
    if (!photoshop.isEmpty()) {
        bool damaged = false;
        metadata.iptc = iptcFromPhotoshopResources(photoshop, damaged);
        if (damaged)
            metadata.dropped << QStringLiteral("the Photoshop resources are damaged; what of their IPTC block "
                                               "could not be read was left out");
    }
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
    if (!blocks.iptc.isEmpty()) {
        // One Photoshop resource, 0x0404, with an empty name.
        segments << JpegSegment{JPEG_APP0 + 13, withSignature(kPhotoshopSignature, sizeof kPhotoshopSignature,
                                                        photoshopResourceOfIptc(blocks.iptc))};
    }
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
