/*
 * Turns small fixture folders of JSON, pictures and sounds into templates, scenes and assets, and
 * checks both the objects that result and the exact text of each reported mistake. Most tests
 * build a Resources over content_ok and either load through it or give in-memory JSON to a
 * ContentLoader, which adds to an error list the test owns. The folder-wide tests call
 * CheckContent instead. The launch tests hand its ParsedContent to an Engine and count reads in
 * the tally behind ContentFileReads, which is shared and so has to be cleared before a counted
 * launch.
 */
#include "ContentTestTypes.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Platform;
using namespace ContentTest;
namespace fs = std::filesystem;

namespace Korvane::Velotrix {
// Declared by hand instead of through a header, so the namespace, name and empty parameter list
// must match the definition or the test program does not link.
void RegisterGameTypes();
}

namespace {
// Shared by the tests and only read. A test that needs damaged content changes it in memory, as
// MutateOnce does, and leaves the files alone.
const fs::path kFixtures = fs::path(VELOTRIX_TEST_DIR) / "platform" / "fixtures";

// Flattens errors to their printed form in the order they were reported, for example "t.json:
// name: expected a string". One comparison then covers count, order, file, field and message, and
// a failure shows the full text.
std::vector<std::string> Strings(const std::vector<ContentError>& errors) {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
}

// SetUp runs before each test, so RegisterTestTypes is called repeatedly when the tests share a
// process and has to accept that. The log is a member, so every test starts with a new capture and
// can count its own lines.
struct ContentTests : ::testing::Test {
    void SetUp() override { RegisterTestTypes(); }
    LogCapture log; // keeps expected warnings out of the test output
};
} // namespace

