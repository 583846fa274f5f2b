// The background check of audio files: the verdicts the wall and the jingle pad show before
// anyone fires, the waveform the players draw, and the cache that keeps both across runs.
#include "analysis/analysis_pass.h"
#include "analysis/envelope.h"
#include "analysis/file_checker.h"
#include "carts/cart_colours.h"
#include "carts/cart_wall_view.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "jingles/jingle_pad_view.h"
#include "players/player_view.h"
#include "players/position_bar.h"
#include "support/sim_studio.h"
#include "analysis/sample_files.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>

// Lets googletest show QString values in failure messages as quoted text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {
namespace {

// Checker options that neither throttle nor lower the check, so tests wait on real work only. The
// cache file is passed through as given.
CheckerOptions quickChecks(const QString &cacheFile = {})
{
    CheckerOptions o;
    o.cacheFile = cacheFile;
    o.cpuShare = 1.0;
    o.idlePriority = false; // a busy test machine must not starve the check
    return o;
}

// Returns waitFor's answer, so callers can assert that the queue drained before they read any
// verdict.
bool settle(FileChecker &c)
{
    return waitFor([&] { return !c.busy(); });
}

// --- the waveform ---

TEST(Envelope, AToneBurstShowsWhereItPlays)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        int edgeBuckets;  // MP3 frames smear an edge over a few buckets
        double tolerance; // of the level the envelope gives
    } cases[] = {{"burst.wav", 1, 0.01}, {"burst.mp3", 2, 0.06}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Five seconds with a tone from 2 s to 3 s, the span that the bucket bounds below check.
        const QString path = makeBurst(dir.path(), c.name, 5.0, 2.0, 3.0);
        EnvelopeSink sink;
        // The empty third argument sets no stop condition, so the pass decodes the whole file.
        const PassOutcome out = runPass(path.toStdString(), {&sink}, {});
        ASSERT_TRUE(out.finished);
        EXPECT_TRUE(out.damage.isEmpty()) << out.damage.toStdString();
        EXPECT_NEAR(out.decodedMs(), 5000, 30);
        const auto env = sink.result();
        ASSERT_TRUE(env);
        EXPECT_EQ(env->rate, 44100);
        ASSERT_NEAR(double(env->buckets()), 5.0 * kBucketsPerSecond, 1.0);
        const int start = 2 * kBucketsPerSecond, end = 3 * kBucketsPerSecond;
        for (std::size_t i = 0; i < env->buckets(); ++i) {
            const int b = int(i);
            // Peaks are one byte per channel per bucket, left and right interleaved. Dividing by
            // 255 gives a share of full scale.
            const double left = env->peaks[i * 2] / 255.0, right = env->peaks[i * 2 + 1] / 255.0;
            // Buckets within edgeBuckets of either edge go unchecked. For the WAV, buckets start+1
            // up to end-2 must be at the tone's levels.
            if (b >= start + c.edgeBuckets && b < end - c.edgeBuckets) {
                EXPECT_NEAR(left, 0.5, c.tolerance) << "bucket " << b;
                EXPECT_NEAR(right, 0.25, c.tolerance) << "bucket " << b;
            } else if (b < start - c.edgeBuckets || b >= end + c.edgeBuckets) {
                EXPECT_LT(left, 0.02) << "bucket " << b;
                EXPECT_LT(right, 0.02) << "bucket " << b;
            }
        }
        // What the bar asks for a column: the loudest bucket under it.
        EXPECT_NEAR(env->peakBetween(0.45, 0.50, 0), 0.5, c.tolerance);
        // 0.45–0.50 of five seconds is 2.25–2.5 s, inside the tone. 0.0–0.3 is the first 1.5 s on
        // the right channel, before the tone.
        EXPECT_LT(env->peakBetween(0.0, 0.3, 1), 0.02);
    }
}

