// Feeds arbitrary bytes to the INI reader as a file's content, reads every
// key in every way, then writes into the parsed content and checks that the
// written text parses back to what was written and kept.
#include "platform/inifile.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_ini: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini;
    ini.loadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        check(ini.sectionExists(section), "a listed section does not exist");
        for (const QString &key : ini.keys(section)) {
            check(ini.valueExists(section, key), "a listed key does not exist");
            const QString value = ini.readString(section, key);
            check(value.size() <= IniFile::MaxValueLength, "a value is longer than allowed");
            ini.readInteger(section, key, 7);
            ini.readBool(section, key, true);
        }
    }

    // Replace a key in place, add one to an existing section and a new section.
    const QString first = sections.isEmpty() ? QStringLiteral("fuzz") : sections.front();
    const QStringList firstKeys = ini.keys(first);
    if (!firstKeys.isEmpty())
        ini.writeString(first, firstKeys.front(), QStringLiteral("replaced"));
    ini.writeInteger(first, QStringLiteral("added"), -2147483640);
    ini.writeString(QStringLiteral("new section"), QStringLiteral("key"), QStringLiteral(" \"spaced\" "));
    const QByteArray written = ini.toData();

    IniFile again;
    again.loadFromData(written);
    check(again.sections().size() == ini.sections().size(), "sections changed on writing");
    for (const QString &section : ini.sections()) {
        const QStringList keys = ini.keys(section);
        check(again.keys(section) == keys, "keys changed on writing");
        for (const QString &key : keys)
            check(again.readString(section, key) == ini.readString(section, key), "a value changed on writing");
    }
    if (!firstKeys.isEmpty())
        check(again.readString(first, firstKeys.front()) == QLatin1String("replaced"), "replaced key lost");
    check(again.readInteger(first, QStringLiteral("added"), 0) == -2147483640, "added key lost");
    check(again.readString(QStringLiteral("NEW SECTION"), QStringLiteral("KEY")) == QLatin1String("spaced"),
          "new section lost");
    return 0;
}