// Loads one template and follows its values through the kinds of field the loader knows, from
// plain numbers to references and assets. The expected values come from templates/Car.json in
// content_ok, so the two must be changed together.
TEST_F(ContentTests, TemplateWithRecordsListsEnumsAndReferences) {
    Resources resources(kFixtures / "content_ok");
    GameObject* car = resources.LoadTemplate("Car");
    ASSERT_NE(car, nullptr);
    // A refused field is skipped and recorded while the tree is still returned, so a non-null
    // template alone does not show that the file was read without mistakes.
    EXPECT_TRUE(resources.Errors().empty()) << log.Text();
    EXPECT_EQ(car->name, "Car");
    EXPECT_FLOAT_EQ(car->transform.LocalPosition().y, 0.5f);
    EXPECT_NEAR(car->transform.LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FALSE(car->ActiveInHierarchy()); // templates lie outside every scene

    auto* v = car->GetComponent<TestVehicle>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->title, "Roadster");
    EXPECT_EQ(v->doors, 2);
    EXPECT_FLOAT_EQ(v->mass, 1200.5f);
    EXPECT_TRUE(v->hasNitro);
    EXPECT_EQ(v->gearbox, Gearbox::Sequential);        // by name
    EXPECT_EQ(v->fallbackGearbox, Gearbox::Automatic); // by number
    ASSERT_EQ(v->gears.size(), 2u);
    EXPECT_FLOAT_EQ(v->gears[0].enginePitch, 0.8f);
    EXPECT_FLOAT_EQ(v->gears[1].ratio, 2.1f);
    EXPECT_FLOAT_EQ(v->gears[1].enginePitch, 1.0f); // absent members keep their defaults
    EXPECT_EQ(v->tuning.costs, (std::vector<int32_t>{100, 250, 600}));
    // Colour bytes are divided by 255, so a byte of 128 gives about 0.502 and not 0.5.
    EXPECT_EQ(v->tuning.paint, (Color{1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f}));
    EXPECT_EQ(v->tint, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
    // A turn of 90 degrees has a half angle of 45 degrees, and sin 45 is 0.7071, the y part
    // checked next. The angle alone would not show the axis, nor that the four numbers were taken
    // in the right order.
    EXPECT_NEAR(glm::angle(v->spin), glm::radians(90.0f), 1e-4f);
    EXPECT_NEAR(v->spin.y, 0.70710678f, 1e-5f); // [x, y, z, w]
    EXPECT_EQ(v->offset, glm::vec2(1, 2));

    // References resolved after the whole tree was built, so they may point at later objects.
    GameObject* body = car->Find("Body");
    EXPECT_EQ(v->self.Get(), car);
    EXPECT_EQ(v->body.Get(), body);
    EXPECT_EQ(v->frontWheel.Get(), body->Find("Wheel FR")->GetComponent<TestWheel>());
    ASSERT_EQ(v->wheels.size(), 2u);
    EXPECT_FLOAT_EQ(v->wheels[1]->radius, 0.4f);
    // ActiveSelf is asked here because ActiveInHierarchy is false for a template whatever its own
    // flags say, as the root showed above.
    EXPECT_FALSE(body->Find("Wheel FL")->ActiveSelf());
    EXPECT_FALSE(v->wheels[1]->enabled);

    // Into another template (written in the {"objects": [root]} form).
    GameObject* wheel = resources.LoadTemplate("Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->name, "Spare Wheel");
    // Compared by address: the reference inside Car must hold the same root that LoadTemplate
    // returns, so both go through one cache and the wheel is not built twice.
    EXPECT_EQ(v->spare.Get(), wheel);
    EXPECT_EQ(v->spareRim.Get(), wheel->Find("Rim")->GetComponent<TestWheel>());

    // Assets by name, loaded once.
    ASSERT_TRUE(v->badge);
    EXPECT_EQ(v->badge->width, 4);
    EXPECT_EQ(v->badge->height, 2);
    EXPECT_EQ(v->badge->file, "pictures/badge.png");
    EXPECT_EQ(v->badge.Shared(), resources.LoadPicture("badge"));
    ASSERT_TRUE(v->horn);
    EXPECT_EQ(v->horn->sampleRate, 8000);
    EXPECT_EQ(v->horn->samples.size(), 800u);
    // An asset field without a value stays empty and is no mistake, since the error list was
    // already found empty above.
    EXPECT_FALSE(v->catalogue);
    // A second request returns the same object, so code may compare templates by address, as the
    // reference checks in these tests do.
    EXPECT_EQ(resources.LoadTemplate("Car"), car);
}

// Loading the asset also loads what it names. The templates asked for afterwards have the same
// addresses as those held in cars, so references and direct loads share one cache.
TEST_F(ContentTests, RecordAssetRefersToTemplatesAndPictures) {
    Resources resources(kFixtures / "content_ok");
    auto catalogue = resources.Load<TestCatalogue>("Catalogue");
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(resources.Errors().empty()) << log.Text();
    EXPECT_EQ(catalogue->name, "Catalogue");
    EXPECT_EQ(catalogue->startMoney, 500);
    ASSERT_EQ(catalogue->cars.size(), 2u);
    EXPECT_EQ(catalogue->cars[0].Get(), resources.LoadTemplate("Car"));
    EXPECT_EQ(catalogue->cars[1].Get(), resources.LoadTemplate("Wheel"));
    EXPECT_EQ(catalogue->logo->width, 4);
    EXPECT_EQ(resources.Load<TestCatalogue>("Catalogue"), catalogue);
}

// The scene names must be set first, because LoadFirstScene takes an index into that list. No
// frame is run here, so whatever the test sees, including a playing sound, happened during the
// load itself.
TEST_F(ContentTests, SceneIsBuiltInTheEngineAndAwakened) {
    Engine engine(EngineConfig{kFixtures / "content_ok", {}, {}});
    engine.SetSceneNames(LoadSceneList(engine.resources()));
    ASSERT_EQ(engine.SceneNames(), (std::vector<std::string>{"Track"}));
    ASSERT_TRUE(engine.LoadFirstScene(0));
    EXPECT_TRUE(engine.resources().Errors().empty()) << log.Text();
    Scene& scene = engine.ActiveScene();

    auto* driver = scene.Find("Driver")->GetComponent<TestVehicle>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->frontWheel.Get(), scene.Find("Props/Spinner")->GetComponent<TestWheel>());
    EXPECT_EQ(driver->body.Get(), scene.Find("Props"));
    // A scene's reference into a template gives the template's own object, not a copy placed in
    // the scene.
    EXPECT_EQ(driver->spare.Get(), engine.resources().LoadTemplate("Car")->Find("Body"));

    auto* speaker = scene.Find("Speaker")->GetComponent<AudioSource>();
    EXPECT_TRUE(speaker->gameObject().ActiveInHierarchy());
    EXPECT_TRUE(speaker->IsPlaying()); // playOnAwake: its creation step ran
    EXPECT_EQ(speaker->priority, 10);
    EXPECT_FALSE(scene.Find("Props/Hidden")->GetComponent<AudioSource>()->IsPlaying());
}

// Each row holds one mistake and expects a list of exactly one error, so it fails when the mistake
// is missed and also when it sets off a second message.
TEST_F(ContentTests, EveryKindOfMistakeNamesTheFileAndTheField) {
    // Both tables use this type, but expected differs between them: the first table gives only the
    // part after the prefix c0, the second gives the whole line.
    struct Case {
        const char* object; // one object of a template file
        const char* expected;
    };
    // V(...) wraps members of a TestVehicle component on the root.
#define V(members)                                                                                                     \
    "{\"name\": \"Car\", \"components\": [{\"type\": \"TestVehicle\", " members "}], "                                 \
    "\"children\": [{\"name\": \"Body\"}]}"
    // Made of the file name given to the loader, the component's position in its list and its
    // type. With the row for a bad mass it forms "t.json: components[0](TestVehicle).mass:
    // expected a number".
    const char* const c0 = "t.json: components[0](TestVehicle).";
    // The number rows sit at or past the limits: 1e300 fits a double but not a float, 5000000000
    // is above 2147483647, and -2147483649 is one below the smallest 32-bit integer. The child
    // "Body" that V adds lets the frontWheel row find its object, so that only the missing
    // component is left to report.
    const Case cases[] = {
        {V("\"wheelz\": 4"), "wheelz: unknown field"},
        {V("\"mass\": \"heavy\""), "mass: expected a number"},
        {V("\"mass\": 1e300"), "mass: 1e+300 is out of range for a number"},
        {V("\"doors\": 5000000000"), "doors: 5000000000 is out of range for a 32-bit integer"},
        {V("\"doors\": -2147483649"), "doors: -2147483649 is out of range for a 32-bit integer"},
        {V("\"doors\": 2.5"), "doors: expected an integer"},
        {V("\"hasNitro\": 1"), "hasNitro: expected true or false"},
        {V("\"title\": 7"), "title: expected a string"},
        {V("\"gearbox\": \"CVT\""), "gearbox: unknown value \"CVT\" (one of Manual, Automatic, Sequential)"},
        {V("\"gearbox\": 3"), "gearbox: 3 is not a value of this list (0..2: Manual, Automatic, Sequential)"},
        {V("\"gearbox\": true"), "gearbox: expected a name (one of Manual, Automatic, Sequential) or its number"},
        {V("\"gears\": [{\"ratio\": 2}, {\"enginePitch\": \"x\"}]"), "gears[1].enginePitch: expected a number"},
        {V("\"gears\": [{\"ratio\": 2}, {\"gear\": 1}]"), "gears[1].gear: unknown field"},
        {V("\"gears\": {}"), "gears: expected a list [...]"},
        {V("\"gears\": [3]"), "gears[0]: expected an object with the fields of GearRecord"},
        {V("\"tuning\": {\"costs\": [1, \"two\"]}"), "tuning.costs[1]: expected an integer"},
        {V("\"ratios\": [1, 2, 3]"), "ratios: expected exactly 2 elements, found 3"},
        {V("\"offset\": [1]"), "offset: expected [x, y]"},
        {V("\"extents\": [1, 2, \"3\"]"), "extents: expected [x, y, z]"},
        {V("\"spin\": [0, 0, 0]"), "spin: expected a quaternion [x, y, z, w]"},
        {V("\"spin\": [0, 0, 0, 0]"), "spin: a rotation quaternion cannot be all zeros"},
        {V("\"tint\": \"#12345\""), "tint: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {V("\"tint\": [1, 0]"), "tint: expected a colour [r, g, b, a] or \"#RRGGBBAA\""},
        {V("\"body\": \"Bodywork\""),
         "body: no object \"Bodywork\" in this template (paths start below the root; \".\" is the root)"},
        {V("\"body\": 5"), "body: expected a reference: a path, \"@Template:path\" or null"},
        {V("\"body\": \"\""), "body: empty reference (use null for none)"},
        {V("\"frontWheel\": \"Body\""), "frontWheel: object \"Body\" has no TestWheel component"},
        {V("\"spare\": \"@Trailer\""), "spare: no template named \"Trailer\""},
        {V("\"spare\": \"@Wheel:Hub\""), "spare: template \"Wheel\" has no object \"Hub\""},
        {V("\"badge\": \"sticker\""), "badge: no picture named \"sticker\""},
        {V("\"badge\": 3"), "badge: expected the name of a picture or null"},
        {V("\"horn\": \"toot\""), "horn: no sound named \"toot\""},
        {V("\"catalogue\": \"Nothing\""), "catalogue: no asset named \"Nothing\""},
        {V("\"enabled\": \"yes\""), "enabled: expected true or false"},
    };
#undef V
    for (const Case& c : cases) {
        // Built anew for each row, so that nothing remembered from one row, such as a picture
        // already reported missing, can change what a later one reports.
        Resources resources(kFixtures / "content_ok");
        std::vector<ContentError> errors;
        // The name only labels the messages. The JSON comes from memory, so no t.json has to
        // exist.
        ContentLoader loader(resources, "t.json", errors);
        auto root = loader.LoadTree(nlohmann::json::parse(c.object));
        // Even with a bad field the tree must come back. A failed ASSERT ends the whole test here,
        // while the EXPECT below lets the remaining rows run.
        ASSERT_NE(root, nullptr) << c.object;
        EXPECT_EQ(Strings(errors), std::vector<std::string>{c0 + std::string(c.expected)}) << c.object;
    }

    // Mistakes in the object itself.
    const Case objects[] = {
        {R"({"name": "Car", "colour": "red"})", "t.json: colour: unknown field"},
        {R"({"name": 3})", "t.json: name: expected a string"},
        {R"({"position": "up"})", "t.json: position: expected [x, y, z]"},
        {R"({"active": "no"})", "t.json: active: expected true or false"},
        {R"({"components": [{"type": "Hovercraft"}]})", "t.json: components[0]: unknown component type \"Hovercraft\""},
        {R"({"components": [{"mass": 3}]})",
         "t.json: components[0]: expected a component {\"type\": \"Name\", fields...}"},
        {R"({"components": {}})", "t.json: components: expected a list of components [...]"},
        {R"({"components": [{"type": "Image", "imageType": "Round"}]})",
         "t.json: components[0](Image).imageType: unknown value \"Round\" (one of Simple, Sliced, Filled)"},
        {R"({"children": [{"name": "A", "children": [3]}]})",
         "t.json: children[0].children[0]: expected an object {\"name\": ..., \"components\": [...], \"children\": [...]}"},
    };
    // These rows damage the object itself and not a field of a known component, so expected is
    // compared without the prefix and nothing is asked of the returned tree.
    for (const Case& c : objects) {
        Resources resources(kFixtures / "content_ok");
        std::vector<ContentError> errors;
        ContentLoader loader(resources, "t.json", errors);
        loader.LoadTree(nlohmann::json::parse(c.object));
        EXPECT_EQ(Strings(errors), std::vector<std::string>{c.expected}) << c.object;
    }
}

