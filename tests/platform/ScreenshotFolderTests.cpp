// Where F12 puts a screenshot: the Pictures folder as user-dirs.dirs names it, read as the
// xdg-user-dir tool reads it.
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using Platform::FileSystem;

// PicturesIn takes the file's text and the home folder as arguments, so no case depends on the
// account that runs the tests.
TEST(ScreenshotFolder, PicturesFolderOfUserDirs) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected; // "" for none
    };
    // A value counts only in double quotes and starting with / or $HOME/. For "$HOME/Bilder" the
    // home folder takes the place of $HOME, which gives /home/ana/Bilder.
    const Case cases[] = {
        {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ana/Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/data/pics\"", "/data/pics"},
        {"comment and spaces", "# XDG_PICTURES_DIR=\"/no\"\n  XDG_PICTURES_DIR=\"$HOME/Photos\"  \r\n",
         "/home/ana/Photos"},
        {"the last line wins", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
        {"home itself: switched off", "XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"$HOMEX is no home", "XDG_PICTURES_DIR=\"$HOMEX/p\"\n", ""},
        {"none", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"empty", "", ""},
    };
    // An empty path turns into "", so the cases without a folder need no branch of their own.
    for (const Case& c : cases) EXPECT_EQ(FileSystem::PicturesIn(c.text, "/home/ana").string(), c.expected) << c.what;
}
