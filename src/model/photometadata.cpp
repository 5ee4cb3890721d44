#include "model/photometadata.h"

#include <exiv2/exiv2.hpp>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The largest payload of a JPEG segment, and what each kind of segment
// spends on its signature before the block.
constexpr qsizetype kSegmentPayload = 65533;
constexpr qsizetype kExifSignature = 6;   // "Exif\0\0"
constexpr qsizetype kXmpSignature = 29;   // "http://ns.adobe.com/xap/1.0/\0"
constexpr qsizetype kPhotoshopWrapper = 14 + 12 + 1; // "Photoshop 3.0\0", the resource header, padding
// A profile goes in numbered chunks, each after "ICC_PROFILE\0" and two
// bytes that count: its number and the number of chunks.
constexpr qsizetype kIccChunk = kSegmentPayload - 14;
constexpr qsizetype kIccChunks = 255;

QString damagedNotice(const QString &what)
{
    return QStringLiteral("%1 is damaged and was left out").arg(what);
}

QString tooLargeNotice(const QString &what)
{
    return QStringLiteral("%1 is too large for a JPEG file and was left out").arg(what);
}

const QString kExifName = QStringLiteral("the EXIF block");
const QString kXmpName = QStringLiteral("the XMP block");
const QString kIptcName = QStringLiteral("the IPTC block");
const QString kIccName = QStringLiteral("the colour profile");

// libexiv2 reports what it skips while reading through one process-wide log
// handler. Each thread collects the errors of the block it is reading; a
// thread that collects nothing hears nothing (the library would otherwise
// write to standard error).
thread_local int *t_exivErrors = nullptr;

void exivLog(int level, const char *)
{
    if (t_exivErrors && level >= Exiv2::LogMsg::error)
        ++*t_exivErrors;
}

struct ExivErrors
{
    int count = 0;
    ExivErrors() { t_exivErrors = &count; }
    ~ExivErrors() { t_exivErrors = nullptr; }
};

// The XMP toolkit under libexiv2 keeps one registry of namespaces for the
// process, which parsing a packet may add to; one packet at a time is
// parsed or written.
std::mutex g_xmpMutex;

void setUpExiv()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(exivLog);
        Exiv2::XmpParser::initialize();
    });
}

const Exiv2::byte *bytes(const QByteArray &data)
{
    return reinterpret_cast<const Exiv2::byte *>(data.constData());
}

// Keys of the fields that say where a photo was taken, beyond the GPS data.
bool isXmpLocation(const std::string &key, const std::string &property)
{
    static const char *const prefixes[] = {
        "Xmp.photoshop.City", "Xmp.photoshop.State", "Xmp.photoshop.Country",
        "Xmp.iptc.Location", "Xmp.iptc.CountryCode",
        "Xmp.iptcExt.LocationCreated", "Xmp.iptcExt.LocationShown",
    };
    for (const char *prefix : prefixes)
        if (key.rfind(prefix, 0) == 0)
            return true;
    // exif:GPSLatitude and its kin, and the GPS fields of other namespaces
    // (drones write their own).
    return property.size() >= 3 && (property[0] == 'G' || property[0] == 'g')
        && (property[1] == 'P' || property[1] == 'p') && (property[2] == 'S' || property[2] == 's');
}

const char *const kIptcLocationKeys[] = {
    "Iptc.Application2.City",        "Iptc.Application2.SubLocation", "Iptc.Application2.ProvinceState",
    "Iptc.Application2.CountryCode", "Iptc.Application2.CountryName", "Iptc.Application2.LocationCode",
    "Iptc.Application2.LocationName",
};

void setIfPresent(Exiv2::ExifData &exif, const char *key, uint32_t value)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end())
        it->setValue(std::to_string(value));
}

