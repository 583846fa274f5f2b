/*
 * Tests IniFile against real files in temporary folders, written and read back as raw bytes. Reads
 * ignore case in section and key names, trim spaces, take the first of two duplicate keys and keep
 * an empty value, and every read goes back to the disk. Writes keep all other lines where they
 * are, add a key at the end of its section and a new section at the end of the file, all with
 * CRLF. A path that is not a regular file, a file that is too large, or one that cannot be reached
 * reads as defaults and is never written, and the error names the path.
 */
#include "core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The file name is always the same, so a second call replaces the content of the first, which the
// no-cache and encoding tests depend on.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("quelvora.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(IniFile, ReadingRules)
{
    QTemporaryDir dir;
    // Mixes CRLF and LF endings, repeats the config section in other case after [Other], and has a
    // line with no equals sign that must not upset the keys around it.
    const QString path = writeFile(dir,
                                   "[config]\r\n"
                                   "mix=1\r\n"
                                   "Fade=1\r\n"
                                   "FADE=0\r\n"
                                   "empty=\r\n"
                                   "spaced =  x y  \r\n"
                                   "no equals sign here\n"
                                   "[Other]\r\n"
                                   "mix=2\r\n"
                                   "[CONFIG]\r\n"
                                   "late=3\r\n");
    const qv::IniFile ini(path);
    EXPECT_EQ(ini.readString("Config", "Mix", "0"), "1");      // any case of section and key
    EXPECT_EQ(ini.readString("Config", "Fade", "x"), "1");     // first of two duplicates
    EXPECT_EQ(ini.readString("Config", "empty", "def"), "");   // empty value is not the default
    EXPECT_EQ(ini.readString("Config", "missing", "def"), "def");
    // Spaces around the key and the value are trimmed; the one between x and y is kept.
    EXPECT_EQ(ini.readString("Config", "spaced", ""), "x y");
    EXPECT_EQ(ini.readString("Other", "mix", ""), "2");
    EXPECT_EQ(ini.readString("Nowhere", "mix", "d"), "d");
    EXPECT_EQ(ini.readInteger("Config", "spaced", 7), 7);      // not a number -> default
    EXPECT_EQ(ini.readInteger("Other", "mix", 7), 2);
    EXPECT_TRUE(ini.hasKey("CONFIG", "MIX"));
}

TEST(IniFile, NoCacheEveryReadSeesTheFileOnDisk)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[A]\nk=1\n");
    const qv::IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "k", ""), "1");
    writeFile(dir, "[A]\nk=2\n");
    // Same object, new file content: the value comes from the file as it is now.
    EXPECT_EQ(ini.readString("A", "k", ""), "2");
}

TEST(IniFile, WritingKeepsEveryOtherLine)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "; a comment\r\n"
                                   "[Config]\r\n"
                                   "Mix=0\r\n"
                                   "page1=/x/a.rot\r\n"
                                   "\r\n"
                                   "[Size]\r\n"
                                   "width=800\r\n"
                                   "garbage line\r\n");
    qv::IniFile ini(path);
    // Lower-case names find the existing Mix line, which keeps its own spelling and only gets the
    // new value.
    ASSERT_TRUE(ini.writeString("config", "mix", "1"));
    // A new key in an existing section goes after its last key line, before the blank line that
    // ends the section.
    ASSERT_TRUE(ini.writeString("Config", "Fade", "1"));
    // A missing section is added at the end after a blank line, in CRLF like the rest of the file.
    ASSERT_TRUE(ini.writeString("Files", "logs", "/tmp/logs/"));
    EXPECT_EQ(readFile(path),
              "; a comment\r\n"
              "[Config]\r\n"
              "Mix=1\r\n"
              "page1=/x/a.rot\r\n"
              "Fade=1\r\n"
              "\r\n"
              "[Size]\r\n"
              "width=800\r\n"
              "garbage line\r\n"
              "\r\n"
              "[Files]\r\n"
              "logs=/tmp/logs/\r\n");
    // Deleting one key leaves the other sections readable.
    ASSERT_TRUE(ini.deleteKey("Config", "page1"));
    EXPECT_FALSE(ini.hasKey("Config", "page1"));
    EXPECT_EQ(ini.readString("Size", "width", ""), "800");
}

