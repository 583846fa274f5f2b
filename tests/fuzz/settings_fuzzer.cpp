// libFuzzer harness for the settings reader and writer: the input is the settings file.
// One key named in the file (chosen by the first byte) is changed, and a key is added to
// a section of its own, in one edit; afterwards those read back as written and every
// other key the file held reads exactly as before.
#include "core/ini_file.h"
#include "core/text_decode.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString &scratchPath()
{
    static const QString path = QStringLiteral("/tmp/qv-settings-fuzz-%1.ini").arg(::getpid());
    return path;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Section and key names the file seems to hold, found loosely in the text as the reader
// decodes it; what the reader makes of each is what gets compared.
std::vector<std::pair<QString, QString>> candidateKeys(const qv::IniFile &ini)
{
    QFile f(ini.path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString section;
    std::vector<std::pair<QString, QString>> keys;
    const QStringList lines = qv::decodeText(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0) {
            const QString key = line.left(eq).trimmed();
            if (!key.isEmpty() && !key.startsWith(u';') && !section.isEmpty())
                keys.emplace_back(section, key);
        }
    }
    return keys;
}

void fail(const char *what, const QString &section, const QString &key, const QString &before, const QString &after)
{
    std::fprintf(stderr, "%s: [%s] %s: [%s] became [%s]\n", what, section.toUtf8().constData(),
                 key.toUtf8().constData(), before.toUtf8().toHex(' ').constData(),
                 after.toUtf8().toHex(' ').constData());
    std::abort();
}

// Durability is not what is fuzzed here; skipping the syncs lets many more inputs run.
class NoSync final : public qv::FileCalls {
public:
    int fsync(int) const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    {
        QFile f(scratchPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 1), static_cast<qint64>(size - 1));
    }
    static const NoSync calls;
    qv::IniFile ini(scratchPath(), calls);
    std::vector<std::pair<QString, QString>> keys = candidateKeys(ini);
    const QString missing = QStringLiteral("\x01missing");
    std::vector<QString> before;
    for (const auto &[s, k] : keys)
        before.push_back(ini.readString(s, k, missing));

    QString changedSection = QStringLiteral("Config"), changedKey = QStringLiteral("Mix");
    if (!keys.empty()) {
        changedSection = keys[data[0] % keys.size()].first;
        changedKey = keys[data[0] % keys.size()].second;
    }
    const QString newValue = QStringLiteral("new value, with = and ; inside");
    const QString addedSection = QStringLiteral("FuzzAdded"), addedKey = QStringLiteral("added_key");
    if (!ini.edit([&](qv::IniFile::Edit &e) {
            e.writeString(changedSection, changedKey, newValue);
            e.writeString(addedSection, addedKey, QStringLiteral("1"));
        }))
        return 0;

    const QString back = ini.readString(changedSection, changedKey, missing);
    if (back != newValue)
        fail("the changed key", changedSection, changedKey, newValue, back);
    const QString added = ini.readString(addedSection, addedKey, missing);
    if (added != QStringLiteral("1") &&
        !(same(changedSection, addedSection) && same(changedKey, addedKey)))
        fail("the added key", addedSection, addedKey, QStringLiteral("1"), added);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto &[s, k] = keys[i];
        if ((same(s, changedSection) && same(k, changedKey)) || (same(s, addedSection) && same(k, addedKey)))
            continue;
        const QString now = ini.readString(s, k, missing);
        if (now != before[i])
            fail("a neighbouring key", s, k, before[i], now);
    }
    return 0;
}
