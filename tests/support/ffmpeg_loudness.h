#pragma once
// The ffmpeg command's EBU R128 reading of a file (its ebur128 filter with true peak): the
// reference the measurements are held against. A mono file is read as dual mono, as the
// players play it: at its own level on both sides (3 LU louder than one channel alone).
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <cmath>
#include <optional>

namespace qv::test {

struct FfmpegLoudness {
    double integratedLufs = 0; // ffmpeg floors silence at -70
    double rangeLu = 0;
    double truePeakDbtp = 0;   // -inf for silence
};

// `inputOptions` go before the input (for raw samples: "-f f32le -ar 44100 -ac 2").
inline std::optional<FfmpegLoudness> ffmpegLoudness(const QString &path, const QStringList &inputOptions = {})
{
    // The per-frame metadata carries the integrated loudness to three decimals, the summary
    // to one; the true peak is taken from the summary, in dB.
    QTemporaryFile meta;
    if (!meta.open())
        return std::nullopt;
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             QStringList{"-nostats", "-hide_banner", "-nostdin"} + inputOptions +
                 QStringList{"-i", path, "-af",
                             QStringLiteral("ebur128=peak=true:dualmono=true:metadata=1,ametadata=mode=print:file=%1")
                                 .arg(meta.fileName()),
                             "-f", "null", "-"});
    if (!ff.waitForFinished(300000) || ff.exitCode() != 0)
        return std::nullopt;
    const QString summary = QString::fromUtf8(ff.readAllStandardError());
    const QString frames = QString::fromUtf8(meta.readAll());
    auto last = [](const QString &text, const QString &pattern) -> std::optional<double> {
        std::optional<double> v;
        auto it = QRegularExpression(pattern).globalMatch(text);
        while (it.hasNext()) {
            const QString t = it.next().captured(1);
            v = t.startsWith(QLatin1String("-inf")) ? -HUGE_VAL : t.toDouble();
        }
        return v;
    };
    const auto i = last(frames, QStringLiteral("lavfi\\.r128\\.I=(-?[0-9.]+|-inf)"));
    const auto iSummary = last(summary, QStringLiteral("I:\\s+(-?[0-9.]+|-inf) LUFS"));
    const auto lra = last(summary, QStringLiteral("LRA:\\s+(-?[0-9.]+) LU"));
    const auto peak = last(summary, QStringLiteral("Peak:\\s+(-?[0-9.]+|-inf) dBFS"));
    if (!(i || iSummary) || !lra || !peak)
        return std::nullopt;
    return FfmpegLoudness{i ? *i : *iSummary, *lra, *peak};
}

} // namespace qv::test
