// Content made to break the readers: overflowing numbers, deep nesting, control characters in names,
// links out of the folder, huge pictures and sounds. Both --check-content and a start of the game
// refuse each with one line naming the file (and the field) and end normally: no crash, no abort.
#include "../data/DataTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Replaces the first `from` in a content file by `to`.
void Patch(const fs::path& file, const std::string& from, const std::string& to) {
    // ASSERT needs a function that returns void, and a failed one leaves only this helper, not the
    // test that called it. It guards against shipped content that no longer holds the text to
    // replace: the case would otherwise run on unspoiled files and fail for an unclear reason.
    std::string text = DataTest::ReadBytes(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    DataTest::WriteBytes(file, text.replace(at, from.size(), to));
}

// One way to spoil a copy of the shipped content. The function gets the content folder and may
// also put files beside it, since the parent folder belongs to the same case and is removed with
// it.
struct HostileCase {
    const char* name;
    std::function<void(const fs::path& content)> spoil;
    const char* said; // the line the check and the start print
};

// The cases rely on names and values in the shipped content, such as "checkerCells": 16 in Finish
// Flag.json, so a change there has to be repeated here.
const HostileCase kCases[] = {
    {"number beyond a double",
     [](const fs::path& c) {
         // Correct JSON grammar, but the largest double is about 1.8e308. The parser itself
         // refuses the number, so the message names the file and no field.
         Patch(c / "templates/Finish Flag.json", "\"checkerCells\": 16", "\"checkerCells\": 1e400");
     },
     "templates/Finish Flag.json: not valid JSON: number overflow parsing '1e400'"},
    {"negative number beyond a double",
     [](const fs::path& c) { Patch(c / "scenes/Garage.json", "\"fieldOfView\": 50", "\"fieldOfView\": -1e400"); },
     "scenes/Garage.json: not valid JSON: number overflow parsing '-1e400'"},
    {"a 200-digit integer",
     [](const fs::path& c) {
         // Too long for a 64-bit integer, so the parser takes it as a double of about 1e200 and
         // succeeds. The refusal comes later from the range check of the field, which is why this
         // message names component and field.
         Patch(c / "templates/Finish Flag.json", "\"checkerCells\": 16", "\"checkerCells\": " + std::string(200, '9'));
     },
     "templates/Finish Flag.json: components[0](MeshRenderer).checkerCells: 1e+200 is out of range for a 32-bit integer"},
    {"children nested 10,000 deep",
     [](const fs::path& c) {
         std::string deep;
         for (int i = 0; i < 10000; ++i) deep += "{\"name\": \"n\", \"children\": [";
         // Only the innermost child is closed again, so the text as a whole is not valid JSON.
         // Since the message must be about depth, the reader has to stop at its limit of 200
         // before it gets to the broken part.
         Patch(c / "templates/Finish Flag.json", "\"components\": [", deep + "]}" + "\"components\": [");
     },
     "templates/Finish Flag.json: nested deeper than 200 levels (at line 3)"},
    {"a name with a NUL and a line break",
     [](const fs::path& c) { Patch(c / "scenes.json", "\"Garage\"", "\"Gar\\u0000a\\nge\""); },
     "scenes.json: scenes[0]: no scene file scenes/Gar\\u0000a\\nge.json"},
    {"a template that is only {}",
     [](const fs::path& c) { DataTest::WriteBytes(c / "templates/Finish Flag.json", "{}"); },
     "templates/Finish Flag.json: the template is empty: no components, children or template to place"},
    {"a picture linking out of the folder",
     [](const fs::path& c) {
         // The link leads to an intact copy of the picture, so only its place can be the reason
         // for the refusal. The original must go first, because a link cannot be created under a
         // name that exists.
         fs::copy_file(c / "pictures/logo.png", c.parent_path() / "outside.png");
         fs::remove(c / "pictures/logo.png");
         fs::create_symlink(c.parent_path() / "outside.png", c / "pictures/logo.png");
     },
     "pictures/logo.png: leads outside the content folder (a symbolic link?)"},
    {"a sound linking out of the folder",
     [](const fs::path& c) {
         // Moving the sound out also frees its name for the link.
         fs::rename(c / "sounds/button_click.wav", c.parent_path() / "outside.wav");
         fs::create_symlink(c.parent_path() / "outside.wav", c / "sounds/button_click.wav");
     },
     "sounds/button_click.wav: leads outside the content folder (a symbolic link?)"},
    {"a picture of 60000 x 60000 pixels",
     [](const fs::path& c) {
         // A PNG starts with 8 bytes of signature, then 4 of length and 4 of chunk type, so the
         // width stands at byte 16 and the height at byte 20. The chunk's checksum is not renewed,
         // yet the message must be about the size.
         std::string png = DataTest::ReadBytes(c / "pictures/logo.png");
         // Big-endian, as PNG stores its numbers: 0xEA60 is 60000.
         const unsigned char side[4] = {0x00, 0x00, 0xEA, 0x60};
         png.replace(16, 4, reinterpret_cast<const char*>(side), 4);
         png.replace(20, 4, reinterpret_cast<const char*>(side), 4);
         DataTest::WriteBytes(c / "pictures/logo.png", png);
     },
     "pictures/logo.png: 60000 x 60000 pixels, larger than a picture may be (8192 on a side)"},
    {"a sound of 200 MB", [](const fs::path& c) { fs::resize_file(c / "sounds/button_click.wav", 200u * 1024 * 1024); },
     "sounds/button_click.wav: is 200 MB, more than a content file may be (64 MB)"},
};

} // namespace

// Runs the real program as a process of its own, twice per case: once for the check and once for a
// start. A crash there ends that process and not the test.
TEST(HostileContent, TheCheckAndAStartRefuseEachWithoutACrash) {
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same path, so it is cleared before and after each one. Otherwise the
        // damage of one case would be found in the next.
        const fs::path root = fs::temp_directory_path() / ("velotrix-hostile-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        const fs::path content = root / "content";
        fs::copy(VELOTRIX_CONTENT_DIR, content, fs::copy_options::recursive);
        c.spoil(content);
        // Quoted, so that a space in the path does not split it into two arguments.
        const std::string program = std::string("'") + VELOTRIX_BINARY + "'";
        for (const std::string& args :
             {"--check-content '" + content.string() + "'", "--headless --frames 2 --content '" + content.string() +
                                                                "' --data-dir '" + (root / "data").string() + "'"}) {
            SCOPED_TRACE(args);
            std::string output;
            const int code = RunCommand(program + " " + args, &output);
            // Exactly 1 is expected and not just any failure, so another exit code does not pass
            // as a refusal.
            EXPECT_EQ(code, 1) << output;
            EXPECT_NE(output.find(c.said), std::string::npos) << output;
            // These words would show an uncaught exception or a sanitizer report, even if the exit
            // code and the message were as expected.
            for (const std::string& line :
                 {std::string("terminate"), std::string("Sanitizer"), std::string("runtime error")})
                EXPECT_EQ(output.find(line), std::string::npos) << output;
        }
        fs::remove_all(root);
    }
}