QByteArray editExif(const QByteArray &tiff, MetadataPolicy policy, int orientation, int width, int height,
                    QStringList &dropped)
{
    // A TIFF header first; libexiv2 takes what follows on trust.
    if (tiff.size() < 8 || !(tiff.startsWith(QByteArray("II*\0", 4)) || tiff.startsWith(QByteArray("MM\0*", 4)))) {
        dropped << damagedNotice(kExifName);
        return QByteArray();
    }
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
    ExivErrors errors;
    try {
        order = Exiv2::ExifParser::decode(exif, bytes(tiff), uint32_t(tiff.size()));
    } catch (const std::exception &) {
        order = Exiv2::invalidByteOrder;
    }
    if (order == Exiv2::invalidByteOrder || exif.empty()) {
        dropped << damagedNotice(kExifName);
        return QByteArray();
    }
    if (errors.count > 0)
        dropped << QStringLiteral("parts of the EXIF block are damaged and were left out");

    // Thumbnails and previews show the photo as it was, unmarked.
    Exiv2::ExifThumb(exif).erase();
    for (auto it = exif.begin(); it != exif.end();) {
        const std::string group = it->groupName();
        const std::string tag = it->tagName();
        const bool preview = Exiv2::ExifTags::isMakerGroup(group)
                          && (group.find("Preview") != std::string::npos || tag.find("Preview") != std::string::npos
                              || tag.find("Thumbnail") != std::string::npos);
        const bool location = policy == MetadataPolicy::NoLocation
                           && (group == "GPSInfo" || it->key() == "Exif.Image.GPSTag");
        it = preview || location ? exif.erase(it) : std::next(it);
    }

    auto o = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (o != exif.end())
        o->setValue(std::to_string(orientation));
    else if (orientation != 1)
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    setIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(width));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(height));

    try {
        // The original serves for an update in place where one is possible.
        QByteArray data = tiff;
        Exiv2::Blob blob;
        const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
            blob, reinterpret_cast<Exiv2::byte *>(data.data()), uint32_t(data.size()), order, exif);
        if (method == Exiv2::wmNonIntrusive)
            return data;
        return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception &) {
        dropped << damagedNotice(kExifName);
        return QByteArray();
    }
}

// Whether every occurrence of the property `name` in the packet holds
// `value`, as an attribute (name="value") or an element
// (<prefix:name>value</prefix:name>). A form it cannot read counts as not.
bool xmpPropertyIs(const QByteArray &packet, const char *name, int value)
{
    const QByteArray key(name);
    const QByteArray expected = QByteArray::number(value);
    for (qsizetype at = packet.indexOf(key); at >= 0; at = packet.indexOf(key, at + key.size())) {
        const qsizetype end = at + key.size();
        const qsizetype tag = packet.lastIndexOf('<', at);
        if (tag >= 0 && packet.mid(tag, 2) == "</" && packet.indexOf('>', tag) > at)
            continue; // a closing tag
        QByteArray found;
        if (packet.mid(end, 2) == "=\"" || packet.mid(end, 2) == "='") {
            const qsizetype close = packet.indexOf(packet[end + 1], end + 2);
            if (close < 0)
                return false;
            found = packet.mid(end + 2, close - end - 2);
        } else if (packet.mid(end, 1) == ">") {
            const qsizetype close = packet.indexOf('<', end + 1);
            if (close < 0)
                return false;
            found = packet.mid(end + 1, close - end - 1);
        } else {
            return false;
        }
        if (found.trimmed() != expected)
            return false;
    }
    return true;
}

// Whether the packet says anything that would be wrong of the burnt file:
// a thumbnail of the unmarked photo, an extension left behind, another
// orientation or size.
bool xmpIsStale(const QByteArray &packet, int orientation, int width, int height)
{
    return packet.contains("Thumbnails") || packet.contains("HasExtendedXMP")
        || !xmpPropertyIs(packet, "Orientation", orientation) || !xmpPropertyIs(packet, "PixelXDimension", width)
        || !xmpPropertyIs(packet, "PixelYDimension", height) || !xmpPropertyIs(packet, "ImageWidth", width)
        || !xmpPropertyIs(packet, "ImageLength", height);
}

