/*
 * Turns a loudness measurement into a playback gain and the texts shown to the operator.
 * normalisationGainDb decides the gain in dB and normalisationGain turns it into a sample factor.
 * loudnessText, loudnessHint and loudnessCell format values to one decimal through oneDecimal, and
 * signedDb adds a plus sign for gains above zero.
 */
#include "core/loudness.h"

#include <algorithm>

namespace qv {

namespace {

QString oneDecimal(double v)
{
    // "-0.0" reads as a fault; a value that rounds to zero is shown as 0.0.
    const double r = std::round(v * 10.0) / 10.0;
    // Example: -0.04 rounds to -0.0, which compares equal to 0.0, so it is written as "0.0".
    return QString::number(r == 0.0 ? 0.0 : r, 'f', 1);
}

QString signedDb(double v)
{
    const QString t = oneDecimal(v);
    // 3.04 gives "+3.0", -0.04 gives "0.0" with no sign, and -8.8 keeps its own minus.
    return t.startsWith(u'-') || t == QLatin1String("0.0") ? t : QStringLiteral("+") + t;
}

} // namespace

double normalisationGainDb(const std::optional<Loudness> &l, double targetLufs, double maxBoostDb)
{
    if (!l || l->silent() || !std::isfinite(targetLufs))
        return 0.0;
    // Only raising is capped. Target -23 on an item at -14.2 gives -8.8 dB, while an item at -40
    // wants 17 and gets 12 with the default cap. A negative maxBoostDb counts as 0, so nothing is
    // raised.
    return std::min(targetLufs - l->integratedLufs, std::max(0.0, maxBoostDb));
}

float normalisationGain(const std::optional<Loudness> &l, double targetLufs, double maxBoostDb)
{
    const double db = normalisationGainDb(l, targetLufs, maxBoostDb);
    // Exactly 0 dB returns 1 without pow, so unity stays exact. 6 dB gives 10^0.3, about 1.995.
    return db == 0.0 ? 1.0f : float(std::pow(10.0, db / 20.0));
}

bool normalisesChannel(const LoudnessSettings &s, int channel)
{
    switch (channel) {
    case 1:
    case 2: return s.players;
    case 3: return s.jingles;
    case 4: return s.cue;
    default: return false;
    }
}

QString loudnessText(const Loudness &l)
{
    if (l.silent())
        return QStringLiteral("silent");
    // A silent-free file can still have no finite peak value; it is shown as "-inf" instead of a
    // number.
    const QString peak = std::isfinite(l.truePeakDbtp) ? oneDecimal(l.truePeakDbtp) : QStringLiteral("-inf");
    return QStringLiteral("%1 LUFS, peak %2 dBTP").arg(oneDecimal(l.integratedLufs), peak);
}

QString loudnessHint(const std::optional<Loudness> &l, bool normalising, const LoudnessSettings &s)
{
    // Not measured yet matters only where it changes what is heard.
    if (!l)
        return normalising ? QStringLiteral("Loudness not measured yet: plays at unity gain") : QString();
    QString text = QStringLiteral("Loudness ") + loudnessText(*l);
    if (normalising) {
        const double db = normalisationGainDb(l, s.targetLufs, s.maxBoostDb);
        text += l->silent() ? QStringLiteral(": plays at unity gain")
                            : QStringLiteral(": plays %1 dB").arg(signedDb(db));
    }
    return text;
}

QString loudnessCell(const std::optional<Loudness> &l)
{
    if (!l)
        return {};
    return l->silent() ? QStringLiteral("silent") : oneDecimal(l->integratedLufs);
}

} // namespace qv
