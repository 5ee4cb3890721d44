#include "model/codecs/jpegmetadata.h"

#include <QStringDecoder>

#include <cstdlib>
#include <cstring>

namespace {

const char kExifSignature[] = "Exif\0";                          // 6 bytes with its final NUL
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";     // 29 bytes with its NUL
const char kPhotoshopSignature[] = "Photoshop 3.0";              // 14 bytes with its NUL
const char kIccSignature[] = "ICC_PROFILE";                      // 12 bytes with its NUL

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

void writeBytes(j_compress_ptr cinfo, const void *data, size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < length; ++i)
        jpeg_write_m_byte(cinfo, p[i]);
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

void writeJpegMetadata(j_compress_ptr cinfo, const PhotoMetadata &blocks)
{
    if (!blocks.exif.isEmpty()) {
        jpeg_write_m_header(cinfo, JPEG_APP0 + 1, unsigned(sizeof kExifSignature + size_t(blocks.exif.size())));
        writeBytes(cinfo, kExifSignature, sizeof kExifSignature);
        writeBytes(cinfo, blocks.exif.constData(), size_t(blocks.exif.size()));
    }
    if (!blocks.xmp.isEmpty()) {
        jpeg_write_m_header(cinfo, JPEG_APP0 + 1, unsigned(sizeof kXmpSignature + size_t(blocks.xmp.size())));
        writeBytes(cinfo, kXmpSignature, sizeof kXmpSignature);
        writeBytes(cinfo, blocks.xmp.constData(), size_t(blocks.xmp.size()));
    }
    if (!blocks.icc.isEmpty())
        jpeg_write_icc_profile(cinfo, reinterpret_cast<const JOCTET *>(blocks.icc.constData()),
                               unsigned(blocks.icc.size()));
    if (!blocks.iptc.isEmpty()) {
        // One Photoshop resource, 0x0404, with an empty name.
        const size_t size = size_t(blocks.iptc.size());
        const unsigned char header[12] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, (unsigned char)(size >> 24),
                                          (unsigned char)(size >> 16), (unsigned char)(size >> 8), (unsigned char)size};
        const size_t padding = size % 2;
        jpeg_write_m_header(cinfo, JPEG_APP0 + 13, unsigned(sizeof kPhotoshopSignature + sizeof header + size + padding));
        writeBytes(cinfo, kPhotoshopSignature, sizeof kPhotoshopSignature);
        writeBytes(cinfo, header, sizeof header);
        writeBytes(cinfo, blocks.iptc.constData(), size);
        if (padding)
            jpeg_write_m_byte(cinfo, 0);
    }
    for (const PhotoText &text : blocks.texts) {
        if (text.keyword != "Comment" || text.text.isEmpty())
            continue;
        jpeg_write_m_header(cinfo, JPEG_COM, unsigned(text.text.size()));
        writeBytes(cinfo, text.text.constData(), size_t(text.text.size()));
    }
}