QByteArray editXmp(const QByteArray &packet, MetadataPolicy policy, int orientation, int width, int height,
                   QStringList &dropped)
{
    // Most packets need no change (an upright photo written at its own
    // size); those are kept as they are, unparsed: parsing costs more than
    // the rest of the blocks together.
    if (policy != MetadataPolicy::NoLocation && !xmpIsStale(packet, orientation, width, height))
        return packet;

    std::lock_guard lock(g_xmpMutex);
    Exiv2::XmpData xmp;
    try {
        if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0) {
            dropped << damagedNotice(kXmpName);
            return QByteArray();
        }
    } catch (const std::exception &) {
        dropped << damagedNotice(kXmpName);
        return QByteArray();
    }
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        const bool thumbnail = key.rfind("Xmp.xmp.Thumbnails", 0) == 0;
        // The extension (in further segments) is not carried over.
        const bool extension = key == "Xmp.xmpNote.HasExtendedXMP";
        const bool location = policy == MetadataPolicy::NoLocation && isXmpLocation(key, it->tagName());
        it = thumbnail || extension || location ? xmp.erase(it) : std::next(it);
    }
    const auto setIfPresent = [&](const char *key, int value) {
        auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            it->setValue(std::to_string(value));
    };
    setIfPresent("Xmp.tiff.Orientation", orientation);
    setIfPresent("Xmp.exif.PixelXDimension", width);
    setIfPresent("Xmp.exif.PixelYDimension", height);
    setIfPresent("Xmp.tiff.ImageWidth", width);
    setIfPresent("Xmp.tiff.ImageLength", height);

    if (xmp.empty())
        return QByteArray();
    std::string out;
    int status = -1;
    try {
        status = Exiv2::XmpParser::encode(out, xmp, Exiv2::XmpParser::useCompactFormat);
    } catch (const std::exception &) {
        status = -1;
    }
    if (status != 0) {
        dropped << damagedNotice(kXmpName);
        return QByteArray();
    }
    return QByteArray::fromStdString(out);
}

QByteArray editIptc(const QByteArray &iptc, MetadataPolicy policy, QStringList &dropped)
{
    Exiv2::IptcData data;
    try {
        if (Exiv2::IptcParser::decode(data, bytes(iptc), uint32_t(iptc.size())) != 0 || data.empty()) {
            dropped << damagedNotice(kIptcName);
            return QByteArray();
        }
    } catch (const std::exception &) {
        dropped << damagedNotice(kIptcName);
        return QByteArray();
    }
    if (policy != MetadataPolicy::NoLocation)
        return iptc;
    bool changed = false;
    for (const char *key : kIptcLocationKeys) {
        for (auto it = data.findKey(Exiv2::IptcKey(key)); it != data.end(); it = data.findKey(Exiv2::IptcKey(key))) {
            data.erase(it);
            changed = true;
        }
    }
    if (!changed)
        return iptc;
    if (data.empty())
        return QByteArray();
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(data);
    return QByteArray(reinterpret_cast<const char *>(encoded.pData_), qsizetype(encoded.size_));
}

// A PNG keyword: 1 to 79 printable Latin-1 characters, no space at either
// end and no two in a row.
bool isPngKeyword(const QByteArray &keyword)
{
    if (keyword.isEmpty() || keyword.size() > 79 || keyword.startsWith(' ') || keyword.endsWith(' ')
        || keyword.contains("  "))
        return false;
    return std::all_of(keyword.begin(), keyword.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u >= 32 && u <= 126) || u >= 161;
    });
}

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

} // namespace

bool metadataPolicyFromName(const QString &name, MetadataPolicy &policy)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("keep"))
        policy = MetadataPolicy::Keep;
    else if (n == QLatin1String("no-location"))
        policy = MetadataPolicy::NoLocation;
    else if (n == QLatin1String("strip"))
        policy = MetadataPolicy::Strip;
    else
        return false;
    return true;
}

QString metadataPolicyName(MetadataPolicy policy)
{
    switch (policy) {
    case MetadataPolicy::Keep: return QStringLiteral("keep");
    case MetadataPolicy::NoLocation: return QStringLiteral("no-location");
    case MetadataPolicy::Strip: return QStringLiteral("strip");
    }
    return QString();
}

bool carriesMetadata(ImageKind output, MetadataPolicy policy)
{
    return policy != MetadataPolicy::Strip
        && (output == ImageKind::Jpeg || output == ImageKind::Png || output == ImageKind::Webp
            || output == ImageKind::Avif || output == ImageKind::Heic || output == ImageKind::Tiff);
}

bool PhotoMetadata::isEmpty() const
{
    return exif.isEmpty() && icc.isEmpty() && xmp.isEmpty() && iptc.isEmpty() && texts.isEmpty();
}

bool iccProfileIsSound(const QByteArray &profile)
{
    // The header is 128 bytes, then the tag count and 12 bytes a tag.
    if (profile.size() < 132 || bigEndian32(profile, 0) != quint32(profile.size()))
        return false;
    if (std::memcmp(profile.constData() + 36, "acsp", 4) != 0)
        return false;
    const QByteArray pcs = profile.mid(20, 4);
    if (pcs != "XYZ " && pcs != "Lab ")
        return false;
    const QByteArray deviceClass = profile.mid(12, 4);
    if (deviceClass == "abst" || deviceClass == "link")
        return false;
    const quint64 tags = bigEndian32(profile, 128);
    if (132 + 12 * tags > quint64(profile.size()))
        return false;
    for (quint64 i = 0; i < tags; ++i) {
        const qsizetype entry = qsizetype(132 + 12 * i);
        const quint64 offset = bigEndian32(profile, entry + 4);
        const quint64 length = bigEndian32(profile, entry + 8);
        if (offset + length > quint64(profile.size()))
            return false;
    }
    return true;
}