TEST(Envelope, AVeryLongFileStaysBoundedAndInPlace)
{
    // 50 minutes at 1 kHz would be 75000 buckets of 40 ms: the buckets widen instead.
    EnvelopeSink sink;
    // A rate of 1000 with two channels, so each feed below is 1000 interleaved frames, one second.
    sink.begin(1000, 2);
    const std::size_t frames = 50 * 60 * 1000;
    std::vector<float> block(2000, 0.0f);
    for (std::size_t done = 0; done < frames; done += 1000) {
        std::fill(block.begin(), block.end(), 0.0f);
        // frames*3/4 is 2,250,000, a multiple of the 1000-frame step, so exactly one feed carries
        // the loud block.
        if (done == frames * 3 / 4) { // one loud second, three quarters of the way in
            for (std::size_t i = 0; i < 1000; ++i)
                block[i * 2] = 0.8f;
        }
        sink.feed(block.data(), 1000);
    }
    sink.end(true);
    const auto env = sink.result();
    ASSERT_TRUE(env);
    // Widening keeps the count at most kMaxBuckets but above half of it, so detail is not thrown
    // away.
    EXPECT_LE(env->buckets(), kMaxBuckets);
    EXPECT_GT(env->buckets(), kMaxBuckets / 2);
    // The widened buckets still cover all 3,000,000 frames, to within one bucket.
    EXPECT_NEAR(double(env->buckets()) * env->framesPerBucket, double(frames), env->framesPerBucket);
    // The loud second spans 0.75 to about 0.7503 of the file, inside this narrow window.
    EXPECT_NEAR(env->peakBetween(0.749, 0.751, 0), 0.8, 0.01);
    EXPECT_LT(env->peakBetween(0.0, 0.74, 0), 0.01);
    EXPECT_LT(env->peakBetween(0.76, 1.0, 0), 0.01);
    EXPECT_LT(env->peakBetween(0.0, 1.0, 1), 0.01);
}

// --- the wall ---

class Checks : public ::testing::Test {
protected:
    Checks()
    {
        // Routes the wall's checkFile hook to the checker, and the checker's checked signal back
        // to the wall, so verdicts that arrive later reach the carts.
        s.wall->checkFile = [this](const QString &p) { return checker.look(p); };
        QObject::connect(&checker, &FileChecker::checked, s.wall.get(), &CartWall::fileChecked);
        good = makeMp3(s.dir.path(), "good.mp3", 6.0);
        // whole.mp3 stays beside the cut copy, and one test later copies it over cut.mp3 to repair
        // it.
        cut = makeCut(makeMp3(s.dir.path(), "whole.mp3", 12.0), "cut.mp3", 0.4);
        // Noise under an mp3 name: a file of the expected type that does not decode.
        garbage = writeBytes(s.dir.path() + "/garbage.mp3", noise(48000, 7));
    }

    void put(int n, const QString &path, double storedMs)
    {
        const QFileInfo fi(path);
        // The row holds the folder with a trailing '/' and the bare name. The hint checks rely on
        // that slash.
        writeCartRow(s.wall->shownTable(), n,
                     CartRow::media(n, fi.absolutePath() + "/", fi.fileName(), "00:06", storedMs, {}, {}, kDesignedCartColour));
    }

    void lookAgain()
    {
        // Leaving page 1 and coming back loads it again, which asks checkFile about every cart
        // anew.
        s.wall->muda_pagina(2);
        s.wall->muda_pagina(1);
    }

    SimStudio s;
    FileChecker checker{quickChecks()};
    QString good, cut, garbage;
};

