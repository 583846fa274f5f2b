// Loudness as the main window wires it: a quiet and a loud cart fired one after the other with
// the players normalised reach the card at the target; with normalisation off, the card gets
// the files' own samples, bit for bit.
#include "analysis/file_checker.h"
#include "analysis/sample_files.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "support/ffmpeg_loudness.h"
#include "support/main_form_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

class LoudnessWiringTest : public qv::test::MainFormFixture {
protected:
    // Two 8-second 1 kHz stereo sines: -30 LUFS and -10 LUFS (at 1 kHz the K-weighting is flat).
    void putCarts()
    {
        const QString sine = QStringLiteral("aevalsrc=%1*sin(2*PI*1000*t)|%1*sin(2*PI*1000*t):s=44100:d=8");
        qv::test::ffmpeg({"-f", "lavfi", "-i", sine.arg(0.0316228), "-c:a", "pcm_s16le", dir.path() + "/quiet.wav"});
        qv::test::ffmpeg({"-f", "lavfi", "-i", sine.arg(0.316228), "-c:a", "pcm_s16le", dir.path() + "/loud.wav"});
        qv::PageTable page = qv::createCartPage();
        qv::writeCartRow(page, 1, qv::CartRow::media(1, dir.path() + "/", "quiet.wav", "00:08", 8000, {}, {}, qv::kDesignedCartColour));
        qv::writeCartRow(page, 2, qv::CartRow::media(2, dir.path() + "/", "loud.wav", "00:08", 8000, {}, {}, qv::kDesignedCartColour));
        ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    }

    // Fires cart n, lets it play to its end, and returns what the card received meanwhile;
    // `first` is where in it the item's first sample is.
    std::vector<float> fireAndHear(int n, std::uint64_t *first = nullptr)
    {
        const std::uint64_t before = form->engine().device_frames(1);
        form->findChild<qv::TorvParButton *>(QStringLiteral("bt_cart%1").arg(n))->click();
        qv::AudioHandle h = form->channels().stream_ch1;
        if (form->wall().canal[2].cart == n)
            h = form->channels().stream_ch2;
        form->engine().advance(8500);
        if (first) {
            EXPECT_GE(form->engine().first_sample_frame(h), before);
            *first = form->engine().first_sample_frame(h) - before;
        }
        // The players' ticks see the end, and the guard against a double click lets go.
        QTest::qWait(400);
        return form->engine().take_mixed(1);
    }

    double lufsOf(const std::vector<float> &frames)
    {
        const QString raw = dir.path() + "/heard.f32";
        QFile f(raw);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(frames.data()), qint64(frames.size() * sizeof(float)));
        f.close();
        const auto l = qv::test::ffmpegLoudness(raw, {"-f", "f32le", "-ar", "44100", "-ac", "2"});
        EXPECT_TRUE(l);
        return l ? l->integratedLufs : 0.0;
    }

    bool measured(const char *file)
    {
        return qv::test::waitFor([&] { return form->checker().look(dir.path() + "/" + file).loudness.has_value(); });
    }
};

TEST_F(LoudnessWiringTest, TwoItemsFarApartPlayAtTheTarget)
{
    putCarts();
    quickChecks = true;
    captureMix = true;
    start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() +
          "\n[Loudness]\nnormalise_players=1\ntarget=-23\nmax_boost=12\n");
    ASSERT_TRUE(measured("quiet.wav") && measured("loud.wav"));
    form->engine().take_mixed(1); // the silence before the first fire
    const std::vector<float> quiet = fireAndHear(1);
    const std::vector<float> loud = fireAndHear(2);
    EXPECT_NEAR(lufsOf(quiet), -23.0, 0.5);
    EXPECT_NEAR(lufsOf(loud), -23.0, 0.5);
    // The cart says what it plays at.
    EXPECT_TRUE(form->findChild<qv::TorvParButton *>("bt_cart1")->accessibleDescription().contains(": plays +7.0 dB"))
        << form->findChild<qv::TorvParButton *>("bt_cart1")->accessibleDescription().toStdString();
    dialogs.answers = {true};
}

TEST_F(LoudnessWiringTest, SwitchedOffTheCardGetsTheFileAsItIs)
{
    putCarts();
    quickChecks = true;
    captureMix = true;
    start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n[Loudness]\nnormalise_jingles=1\n");
    ASSERT_TRUE(measured("loud.wav"));
    form->engine().take_mixed(1);
    std::uint64_t first = 0;
    const std::vector<float> heard = fireAndHear(2, &first);
    // The file as the ffmpeg command decodes it.
    QProcess ff;
    ff.start("ffmpeg", {"-v", "error", "-i", dir.path() + "/loud.wav", "-f", "f32le", "-"});
    ASSERT_TRUE(ff.waitForFinished(60000));
    const QByteArray bytes = ff.readAllStandardOutput();
    const auto *ref = reinterpret_cast<const float *>(bytes.constData());
    const std::size_t n = std::size_t(bytes.size()) / sizeof(float);
    ASSERT_EQ(n, std::size_t(2 * 44100 * 8));
    ASSERT_GE(heard.size(), 2 * first + n);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < n; ++i)
        differ += heard[2 * first + i] != ref[i];
    EXPECT_EQ(differ, 0u) << "samples that differ from the file";
    dialogs.answers = {true};
}

} // namespace
