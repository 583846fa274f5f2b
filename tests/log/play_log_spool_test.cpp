/*
 * Checks the play-log spool on disk: lines appended through one PlayLogSpool and not marked
 * delivered come back, in order and with studio, time, sequence and key, from a fresh PlayLogSpool
 * opened on the same folder. Marking every waiting line delivered empties both the spool and the
 * sent file. A record cut short is counted as damaged and skipped. A second open of a folder
 * already held fails with an "in use" error.
 */
#include "log/play_log_spool.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Carries milliseconds, so the equality check on written shows the time survives the file to the
// millisecond.
const QDateTime kWhen(QDate(2026, 12, 13), QTime(8, 5, 9, 250));

QStringList linesOf(const QVector<qv::SpooledLine> &v)
{
    QStringList out;
    for (const qv::SpooledLine &l : v)
        out << l.line;
    return out;
}

TEST(PlayLogSpool, WhatWaitsSurvivesAReopenAndWhatWasDeliveredDoesNot)
{
    QTemporaryDir dir;
    QVector<qv::SpooledLine> first;
    {
        qv::PlayLogSpool spool(dir.path() + "/spool");
        QString error;
        ASSERT_TRUE(spool.open(&error)) << error.toStdString();
        for (const char *l : {"\r\n=== START: x ===", "one", "two", "three"})
            ASSERT_TRUE(spool.append("A", kWhen, l));
        // pending(2) yields the start line and "one"; delivering those two leaves "two" and
        // "three" waiting.
        first = spool.pending(2);
        spool.delivered(first);
        EXPECT_EQ(spool.waiting(), 2);
    }
    qv::PlayLogSpool again(dir.path() + "/spool");
    QString error;
    ASSERT_TRUE(again.open(&error)) << error.toStdString();
    const QVector<qv::SpooledLine> left = again.pending(10);
    EXPECT_EQ(linesOf(left), (QStringList{"two", "three"}));
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].studio, "A");
    EXPECT_EQ(left[0].written, kWhen);
    // Sequence numbers keep rising across a reopen, so a newer line never sorts before one already
    // delivered.
    EXPECT_LT(first.back().seq, left[0].seq);
    EXPECT_LT(left[0].seq, left[1].seq);
    EXPECT_NE(left[0].key, left[1].key);
    // Everything delivered: the files are emptied, and nothing comes back.
    again.delivered(left);
    EXPECT_EQ(QFile(dir.path() + "/spool/playlog.spool").size(), 0);
    EXPECT_EQ(QFile(dir.path() + "/spool/playlog.sent").size(), 0);
}

TEST(PlayLogSpool, ARecordCutShortIsSkippedAndTheOthersKept)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/playlog.spool";
    {
        qv::PlayLogSpool spool(dir.path());
        QString error;
        ASSERT_TRUE(spool.open(&error));
        ASSERT_TRUE(spool.append("A", kWhen, "kept one"));
        ASSERT_TRUE(spool.append("A", kWhen, "cut one"));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    // Removing the last 7 bytes leaves "cut one" incomplete while "kept one" stays whole.
    ASSERT_TRUE(f.resize(bytes.size() - 7)); // a power loss inside the last record
    f.close();
    {
        qv::PlayLogSpool spool(dir.path());
        QString error;
        ASSERT_TRUE(spool.open(&error));
        EXPECT_EQ(spool.damaged(), 1);
        // A line spooled after the cut one is not glued onto it.
        ASSERT_TRUE(spool.append("A", kWhen, "after the cut"));
        EXPECT_EQ(linesOf(spool.pending(10)), (QStringList{"kept one", "after the cut"}));
    }
    qv::PlayLogSpool spool(dir.path());
    QString error;
    ASSERT_TRUE(spool.open(&error));
    // The skip holds on the next open too: the cut record does not come back.
    EXPECT_EQ(linesOf(spool.pending(10)), (QStringList{"kept one", "after the cut"}));
}

TEST(PlayLogSpool, TwoProgramsNeverShareOneSpool)
{
    QTemporaryDir dir;
    qv::PlayLogSpool one(dir.path()), two(dir.path());
    QString error;
    ASSERT_TRUE(one.open(&error));
    EXPECT_FALSE(two.open(&error));
    EXPECT_TRUE(error.contains("in use")) << error.toStdString();
}

} // namespace
