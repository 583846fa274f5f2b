// Text on the wall's state colours: black or white, whichever reads, never below 4.5:1.
#include "controls/bgr_color.h"
#include "controls/text_contrast.h"
#include "core/colours.h"

#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(TextContrast, RatiosOfKnownPairs)
{
    EXPECT_NEAR(qv::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(qv::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // White on yellow and on lime: the invisible cart numbers.
    EXPECT_LT(qv::contrastRatio(Qt::white, QColor(255, 255, 0)), 1.1);
    EXPECT_LT(qv::contrastRatio(Qt::white, QColor(0, 255, 0)), 1.4);
}

TEST(TextContrast, EveryStateColourGetsReadableText)
{
    struct Case {
        const char *name;
        qv::BgrColor fill;
        QColor expected;
    };
    const Case cases[] = {
        {"on air", qv::clRed, Qt::black},
        {"loaded", qv::clYellow, Qt::black},
        {"selected", qv::clLime, Qt::black},
        {"navy", qv::clNavy, Qt::white},
        {"black", qv::clBlack, Qt::white},
        {"mode shading", 3309306, Qt::black},
        {"designed cart", 15461355, Qt::black},
    };
    for (const Case &c : cases) {
        const QColor fill = qv::toQColor(c.fill, QPalette());
        const QColor text = qv::readableTextOn(fill);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_GE(qv::contrastRatio(fill, text), 4.5) << c.name;
    }
}

TEST(TextContrast, APreferredColourStaysOnlyWhenItReads)
{
    // The shown page: lime text on black stays; white on yellow gives way to black.
    EXPECT_EQ(qv::readableTextOn(Qt::black, QColor(0, 255, 0)), QColor(0, 255, 0));
    EXPECT_EQ(qv::readableTextOn(QColor(255, 255, 0), Qt::white), QColor(Qt::black));
}

} // namespace