// Two mistakes give two errors, yet the rest of the content is still used: the unknown component
// is left out, the bad mass is passed over, and doors in the same component still becomes 3.
TEST_F(ContentTests, AMistakeSkipsOnlyItsOwnField) {
    Resources resources(kFixtures / "content_ok");
    std::vector<ContentError> errors;
    ContentLoader loader(resources, "t.json", errors);
    auto root = loader.LoadTree(nlohmann::json::parse(
        R"({"name": "Car", "components": [{"type": "Hovercraft"}, {"type": "TestVehicle", "mass": "x", "doors": 3}]})"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(errors.size(), 2u);
    auto* v = root->GetComponent<TestVehicle>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->doors, 3);
    // A refused value leaves the member as it was, here the 1000 that a TestVehicle has when the
    // file gives no usable mass.
    EXPECT_FLOAT_EQ(v->mass, 1000.0f);
    // The component's path counts the list position in the file, including the unknown one.
    EXPECT_EQ(errors[1].field, "components[1](TestVehicle).mass");
}

// In a component's JSON the key "type" already names the component, so the Image member called
// type is written "imageType". The loader has to map that key back to the member and must not
// report it as unknown.
TEST_F(ContentTests, AFieldNamedTypeIsWrittenWithTheComponentsName) {
    Resources resources(kFixtures / "content_ok");
    std::vector<ContentError> errors;
    ContentLoader loader(resources, "t.json", errors);
    auto root = loader.LoadTree(nlohmann::json::parse(R"({"components": [{"type": "Image", "imageType": "Filled"}]})"));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(Strings(errors));
    EXPECT_EQ(root->GetComponent<Image>()->type, ImageType::Filled);
}

// Failures are remembered like successes: a second request returns null again but adds neither an
// error nor a log line. The five calls below therefore leave three errors and three lines.
TEST_F(ContentTests, MissingFilesAreReportedOnceAndLogged) {
    Resources resources(kFixtures / "content_ok");
    EXPECT_EQ(resources.LoadTemplate("Nope"), nullptr);
    EXPECT_EQ(resources.LoadTemplate("Nope"), nullptr);
    EXPECT_EQ(resources.LoadPicture("nope"), nullptr);
    EXPECT_EQ(resources.LoadPicture("nope"), nullptr);
    EXPECT_EQ(resources.LoadAsset("../scenes"), nullptr); // names never leave their folder
    EXPECT_EQ(Strings(resources.Errors()),
              (std::vector<std::string>{"templates/Nope.json: file not found in the content folder",
                                        "pictures/nope.png: file not found in the content folder",
                                        "assets/../scenes.json: not a valid asset name"}));
    EXPECT_EQ(log.Count(), 3);
    EXPECT_TRUE(log.Contains("warning: templates/Nope.json: file not found in the content folder"));
}

TEST_F(ContentTests, CheckContentListsEveryProblemOfABrokenFolder) {
    const std::vector<std::string> got = Strings(CheckContent(kFixtures / "content_broken"));
    // The order is part of the test. In Garage.json the unknown component of objects[1] comes
    // before the bad sprite of objects[0], because components are created for the whole scene
    // before their fields are filled in.
    const std::vector<std::string> expected{
        "scenes/Garage.json: objects[1].components[0]: unknown component type \"Hovercraft\"",
        "scenes/Garage.json: objects[0].components[0](Image).sprite: no picture named \"ghost\"",
        "scenes.json: scenes[1]: no scene file scenes/Nowhere.json",
        "templates/Broken.json: not valid JSON: parse error at line 3, column 1",
        "templates/Car.json: components[0](TestVehicle).mass: expected a number",
        "templates/Car.json: components[0](TestVehicle).gears[1].enginePitch: expected a number",
        "assets/Loop.json: startMoney: expected an integer",
        "assets/Loop.json: self: asset \"Loop\" refers back to itself (assets may not form a circle)",
        "assets/Mystery.json: type: unknown asset type \"NoSuchAsset\"",
        "pictures/fake.png: not a PNG picture (bad or truncated header)",
        "sounds/cut.wav: WAV data is truncated (100 of 1600 bytes)",
    };
    // Has to stop the test on a mismatch, since the loop below uses the indexes of got on expected
    // and would run past its end if got were longer.
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    // Only the beginning of each line is compared, up to the length of the expected text, so
    // detail that follows it, such as the JSON parser's own wording, may vary.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].substr(0, expected[i].size()), expected[i]) << "got: " << got[i];
    EXPECT_EQ(log.Count(), 0); // the check prints its list itself
}

TEST_F(ContentTests, CheckContentPassesAGoodFolder) {
    EXPECT_EQ(Strings(CheckContent(kFixtures / "content_ok")), std::vector<std::string>{});
    // A missing folder must not pass as one without mistakes, so it gives exactly one error.
    EXPECT_EQ(Strings(CheckContent(kFixtures / "no_such_folder")).size(), 1u);
}

// Runs the check on the game's real content, so a mistake in a shipped file fails the tests. The
// fixture registers only the test types, and the game's own must be added first or its components
// would be reported as unknown.
TEST_F(ContentTests, ShippedContentPassesTheCheck) {
    Korvane::Velotrix::RegisterGameTypes();
    EXPECT_EQ(Strings(CheckContent(VELOTRIX_CONTENT_DIR)), std::vector<std::string>{});
}

namespace {
// Replaces one randomly chosen value anywhere in doc by a value of another kind.
void MutateOnce(nlohmann::json& doc, std::mt19937& rng) {
    // Pointers into the live document. They hold because nothing is changed while they are
    // collected and only one replacement is made before the list is dropped.
    std::vector<nlohmann::json*> nodes;
    // A std::function, because the lambda has to call itself by name. Only arrays and objects
    // count as structured, so the descent ends at plain values.
    std::function<void(nlohmann::json&)> collect = [&](nlohmann::json& j) {
        nodes.push_back(&j);
        if (j.is_structured())
            for (auto& child : j) collect(child);
    };
    // The document itself is the first entry, so the list is never empty, the modulo below never
    // divides by zero, and a mutation can also replace the whole document.
    collect(doc);
    // Chosen to reach different checks: 1e40 fits a double but not a float, 4294967296 is 2 to the
    // power of 32, and "@Car:" starts like a reference into a template but has no path. Some are
    // acceptable in some places, so a mutation need not cause an error. Being static, the list is
    // built once.
    static const nlohmann::json kReplacements[] = {
        nullptr,
        "x",
        "@",
        "@Car:",
        "#zz",
        1e40,
        -1,
        4294967296LL,
        0.5,
        true,
        nlohmann::json::array(),
        nlohmann::json::object(),
        nlohmann::json::array({1, "a", nullptr}),
        nlohmann::json::parse(R"({"type": "TestWheel"})"),
        nlohmann::json::parse(R"({"children": [{}]})"),
    };
    *nodes[rng() % nodes.size()] = kReplacements[rng() % std::size(kReplacements)];
}
} // namespace

// Little is asked of a single round: the loader must return, and each error must name the file.
// The count at the end makes sure that the loader does not get through by accepting everything.
TEST_F(ContentTests, DamagedFilesNeverCrashTheLoader) {
    const std::string text = *FileSystem::ReadWholeFile(kFixtures / "content_ok" / "templates" / "Car.json");
    const nlohmann::json original = nlohmann::json::parse(text);
    // A fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(1234);
    int reported = 0;
    for (int i = 0; i < 400; ++i) {
        // Each round starts from the undamaged document, so damage does not pile up over the 400
        // rounds.
        nlohmann::json doc = original;
        // Makes one to three mutations: i = 0 gives 1, i = 1 gives 2, i = 2 gives 3, and i = 3
        // gives 1 again. A later one may overwrite an earlier one.
        for (int m = 0; m < 1 + i % 3; ++m) MutateOnce(doc, rng);
        Resources resources(kFixtures / "content_ok");
        std::vector<ContentError> errors;
        ContentLoader loader(resources, "Car.json", errors);
        auto root = loader.LoadTree(doc);
        // Adds 1 for a round with errors, however many it had, so the total counts rounds and can
        // be held against the 400.
        reported += !errors.empty();
        for (const auto& e : errors) EXPECT_EQ(e.file, "Car.json");
    }
    EXPECT_GT(reported, 200); // most damage is noticed (a few replacements are still valid content)
}

namespace {
// Every file of a content folder, by full path, as the read tally names them.
std::set<std::string> FilesOf(const fs::path& dir) {
    // README.md is passed over because the check does not read it. Where a folder has one, listing
    // it would make the comparison with the tally fail.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.insert(entry.path().string());
    return files;
}

// Picks the files below one folder out of the shared tally and copies the counts, so later reads
// do not change the result. Searching backwards from position 0 can only match at the start, which
// makes this a prefix test. It compares text, so dir must be spelled as it was when given to the
// check.
std::map<std::string, int> ReadsBelow(const fs::path& dir) {
    std::map<std::string, int> reads;
    for (const auto& [file, n] : ContentFileReads())
        if (file.rfind(dir.string(), 0) == 0) reads[file] = n;
    return reads;
}
} // namespace

// The launch: the check parses every file and hands it to the engine's load, which reads none again.
TEST_F(ContentTests, TheLaunchReadsEachFileOnce) {
    const fs::path dir = kFixtures / "content_ok";
    // Earlier tests in the same process have read these files too, and their reads would be added
    // to the counts below.
    ContentFileReads().clear();
    auto parsed = std::make_shared<ParsedContent>();
    ASSERT_EQ(Strings(CheckContent(dir, parsed.get())), std::vector<std::string>{});
    Engine engine(EngineConfig{dir, {}, {}});
    // Has to come before the first load. LoadSceneList already needs scenes.json, and without the
    // hand-over it would read that file a second time.
    engine.resources().UseParsed(parsed);
    engine.SetSceneNames(LoadSceneList(engine.resources()));
    ASSERT_TRUE(engine.LoadFirstScene(0));
    // What the scene did not load itself, loaded as the game would later: still from the hand-over.
    ASSERT_NE(engine.resources().LoadTemplate("Wheel"), nullptr);
    ASSERT_NE(engine.resources().Load<TestCatalogue>("Catalogue"), nullptr);
    ASSERT_NE(engine.resources().LoadClip("beep"), nullptr);
    EXPECT_TRUE(engine.resources().Errors().empty()) << log.Text();
    // A file leaves the hand-over when it is loaded, so zero means that nothing was parsed in
    // vain. For this the test has to load the content the scene does not use, as done above.
    EXPECT_EQ(parsed->Size(), 0u) << "every file the check read was taken by the load";

    std::map<std::string, int> once;
    // Expects a count of one for every file on disk, so the comparison fails for a file read twice
    // and also for one that was never read.
    for (const auto& file : FilesOf(dir)) once[file] = 1;
    EXPECT_EQ(ReadsBelow(dir), once);

    // The scene is the one a load from the files builds.
    Scene& scene = engine.ActiveScene();
    auto* driver = scene.Find("Driver")->GetComponent<TestVehicle>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->frontWheel.Get(), scene.Find("Props/Spinner")->GetComponent<TestWheel>());
    EXPECT_EQ(driver->spare.Get(), engine.resources().LoadTemplate("Car")->Find("Body"));
    EXPECT_TRUE(scene.Find("Speaker")->GetComponent<AudioSource>()->IsPlaying());

    // Once the hand-over ends, a file asked for again is read again (a scene reload).
    EndParsedHandOver(engine.resources());
    engine.LoadScene(0);
    engine.RunFrame(1.0 / 60);
    // One read is the check's and one is this reload's. The first load of the scene took the
    // parsed copy and added none.
    EXPECT_EQ(ReadsBelow(dir)[(dir / "scenes" / "Track.json").string()], 2);
    EXPECT_NE(engine.ActiveScene().Find("Driver"), nullptr);
}

