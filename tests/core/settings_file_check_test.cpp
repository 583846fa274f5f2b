/*
 * Checks how a settings file is judged before a run: IniFile::looksGarbled classifies raw bytes,
 * and checkSettingsFile turns a path into a writable flag plus a message for the operator. The
 * second test reuses one temporary folder through its stages, so each stage depends on what the
 * stage before left on disk. The third test remounts a small disk read-only and is skipped when
 * SmallDisk cannot mount one.
 */
#include "core/ini_file.h"
#include "support/file_bytes.h"
#include "core/settings_file_check.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using qv::test::put;
using qv::test::readAll;

// Builds little-endian UTF-16 behind its FF FE mark: each code unit goes low byte first, so '['
// (0x5B) becomes 5B 00.
QByteArray utf16le(const QString &s)
{
    QByteArray b("\xFF\xFE");
    for (QChar c : s) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

TEST(SettingsFile, GarbledMeansPlainlyNoIniText)
{
    QByteArray noise;
    // Each byte is (i * 131 + 7) mod 255 plus 1, so it lies in 1 to 255; i = 0 gives 8 and i = 1
    // gives 139.
    for (int i = 0; i < 2048; ++i)
        noise += char((i * 131 + 7) % 255 + 1); // no NUL, many control characters
    // The table shows the rule: one readable section or key line makes the bytes ini text, even
    // among junk or without a section; leading NULs make them garbled even before good lines;
    // comments alone do not count.
    const struct {
        const char *what;
        QByteArray bytes;
        bool garbled;
    } cases[] = {
        {"empty", "", false},
        {"blank lines", " \r\n\r\n", false},
        {"settings", "[Config]\r\nMix=1\r\n", false},
        {"one good line among bad", "\x01\x02\r\n[Config]\r\n\x03garbage\r\n", false},
        {"windows-1252", "[Config]\r\ndiretorio=C:\\M\xFAsica\\\r\n", false},
        {"utf-8 with bom", "\xEF\xBB\xBF[Config]\r\n", false},
        {"utf-16 with bom", utf16le("[Config]\r\nMix=1\r\n"), false},
        {"a key without a section", "Mix=1\n", false},
        {"zeros", QByteArray(4096, '\0'), true},
        {"zeros, then good lines", QByteArray(512, '\0') + "[Config]\r\nMix=1\r\n", true},
        {"binary noise", noise, true},
        {"a script file", "9,26\r\ncw 0,64\r\n2,1,a.mp3\r\n", true},
        {"comments only", "; nothing here\r\n# nor here\r\n", true},
        {"keys full of control characters", "Mix\x01=1\r\n[Con\x02]\r\n", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::IniFile::looksGarbled(c.bytes), c.garbled) << c.what;
}

TEST(SettingsFile, WhatTheOperatorIsToldAtStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quelvora.ini");

    // No file yet: a first run.
    qv::SettingsFileCheck c = qv::checkSettingsFile(path);
    EXPECT_TRUE(c.writable);
    EXPECT_TRUE(c.message.isEmpty());

    // A good file: nothing to say, and it is left alone.
    put(path, "[Config]\r\npri_vez=0\r\n");
    c = qv::checkSettingsFile(path);
    EXPECT_TRUE(c.writable);
    EXPECT_TRUE(c.message.isEmpty());
    EXPECT_EQ(readAll(path), "[Config]\r\npri_vez=0\r\n");

    // Garbled: set aside as .bad (an older .bad is replaced), and the run starts afresh.
    put(path + ".bad", "an older one");
    // Zeros are garbled by the table above, and the .bad written just before must end up holding
    // these bytes rather than its older text.
    const QByteArray zeros(8192, '\0');
    put(path, zeros);
    c = qv::checkSettingsFile(path);
    EXPECT_TRUE(c.writable);
    EXPECT_TRUE(c.message.contains(path) && c.message.contains(path + ".bad") &&
                c.message.contains("could not be read"))
        << c.message.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readAll(path + ".bad"), zeros);

    // Things that are no file: said, nothing touched, nothing waits.
    const QString fifo = dir.filePath("fifo.ini");
    // Opening a fifo for reading blocks until a writer appears, so the check has to refuse it
    // without waiting on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = dir.filePath("huge.ini");
    put(huge, "[Config]\r\n");
    // One byte over IniFile::kMaxBytes, enough for the check to refuse the file.
    ASSERT_TRUE(QFile::resize(huge, qv::IniFile::kMaxBytes + 1));
    for (const QString &p : {fifo, folder, huge}) {
        c = qv::checkSettingsFile(p);
        EXPECT_FALSE(c.writable) << p.toStdString();
        EXPECT_TRUE(c.message.contains(p) && c.message.contains("cannot be read or written") &&
                    c.message.contains("default settings"))
            << c.message.toStdString();
    }
    // The refusals leave the folder and the oversized file as they were.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(huge).size(), qv::IniFile::kMaxBytes + 1);
}

TEST(SettingsFile, AReadOnlyDiskIsSaidAtStart)
{
    qv::test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.filePath("quelvora.ini");
    put(path, "[Config]\r\npri_vez=0\r\n");
    const QString fresh = disk.filePath("sub/quelvora.ini");
    // The subfolder is made while the disk is still writable; after the remount the file in it
    // cannot be created.
    ASSERT_TRUE(QDir().mkpath(disk.filePath("sub")));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);

    qv::SettingsFileCheck c = qv::checkSettingsFile(path);
    EXPECT_FALSE(c.writable);
    EXPECT_TRUE(c.message.contains(path) && c.message.contains("cannot be written")) << c.message.toStdString();
    // The fallback passed is 1 while the file holds 0, so getting 0 shows a read-only file is
    // still read rather than replaced by defaults.
    EXPECT_EQ(qv::IniFile(path).readString("Config", "pri_vez", "1"), "0") << "its values are still used";

    c = qv::checkSettingsFile(fresh);
    EXPECT_FALSE(c.writable);
    EXPECT_TRUE(c.message.contains(fresh) && c.message.contains("cannot be created")) << c.message.toStdString();
}

} // namespace