QByteArray iptcFromPhotoshopResources(const QByteArray &resources, bool &damaged)
{
    // Each resource: "8BIM", its id (2 bytes), its name as a Pascal string
    // padded to an even length, its size (4 bytes), its data padded to an
    // even length. All big-endian.
    QByteArray iptc;
    qsizetype at = 0;
    damaged = false;
    while (at < resources.size()) {
        if (resources.size() - at < 7 || resources.mid(at, 4) != "8BIM") {
            damaged = true;
            return iptc;
        }
        const int id = (uchar(resources[at + 4]) << 8) | uchar(resources[at + 5]);
        const qsizetype nameBytes = (uchar(resources[at + 6]) + 2) & ~qsizetype(1);
        qsizetype sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > resources.size()) {
            damaged = true;
            return iptc;
        }
        const quint64 size = bigEndian32(resources, sizeAt);
        const qsizetype dataAt = sizeAt + 4;
        if (size > quint64(resources.size() - dataAt)) {
            damaged = true;
            return iptc;
        }
        if (id == 0x0404)
            iptc += resources.mid(dataAt, qsizetype(size));
        at = dataAt + qsizetype((size + 1) & ~quint64(1));
    }
    return iptc;
}

QByteArray photoshopResourceOfIptc(const QByteArray &iptc)
{
    QByteArray resource("8BIM\x04\x04\0\0", 8);
    char size[4];
    qToBigEndian<quint32>(quint32(iptc.size()), size);
    resource.append(size, 4);
    resource += iptc;
    if (iptc.size() % 2)
        resource += '\0';
    return resource;
}

PhotoMetadata metadataFor(ImageKind output, const PhotoMetadata &source, MetadataPolicy policy, int orientation,
                          int width, int height)
{
    PhotoMetadata out;
    if (!carriesMetadata(output, policy))
        return out;
    setUpExiv();
    out.dropped = source.dropped;
    const bool jpeg = output == ImageKind::Jpeg;
    if (orientation < 1 || orientation > 8)
        orientation = 1;

    if (!source.exif.isEmpty()) {
        out.exif = editExif(source.exif, policy, orientation, width, height, out.dropped);
        if (jpeg && out.exif.size() > kSegmentPayload - kExifSignature) {
            out.exif.clear();
            out.dropped << tooLargeNotice(kExifName);
        }
    }

    // The written pixels are RGB: a profile of gray or CMYK pixels would make
    // colour management misread them.
    if (!source.icc.isEmpty()) {
        const bool rgb = source.icc.mid(16, 4) == "RGB ";
        if (!iccProfileIsSound(source.icc))
            out.dropped << damagedNotice(kIccName);
        else if (rgb && jpeg && source.icc.size() > kIccChunks * kIccChunk)
            out.dropped << tooLargeNotice(kIccName);
        else if (rgb)
            out.icc = source.icc;
    }

    if (!source.xmp.isEmpty()) {
        out.xmp = editXmp(source.xmp, policy, orientation, width, height, out.dropped);
        if (jpeg && out.xmp.size() > kSegmentPayload - kXmpSignature) {
            out.xmp.clear();
            out.dropped << tooLargeNotice(kXmpName);
        }
    }

    if (!source.iptc.isEmpty()) {
        out.iptc = editIptc(source.iptc, policy, out.dropped);
        if (jpeg && out.iptc.size() > kSegmentPayload - kPhotoshopWrapper) {
            out.iptc.clear();
            out.dropped << tooLargeNotice(kIptcName);
        }
    }

    for (const PhotoText &text : source.texts) {
        if (!isPngKeyword(text.keyword))
            continue;
        // A JPEG has comments only; the other texts of a PNG (title, author)
        // have no place there.
        if (jpeg && text.keyword != "Comment")
            continue;
        if (jpeg && text.text.size() > kSegmentPayload) {
            out.dropped << tooLargeNotice(QStringLiteral("a comment"));
            continue;
        }
        out.texts << text;
    }
    return out;
}