TEST(IniFile, WriteCreatesTheFileAndFailsCleanlyInAReadOnlyFolder)
{
    QTemporaryDir dir;
    qv::IniFile fresh(dir.filePath("new.ini"));
    ASSERT_TRUE(fresh.writeString("Config", "pri_vez", "0"));
    // A new file gets the section header and the key, each ending in CRLF.
    EXPECT_EQ(readFile(dir.filePath("new.ini")), "[Config]\r\npri_vez=0\r\n");

    // A folder that cannot hold files (here: a plain file in its place, which stops root too).
    const QString blocker = dir.filePath("notafolder");
    {
        QFile f(blocker);
        f.open(QIODevice::WriteOnly);
    }
    qv::IniFile ini(blocker + "/quelvora.ini");
    // The write returns false and sets an error text; the read that follows gives its default
    // because no file was made.
    EXPECT_FALSE(ini.writeString("Config", "Mix", "0"));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(ini.readString("Config", "Mix", "def"), "def");
}

TEST(IniFile, GarbageAndEncodings)
{
    QTemporaryDir dir;
    QByteArray garbage;
    // 131 is odd, so i * 131 + 7 modulo 256 runs through all 256 byte values, each 16 times in
    // 4096 bytes, starting 7, 138.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 131 + 7) % 256));
    const qv::IniFile bin(writeFile(dir, garbage));
    EXPECT_EQ(bin.readString("Config", "Mix", "0"), "0");

    // UTF-8 with BOM, and Windows-1252 from older files.
    const qv::IniFile bom(writeFile(dir, "\xEF\xBB\xBF[Config]\ndiretorio=/m\xC3\xBAsica/\n"));
    // The expected value is built from the same UTF-8 bytes, so the BOM must be skipped and not
    // read into the section name.
    EXPECT_EQ(bom.readString("Config", "diretorio", ""), QString::fromUtf8("/m\xC3\xBAsica/"));
    const qv::IniFile ansi(writeFile(dir, "[Config]\ndiretorio=/m\xFAsica/\n"));
    // The single-byte Windows-1252 form must come out as the same string as the UTF-8 one.
    EXPECT_EQ(ansi.readString("Config", "diretorio", ""), QString::fromUtf8("/m\xC3\xBAsica/"));
}

TEST(IniFile, OnlyARegularFileIsReadAndAnUnreadableOneIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath("huge.ini");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nMix=1\n");
        // resize pads the file to one byte past kMaxBytes, and the valid section at its start must
        // still be ignored.
        ASSERT_TRUE(f.resize(qv::IniFile::kMaxBytes + 1));
    }
    // Reads give the defaults at once: no waiting on a pipe, no reading /dev/zero forever.
    for (const QString &path : {fifo, huge, QString("/dev/zero"), dir.path()}) {
        qv::IniFile ini(path);
        EXPECT_EQ(ini.readString("Config", "Mix", "def"), "def") << path.toStdString();
        EXPECT_TRUE(ini.readSection("Config").empty());
        // A write would replace content it could not read: refused, and the error says where.
        EXPECT_FALSE(ini.writeString("Config", "Mix", "0")) << path.toStdString();
        EXPECT_TRUE(ini.errorString().contains(path)) << ini.errorString().toStdString();
    }
    // The refused write left the oversized file at exactly its old size.
    EXPECT_EQ(QFileInfo(huge).size(), qv::IniFile::kMaxBytes + 1);
}

TEST(IniFile, MissingFileGivesDefaults)
{
    // A path under a folder that does not exist reads as defaults.
    const qv::IniFile ini("/nonexistent/folder/quelvora.ini");
    EXPECT_EQ(ini.readString("Config", "pri_vez", "1"), "1");
    EXPECT_TRUE(ini.readSection("TRANSLATIONS").empty());
}

} // namespace