TEST_F(Checks, DamagedFilesAreMarkedOnTheWallBeforeAnyoneFiresThem)
{
    put(1, good, 6000);
    put(2, cut, 0); // no stored length: the file's own header shows the cut
    put(3, garbage, 6000);
    // gone.mp3 is never written, so cart 4 is missing rather than damaged.
    put(4, s.dir.path() + "/gone.mp3", 6000);
    put(5, good, 60000); // a minute on the cart, six seconds in the file
    put(6, writeBytes(s.dir.path() + "/logo.png", noise(3000, 9)), 0); // pictures play in the video window
    CartWallView view(*s.wall);
    lookAgain(); // as a page load does: every file is queued, nothing waits
    ASSERT_TRUE(settle(checker));

    struct Expect {
        int cart;
        bool damaged;
        const char *reasonHas;
    } expected[] = {{1, false, ""}, {2, true, "header"}, {3, true, ""},
                    {4, false, ""}, {5, true, "the cart says 01:00"}, {6, false, ""}};
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.cart);
        const CartView &c = s.wall->cart(e.cart);
        TorvParButton *b = view.cartButton(e.cart);
        EXPECT_EQ(!c.damage.isEmpty(), e.damaged) << c.damage.toStdString();
        EXPECT_TRUE(c.damage.contains(e.reasonHas)) << c.damage.toStdString();
        // Damage shows on the button as a '<BAD> ' prefix and as kDamagedFileColour. Carts that
        // are not damaged have neither.
        EXPECT_EQ(b->text().startsWith("<BAD> "), e.damaged);
        EXPECT_EQ(b->color() == kDamagedFileColour, e.damaged);
        if (e.damaged) {
            // The accessible name carries the cart number and the full reason before the rest of
            // the label.
            EXPECT_TRUE(b->accessibleName().startsWith(QStringLiteral("Cart %1, file damaged: %2: ").arg(e.cart).arg(c.damage)))
                << b->accessibleName().toStdString();
        }
    }
    s.wall->bt_cart1MouseMove(3); // the hint says why
    // The hint is the folder, a line break, then the damage reason.
    EXPECT_EQ(s.wall->cart(3).hint, s.dir.path() + "/\nFile damaged: " + s.wall->cart(3).damage);
    EXPECT_EQ(view.cartButton(1)->text(), "good.mp3");
    EXPECT_EQ(view.cartButton(1)->accessibleName(), "Cart 1: good.mp3");
    EXPECT_TRUE(view.cartButton(4)->text().startsWith("<NOK> ")); // missing stays missing
    // The model's caption is untouched: firing, the title and the log see what they always saw.
    EXPECT_EQ(s.wall->cart(3).caption, "garbage.mp3");

    // Fired anyway, a damaged cart does what it always did.
    s.p1->AudioOpenPlay(3);
    // One dialog message appears, so the damage mark did not keep the player from trying to open
    // the file.
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    EXPECT_TRUE(s.dialogs.messages[0].startsWith("E1555[4]- opening file: ")) << s.dialogs.messages[0].toStdString();
    s.p1->AudioOpenPlay(2);
    // The cut file still plays, and canal[1] now records cart 2.
    EXPECT_EQ(s.wall->canal[1].cart, 2);
    EXPECT_EQ(view.cartButton(2)->color(), clRed); // on air shows on air
    EXPECT_FALSE(view.cartButton(2)->text().startsWith("<BAD> "));
}

TEST_F(Checks, AFileChangedOnDiskIsCheckedAgainWhenTheWallNextLooks)
{
    put(1, good, 6000);
    put(2, cut, 0);
    lookAgain();
    ASSERT_TRUE(settle(checker));
    ASSERT_TRUE(s.wall->cart(1).damage.isEmpty());
    ASSERT_FALSE(s.wall->cart(2).damage.isEmpty());

    // good.mp3 is overwritten with noise and cut.mp3 is replaced by the whole file, so each
    // verdict must flip.
    writeBytes(good, noise(30000, 11));           // spoilt
    QFile::remove(cut);
    QFile::copy(s.dir.path() + "/whole.mp3", cut); // repaired
    // The new verdicts come through the same path as the first ones: a page reload, then a drained
    // queue.
    lookAgain();
    ASSERT_TRUE(settle(checker));
    EXPECT_FALSE(s.wall->cart(1).damage.isEmpty());
    EXPECT_TRUE(s.wall->cart(2).damage.isEmpty()) << s.wall->cart(2).damage.toStdString();
}

