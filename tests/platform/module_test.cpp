#include "platform/os/module.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using platform::os::Module;

// A shared object known to be on every system, copied in as a stand-in module.
std::string system_library()
{
    for (const char* path : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                             "/lib/aarch64-linux-gnu/libm.so.6", "/usr/lib/libm.so.6", "/lib64/libm.so.6"}) {
        if (std::filesystem::exists(path))
            return path;
    }
    return {};
}

TEST(Modules, OnlyPlainFileNamesAreLoaded)
{
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"editor.dll", true}, {"libprops.so", true}, {"..", false}, {".", false}, {"", false},
        {"../editor.so", false}, {"/usr/lib/libm.so.6", false}, {"sub/editor.so", false},
        {"sub\\editor.dll", false}, {"..\\editor.dll", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, Module::is_plain_name(c.name)) << '"' << c.name << '"';
}

TEST(Modules, AWindowsNameFindsTheSharedObjectInTheGivenFolderOnly)
{
    const std::string library = system_library();
    if (library.empty())
        GTEST_SKIP() << "no libm to stand in for a module";
    korvo::test::TempDir dir;
    std::filesystem::create_directories(dir / "modules");
    std::filesystem::copy_file(library, dir / "modules" / "editor.so");

    auto module = Module::load_from((dir / "modules").string(), "editor.dll");
    ASSERT_NE(nullptr, module);
    EXPECT_EQ((dir / "modules" / "editor.so").string(), module->path());
    auto cosine = module->function<double (*)(double)>("cos");
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    EXPECT_EQ(nullptr, module->symbol("no_such_entry_point"));

    // The same name from a folder that lacks it, and paths that climb out, load nothing.
    EXPECT_EQ(nullptr, Module::load_from(dir.str(), "editor.dll"));
    EXPECT_EQ(nullptr, Module::load_from(dir.str(), "modules/editor.so"));
    EXPECT_EQ(nullptr, Module::load_from((dir / "modules").string(), "../modules/editor.so"));
    EXPECT_EQ(nullptr, Module::load_from((dir / "modules").string(), library));
}

TEST(Modules, AFileThatIsNoSharedObjectFailsCleanly)
{
    korvo::test::TempDir dir;
    dir.write_file("broken.so", "not an ELF file");
    EXPECT_EQ(nullptr, Module::load_from(dir.str(), "broken.so"));
    EXPECT_EQ(nullptr, Module::load("surely_not_installed_module.dll"));
}

} // namespace

namespace {

TEST(Modules, AnInstalledModuleIsFoundThroughTheLibraryPath)
{
    EXPECT_EQ(nullptr, Module::load_installed("surely_not_installed_module"));
    EXPECT_EQ(nullptr, Module::load_installed("../m"));
    // The compression library's development link, where the system has one, stands in
    // for a tool installed system-wide (it is a plain link to the library, not a script).
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libz.so") && !std::filesystem::exists("/usr/lib/libz.so"))
        GTEST_SKIP() << "no libz.so link on the library path";
    auto module = Module::load_installed("z");
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, module->symbol("zlibVersion"));
}

} // namespace

namespace {

// The optional parts' libraries load by their versioned file name through the library
// path; a path, an empty name or a missing library loads nothing, and a table bound from
// a module fails at the first missing function rather than at a call.
TEST(Modules, ASystemLibraryLoadsByItsVersionedNameAndBindsItsFunctions)
{
    auto maths = Module::load_system("libm.so.6");
    ASSERT_NE(nullptr, maths);
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths->bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    void (*missing)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(maths->bind(missing, "no_such_entry_point"));
    EXPECT_EQ(nullptr, missing);

    for (const char* name : {"libsurely_not_installed.so.9", "", "/lib/x86_64-linux-gnu/libm.so.6", "../libm.so.6"})
        EXPECT_EQ(nullptr, Module::load_system(name)) << '"' << name << '"';
}

} // namespace
