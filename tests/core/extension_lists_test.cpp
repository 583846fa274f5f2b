/*
 * Checks inExtensionList case by case: a match ignores case, must end at a separator in the list,
 * never comes from a name without an extension, and the same file can be in two lists.
 */
#include "core/extension_lists.h"

#include <gtest/gtest.h>

TEST(ExtensionLists, Membership)
{
    struct Case {
        const char *file;
        // A reference, so each case names one of the list constants themselves.
        const QString &list;
        bool expected;
    } cases[] = {
        {"/m/song.mp3", qv::kAudioExtensions, true},
        {"/m/SONG.WMA", qv::kAudioExtensions, true},
        {"/m/a.mp", qv::kAudioExtensions, false},        // ".mp" is not followed by ";" in the list
        {"/m/noextension", qv::kAudioExtensions, false},
        {"/m.d/noextension", qv::kAudioExtensions, false}, // a dot in a folder is no extension
        {"/v/clip.MKV", qv::kVideoExtensions, true},
        {"/v/pic.png", qv::kVideoExtensions, true},
        {"/v/pic.png", qv::kPictureExtensions, true},
        {"/v/clip.mkv", qv::kPictureExtensions, false},
        {"/m/tune.opus", qv::kAudioExtensions, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::inExtensionList(c.file, c.list), c.expected) << c.file;
}