TEST_F(Checks, AJingleWithADamagedFileSaysSo)
{
    ManualTicker timer;
    JingleSet set(s.cfg, s.dialogs, s.dir.path() + "/quelvora.ini");
    // The jingle set shares the wall's hook, and so the same checker and its results.
    set.checkFile = s.wall->checkFile;
    QObject::connect(&checker, &FileChecker::checked, &set, &JingleSet::fileChecked);
    JinglePlayer player(set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, timer);
    PageTable t = createCartPage();
    writeCartRow(t, 1, CartRow::media(1, s.dir.path() + "/", "good.mp3", "00:06", 6000, {}, {}, 0));
    writeCartRow(t, 2, CartRow::media(2, s.dir.path() + "/", "garbage.mp3", "00:06", 6000, {}, {}, 0));
    const QString setFile = s.dir.path() + "/set.rot";
    ASSERT_TRUE(writeScriptFile(setFile, t).ok);
    // No page reload is used here: after loading and settling, both buttons carry their verdicts.
    ASSERT_TRUE(set.Carrega_Jingles(setFile));
    JinglePadView view(set, player);
    ASSERT_TRUE(settle(checker));
    EXPECT_TRUE(set.button(1).damage.isEmpty());
    // A jingle's label is its length in brackets, then the file name.
    EXPECT_EQ(view.jingleButton(1)->accessibleName(), "Jingle 1: [00:06] good.mp3");
    ASSERT_FALSE(set.button(2).damage.isEmpty());
    EXPECT_EQ(view.jingleButton(2)->accessibleName(),
              "Jingle 2, file damaged: " + set.button(2).damage + ": [00:06] garbage.mp3");
    EXPECT_EQ(view.jingleButton(2)->text(), "<BAD> [00:06] garbage.mp3");
    // As on the wall, the caption itself keeps no prefix.
    EXPECT_EQ(set.button(2).caption, "[00:06] garbage.mp3");
}

TEST_F(Checks, TheWallAndThePadSayHowLoudAndWhatPlays)
{
    s.cfg.loudness.players = true; // the carts are normalised, the jingles not
    put(1, good, 6000);
    put(2, garbage, 6000);
    CartWallView view(*s.wall);
    lookAgain();
    // Nothing is measured yet: a cart that would play at unity says so at once.
    EXPECT_EQ(s.wall->cart(1).loudness, "Loudness not measured yet: plays at unity gain");
    ASSERT_TRUE(settle(checker));
    // After settling, the checker hands back the measurement that the expected texts are built
    // from.
    const std::optional<Loudness> measured = checker.look(good).loudness;
    ASSERT_TRUE(measured);
    const QString cartText = s.wall->cart(1).loudness;
    // The normalised cart tells integrated loudness, true peak and the gain it plays at, each to
    // one decimal.
    EXPECT_TRUE(QRegularExpression("^Loudness -\\d+\\.\\d LUFS, peak -\\d+\\.\\d dBTP: plays [+-]\\d+\\.\\d dB$")
                    .match(cartText)
                    .hasMatch())
        << cartText.toStdString();
    EXPECT_TRUE(cartText.contains(loudnessText(*measured)));
    // Screen readers get the same text at the end of the accessible description.
    EXPECT_TRUE(view.cartButton(1)->accessibleDescription().endsWith(", " + cartText))
        << view.cartButton(1)->accessibleDescription().toStdString();
    s.wall->bt_cart1MouseMove(1);
    // With no damage, the hint's second line is the loudness text.
    EXPECT_EQ(s.wall->cart(1).hint, s.dir.path() + "/\n" + cartText);
    // A file that does not decode has no loudness to tell; its damage is told instead.
    EXPECT_TRUE(s.wall->cart(2).loudness.isEmpty());

    ManualTicker timer;
    JingleSet set(s.cfg, s.dialogs, s.dir.path() + "/quelvora.ini");
    set.checkFile = s.wall->checkFile;
    JinglePlayer player(set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, timer);
    PageTable t = createCartPage();
    writeCartRow(t, 1, CartRow::media(1, s.dir.path() + "/", "good.mp3", "00:06", 6000, {}, {}, 0));
    const QString setFile = s.dir.path() + "/set.rot";
    ASSERT_TRUE(writeScriptFile(setFile, t).ok);
    ASSERT_TRUE(set.Carrega_Jingles(setFile));
    JinglePadView pad(set, player);
    const QString jingleText = "Loudness " + loudnessText(*measured); // not normalised: no gain told
    EXPECT_EQ(set.button(1).loudness, jingleText);
    // The jingle tooltip is the caption, a line break, then the loudness text.
    EXPECT_EQ(pad.jingleButton(1)->toolTip(), "[00:06] good.mp3\n" + jingleText);
    EXPECT_EQ(pad.jingleButton(1)->accessibleDescription(), jingleText);
    // Switched on, the pad says what its items play at once it looks again.
    s.cfg.loudness.jingles = true;
    // The set and then the pad are refreshed before the description is read again.
    set.refreshChecks();
    pad.refresh();
    // With jingles normalised, the pad tells exactly what the cart tells, gain included.
    EXPECT_EQ(pad.jingleButton(1)->accessibleDescription(), cartText);
}

