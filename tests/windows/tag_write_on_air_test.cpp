// Saving tags of a file that is on air: the player goes on with the file it opened and
// the new tags are in the file afterwards.
#include "audio/engine.h"
#include "audio/media_fixture.h"
#include "audio/tags/mp3_file_info.h"
#include "audio/tags/tag_services.h"
#include "support/fake_dialogs.h"
#include "support/ffprobe_tags.h"
#include "windows/tag_editor_model.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace qv {
namespace {

TEST(TagWriteOnAir, PlaybackGoesOnUndisturbedAndTheTagsAreReadableAfterwards)
{
    if (!test::haveFfprobe())
        GTEST_SKIP() << "the ffprobe command is needed";
    // Two changing channels: audio from a wrong place in the file never matches.
    const std::string path = test::make_media(
        "on_air.mp3",
        "aevalsrc=exprs=0.4*sin(2*PI*440*t+3*sin(2*PI*0.7*t))|0.3*sin(2*PI*554*t):s=44100:d=6",
        {"-c:a", "libmp3lame", "-b:a", "192k", "-id3v2_version", "0", "-write_id3v1", "0"});
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the test file";
    // The reference comes from a copy, so nothing done to the file can reach it.
    const std::string copy = path + ".reference.mp3";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    const std::vector<float> reference = test::reference_decode(copy);
    ASSERT_GT(reference.size(), std::size_t(2 * 44100 * 5));

    EngineConfig config = test::manual_config();
    config.manual_capture = true;
    config.decode_ahead_ms = 100; // most of the file is read after the tags are written
    Engine engine(config);
    ASSERT_TRUE(engine.init(1));
    const AudioHandle stream = engine.create_stream(path, false);
    ASSERT_NE(stream, 0u) << audio_error_name(engine.last_error());
    ASSERT_TRUE(engine.play(stream));
    engine.advance(1500);

    TagServices tags;
    test::FakeDialogs dialogs;
    TagEditorModel editor(tags, dialogs);
    const QString file = QString::fromStdString(path);
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(file.left(file.lastIndexOf(u'/') + 1), name));
    // A long comment makes the new ID3v2 tag large: the audio moves within the file.
    editor.setText(TagBox::Title, "On Air");
    editor.setText(TagBox::Artist, "Studio");
    editor.setText(TagBox::Comment, QString(240, u'c'));
    editor.setText(TagBox::Track, "3");
    editor.bt_saveTagClick();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    const test::PlayResult played = test::play_to_end(engine, stream, 50, 10000);
    EXPECT_TRUE(played.ended);
    engine.advance(200); // the last period of the file and some silence after it
    const std::vector<float> heard = engine.take_mixed(1);
    const std::size_t first = 2 * std::size_t(engine.first_sample_frame(stream));
    ASSERT_GE(heard.size(), first + reference.size());
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (const double d = std::fabs(double(heard[first + i]) - reference[i]); d > worst) {
            worst = d;
            worstAt = i;
        }
    EXPECT_LT(worst, 1e-4) << "at sample " << worstAt << " (" << double(worstAt) / 2 / 44100 << " s)";
    EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(first + reference.size()), heard.end(),
                            [](float v) { return v == 0.0f; }))
        << "sound after the end of the file";

    const Mp3FileInfo info = readMp3File(file);
    EXPECT_TRUE(info.frame.valid);
    EXPECT_EQ(info.id3v2.title, "On Air");
    EXPECT_EQ(info.id3v1.artist, "Studio");
    const QMap<QString, QString> probe = test::ffprobeTags(file);
    EXPECT_EQ(probe.value("title"), "On Air");
    EXPECT_EQ(probe.value("track"), "3");
}

} // namespace
} // namespace qv
