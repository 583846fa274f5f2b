/*
 * Tests the spoken text for carts and page buttons. spokenCart takes a cart number, a CartView and
 * a key label, and builds a name from the number, a state and the caption. It also builds a
 * description from the duration, the key and the loudness. cartState derives that state from the
 * panel colour and the caption, and spokenPage names a page button from its caption and flat flag.
 */
#include "carts/cart_spoken.h"

#include <gtest/gtest.h>

// gtest uses this overload to print QString values as quoted text in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using qv::CartView;

// The defaults give a plain button-face panel, a 03:25 duration and no loudness, so each case
// states only what it varies.
CartView cart(const QString &caption, qint32 panel = qv::clBtnFace, const QString &duration = QStringLiteral("03:25"),
              const QString &loudness = {})
{
    CartView v;
    v.caption = caption;
    v.panelColour = panel;
    v.duration = duration;
    v.loudness = loudness;
    return v;
}

const QString kMeasured = QStringLiteral("Loudness -14.2 LUFS, peak -0.8 dBTP");

TEST(CartSpoken, NameCarriesNumberStateAndCaptionDescriptionTheDurationAndKey)
{
    struct Case {
        const char *what;
        CartView view;
        QString key;
        QString name, description;
    };
    // Doubled ampersands are spoken once. A blank or whitespace caption counts as empty and drops
    // the duration. Lime, the selection colour, adds no state, while red means on air and yellow
    // loaded. A <NOK> prefix becomes "file missing" and drops both the duration and the loudness.
    // An empty key is left out, and the loudness always comes last.
    const Case cases[] = {
        {"ready", cart("Song-Artist"), "F5", "Cart 5: Song-Artist", "Duration 03:25, Key F5"},
        {"ready, numbers layout", cart("Song-Artist"), "", "Cart 5: Song-Artist", "Duration 03:25"},
        {"doubled ampersand read once", cart("Rock && Roll"), "", "Cart 5: Rock & Roll", "Duration 03:25"},
        {"empty", cart("", qv::clBtnFace, "00:00"), "F5", "Cart 5, empty", "Key F5"},
        {"blank caption is empty", cart("   "), "", "Cart 5, empty", ""},
        {"selected but empty", cart("", qv::clLime, "00:00"), "", "Cart 5, empty", ""},
        {"on air", cart("Song", qv::clRed), "E", "Cart 5, on air: Song", "Duration 03:25, Key E"},
        {"loaded and waiting", cart("Song", qv::clYellow), "", "Cart 5, loaded: Song", "Duration 03:25"},
        {"file missing", cart("<NOK> /music/R&&B.mp3"), "F5", "Cart 5, file missing: /music/R&B.mp3", "Key F5"},
        {"time entry", cart("=== TIME ===", qv::clBtnFace, "0:03"), "", "Cart 5: === TIME ===", "Duration 0:03"},
        {"measured", cart("Song", qv::clBtnFace, "03:25", kMeasured), "F5", "Cart 5: Song",
         "Duration 03:25, Key F5, " + kMeasured},
        {"measured, on air", cart("Song", qv::clRed, "03:25", kMeasured), "", "Cart 5, on air: Song",
         "Duration 03:25, " + kMeasured},
        {"missing says no loudness", cart("<NOK> /music/a.mp3", qv::clBtnFace, "03:25", kMeasured), "",
         "Cart 5, file missing: /music/a.mp3", ""},
    };
    for (const Case &c : cases) {
        const qv::CartSpoken s = qv::spokenCart(5, c.view, c.key);
        EXPECT_EQ(s.name, c.name) << c.what;
        EXPECT_EQ(s.description, c.description) << c.what;
    }
}

TEST(CartSpoken, AChannelsColourOutranksTheCaption)
{
    // A cart emptied or marked missing while a channel holds it is still on air or loaded.
    EXPECT_EQ(qv::cartState(cart("", qv::clRed)), qv::CartState::OnAir);
    EXPECT_EQ(qv::cartState(cart("<NOK> /x.mp3", qv::clYellow)), qv::CartState::Loaded);
    // With an empty caption, the state phrase ends the name with no colon and no caption.
    EXPECT_EQ(qv::spokenCart(2, cart("", qv::clRed), "").name, "Cart 2, on air");
}

TEST(CartSpoken, PageButtonsSayTheirNumberWhetherShownAndTheirScript)
{
    struct Case {
        QString caption;
        bool shown;
        QString name;
    };
    // The flat flag is spoken as "shown". A caption equal to the page number is not repeated, and
    // any other caption follows a colon with its doubled ampersands halved.
    const Case cases[] = {
        {"3", false, "Page 3"},
        {"3", true, "Page 3, shown"},
        {"Morning && News", false, "Page 3: Morning & News"},
        {"Morning", true, "Page 3, shown: Morning"},
    };
    for (const Case &c : cases) {
        qv::PageButtonView v;
        v.caption = c.caption;
        v.flat = c.shown;
        EXPECT_EQ(qv::spokenPage(3, v), c.name) << c.caption.toStdString();
    }
}

} // namespace