// --- the players ---

TEST_F(Checks, AFiredCartPlaysAtOnceAndItsWaveformFollows)
{
    put(1, good, 6000);
    PlayerView view(*s.p1);
    // The view asks the checker for a waveform and redraws each time a check finishes.
    view.waveformOf = [this](const QString &p) { return checker.waveform(p); };
    QObject::connect(&checker, &FileChecker::checked, &view, &PlayerView::refresh);
    s.p1->AudioOpenPlay(1); // nothing was checked yet
    EXPECT_EQ(s.wall->canal[1].cart, 1);
    EXPECT_EQ(s.engine.state(s.p1->stream()), StreamState::Playing);
    // The waveform arrives only after the file has been checked in the background.
    ASSERT_TRUE(waitFor([&] { return view.positionBar()->hasWaveform(); }));
    s.step(3000);
    // 3000 ms into a 6000 ms cart, the bar stands at 50, give or take 2.
    EXPECT_NEAR(view.positionBar()->value(), 50, 2);
    s.p1->bt_ejectClick();
    view.refresh();
    // After ejecting and redrawing, the bar drops the waveform.
    EXPECT_FALSE(view.positionBar()->hasWaveform());
}

// --- the cache ---

TEST(Cache, KeptResultsAreUsedAndADamagedCacheIsRebuiltNeverTrusted)
{
    QTemporaryDir dir;
    const QString cacheFile = dir.path() + "/analysis.cache";
    const QString file = makeMp3(dir.path(), "song.mp3", 4.0);
    // The file's times before spoiling, put back after it.
    struct stat before {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &before), 0);
    // Spoils the file behind the cache's back: same size, same modification time.
    auto spoilKeepingKey = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        f.write(noise(int(size), 3));
        f.close();
        // utimensat takes access time, then modification time. Restoring both keeps the size and
        // modification time unchanged.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.toLocal8Bit().constData(), times, 0), 0);
    };
    auto restore = [&] {
        QFile::remove(file);
        // restore writes a fresh song.mp3 and re-reads its times, so the next spoiling keeps the
        // new ones.
        makeMp3(dir.path(), "song.mp3", 4.0);
        ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &before), 0);
    };
    auto verdictAfterChecks = [&] {
        // A fresh checker each time, so the verdict comes from the cache file or a new read, never
        // from an earlier checker's memory. The first look queues the file, and the second reads
        // the result.
        FileChecker c(quickChecks(cacheFile));
        c.look(file);
        settle(c);
        return c.look(file);
    };

    const FileVerdict first = verdictAfterChecks();
    ASSERT_EQ(first.state, FileVerdict::State::Good) << first.reason.toStdString();
    CacheMap kept;
    // 16 << 20 is a 16 MiB limit. The cache read here is the one the checker left as it went away.
    ASSERT_TRUE(loadCache(cacheFile, kept, 16 << 20));
    ASSERT_EQ(kept.size(), 1);
    ASSERT_TRUE(kept.value(file).envelope);

    // A sound cache is believed: the spoilt file keeps its kept verdict.
    spoilKeepingKey();
    EXPECT_EQ(verdictAfterChecks().state, FileVerdict::State::Good);

    struct Damage {
        const char *what;
        std::function<void(QByteArray &)> apply;
    } damages[] = {
        {"a byte flipped", [](QByteArray &b) { b[b.size() - 5] = char(b[b.size() - 5] ^ 0x40); }},
        {"cut short", [](QByteArray &b) { b.chop(b.size() / 3); }},
        {"not ours", [](QByteArray &b) { b = noise(int(b.size()), 5); }},
        {"empty", [](QByteArray &b) { b.clear(); }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        // Each round starts from a fresh file and a sound cache holding Good for it.
        restore();
        ASSERT_EQ(verdictAfterChecks().state, FileVerdict::State::Good);
        QFile f(cacheFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        d.apply(bytes);
        writeBytes(cacheFile, bytes);
        // Only a discarded cache can now reveal the spoilt content.
        spoilKeepingKey();
        // Nothing from the damaged cache is believed: the file is read again.
        EXPECT_EQ(verdictAfterChecks().state, FileVerdict::State::Damaged);
        CacheMap rebuilt;
        // The rebuilt cache loads and holds the new Damaged verdict.
        EXPECT_TRUE(loadCache(cacheFile, rebuilt, 16 << 20));
        EXPECT_EQ(rebuilt.value(file).verdict.state, FileVerdict::State::Damaged);
    }
}

TEST(Cache, StaysWithinItsSizeDroppingTheLeastRecentlyUsed)
{
    QTemporaryDir dir;
    CacheMap map;
    for (int i = 0; i < 40; ++i) {
        CacheEntry e;
        e.size = 1000 + i;
        // A higher i is both larger and more recently used.
        e.lastUsed = 100 + i;
        e.verdict.state = FileVerdict::State::Good;
        auto env = std::make_shared<Envelope>();
        env->rate = 44100;
        env->framesPerBucket = 1764;
        // Each entry carries 10000 peak bytes, so 40 of them far exceed the 100000-byte limit;
        // about ten fit.
        env->peaks.assign(10000, std::uint8_t(i));
        e.envelope = env;
        map.insert(QStringLiteral("/music/%1.mp3").arg(i), e);
    }
    const QString file = dir.path() + "/analysis.cache";
    const qint64 limit = 100000;
    ASSERT_TRUE(saveCache(file, map, limit));
    // The file may pass the limit by at most 4096 bytes.
    EXPECT_LE(QFileInfo(file).size(), limit + 4096);
    CacheMap kept;
    ASSERT_TRUE(loadCache(file, kept, limit));
    EXPECT_GE(kept.size(), 8);
    EXPECT_LT(kept.size(), 40);
    for (int i = 0; i < 40; ++i) {
        const QString path = QStringLiteral("/music/%1.mp3").arg(i);
        // The most recently used are the ones kept.
        EXPECT_EQ(kept.contains(path), i >= 40 - kept.size()) << i;
        if (kept.contains(path)) {
            // The kept envelopes come back byte for byte.
            EXPECT_EQ(kept.value(path).envelope->peaks, map.value(path).envelope->peaks);
        }
    }
}

} // namespace
} // namespace qv::test
