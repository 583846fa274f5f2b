/*
 * Builds the text a cart button shows from a cart row. The caption comes from the tag title and
 * artist or from the file name. A "<NOK> " marking is added when the row's folder plus file is no
 * existing file, and a "<BAD> " prefix when a background check's verdict calls the file damaged.
 * paintedCaption chains Monta_Caption and isNok. cartDamage and cartLoudness turn a FileVerdict
 * into hint texts, and cartDamage also compares the decoded length with the length the row stores.
 */
#include "carts/cart_caption.h"

#include "carts/duration_number.h"
#include "core/extension_lists.h"
#include "core/time_texts.h"

#include <QFileInfo>
#include <cmath>

namespace qv {

namespace {
QString doubleAmpersands(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

QString Monta_Caption(const QString &usartag, const QString &Title, const QString &Artist,
                      const QString &nomearquivo)
{
    QString caption;
    // A usartag other than exactly "1", or an empty title, falls back to the file name; otherwise
    // title "A" with artist "B" gives "A-B".
    if (usartag != QLatin1String("1") || Title.isEmpty())
        caption = nomearquivo;
    else if (!Artist.isEmpty())
        caption = Title + QLatin1Char('-') + Artist;
    else
        caption = Title;
    return doubleAmpersands(caption);
}

bool isNok(const QString &caption, const QString &type, const QString &folder, const QString &file)
{
    // A time entry or a blank caption is never NOK; QFileInfo::isFile is false both for a missing
    // path and for a directory.
    if (caption.trimmed().isEmpty() || type == QLatin1String("H"))
        return false;
    // A folder (an empty file name) is not the cart's file.
    return !QFileInfo(folder + file).isFile();
}

QString nokCaption(const QString &fullPath)
{
    return QStringLiteral("<NOK> ") + doubleAmpersands(fullPath);
}

QString paintedCaption(const CartRow &row, const QString &usartag)
{
    const QString caption = Monta_Caption(usartag, row.title, row.artist, row.file);
    if (isNok(caption, row.type, row.folder, row.file))
        return nokCaption(row.fullPath());
    return caption;
}

bool checkedForDamage(const CartRow &row)
{
    // Videos and pictures play in the video window; the check reads audio files only.
    return !row.isTimeEntry() && !row.file.trimmed().isEmpty() && !inExtensionList(row.file, kVideoExtensions);
}

QString cartDamage(const CartRow &row, const FileVerdict &verdict)
{
    if (verdict.damaged())
        return verdict.reason;
    // Only a Good verdict with a known decoded length is compared with the stored length.
    if (verdict.state != FileVerdict::State::Good || verdict.decodedMs < 0)
        return {};
    const auto stored = parseDurationMs(row.durationMs);
    // A missing or non-positive stored length skips the check; stored 180000 with decoded 180900
    // differs by 900 ms and gives no text, while decoded 181500 gives the message.
    if (!stored || *stored <= 0 || std::fabs(*stored - double(verdict.decodedMs)) <= 1000.0)
        return {};
    return QStringLiteral("it plays %1, the cart says %2")
        .arg(DurtoStr(static_cast<int32_t>(verdict.decodedMs)), DurtoStr(static_cast<int32_t>(*stored)));
}

QString cartLoudness(const FileVerdict &verdict, bool normalising, const LoudnessSettings &settings)
{
    // A damaged verdict that still carries a loudness measurement gets its loudness hint.
    if (verdict.damaged() && !verdict.loudness)
        return {};
    return loudnessHint(verdict.loudness, normalising, settings);
}

QString damagedCaption(const QString &caption)
{
    return QStringLiteral("<BAD> ") + caption;
}

} // namespace qv