// Keeping the parsed files changes nothing of what the check reports.
TEST_F(ContentTests, TheCheckReportsTheSameWhileKeepingWhatItParsed) {
    // The folders below need both sets of types: the fixtures use the test types from SetUp, the
    // shipped content uses the game's. Both must be able to stand registered together.
    Korvane::Velotrix::RegisterGameTypes();
    for (const fs::path& dir :
         {kFixtures / "content_ok", kFixtures / "content_broken", fs::path(VELOTRIX_CONTENT_DIR)}) {
        ParsedContent parsed;
        // The broken folder makes this a real comparison, since its whole list of errors, order
        // included, must be the same with and without keeping the files.
        EXPECT_EQ(Strings(CheckContent(dir, &parsed)), Strings(CheckContent(dir))) << dir;
    }
}

// The shipped game launched into the garage, headless: no content file is read twice.
TEST_F(ContentTests, TheShippedGarageLaunchReadsNoFileTwice) {
    Korvane::Velotrix::RegisterGameTypes();
    const fs::path dir = VELOTRIX_CONTENT_DIR;
    // The process id keeps test programs that run at the same time out of each other's data
    // folder. It is still removed first, as an interrupted run with the same id may have left one
    // behind.
    const fs::path data = fs::temp_directory_path() / ("velotrix-launch-reads-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    ContentFileReads().clear();
    {
        // The inner block ends the engine's life before the data folder is removed below, so the
        // engine never outlives its folder.
        auto parsed = std::make_shared<ParsedContent>();
        ASSERT_TRUE(CheckContent(dir, parsed.get()).empty());
        Engine engine(EngineConfig{dir, data, 1});
        // Moved, so the test keeps no share of the parsed files. The launch test above keeps one
        // because it asks for Size afterwards.
        engine.resources().UseParsed(std::move(parsed));
        engine.SetSceneNames(LoadSceneList(engine.resources()));
        ASSERT_TRUE(engine.LoadFirstScene(0));
        // Ended before the frames run, so a file that a frame asks for again comes from disk and
        // shows up as a second read.
        EndParsedHandOver(engine.resources());
        for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60);
        EXPECT_EQ(engine.ActiveScene().Name(), "Garage");
    }
    fs::remove_all(data);
    const auto reads = ReadsBelow(dir);
    // Together with the loop below this means that each file was read exactly once: none is
    // missing from the tally, and none has a higher count.
    EXPECT_EQ(reads.size(), FilesOf(dir).size()) << "the check reads every file";
    for (const auto& [file, n] : reads) EXPECT_EQ(n, 1) << file;
}
