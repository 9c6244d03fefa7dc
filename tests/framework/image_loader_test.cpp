// Image files by name: decoders checked against ImageMagick's decoding of files that
// ImageMagick makes at test time, the extension probe, alpha companions, the pak layer
// and damaged files.
#include "imaging/images/image_loader.h"
#include "data_access/pak_interface.h"
#include "pak_writer.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::test::TempDir;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ImageMagick's own decoding of a file as ARGB words. With wide set, ImageMagick gives
// its sixteen-bit samples and each is rounded to the nearest eight-bit value here, so a
// sixteen-bit file is checked at its full precision.
std::vector<std::uint32_t> magick_pixels(const TempDir& dir, const std::string& file, int& width, int& height,
                                         bool wide = false)
{
    const std::string path = (dir / file).string(), raw = (dir / (file + ".rgba")).string();
    std::vector<std::uint32_t> pixels;
    if (!run("convert '" + path + "[0]' -depth " + (wide ? "16" : "8") + " rgba:'" + raw + "'"))
        return pixels;
    FILE* f = popen(("identify -format '%w %h' '" + path + "[0]'").c_str(), "r");
    if (!f || std::fscanf(f, "%d %d", &width, &height) != 2)
        width = height = 0;
    if (f)
        pclose(f);
    const std::string bytes = read_bytes(raw);
    const std::size_t step = wide ? 8 : 4;
    for (std::size_t i = 0; i + step - 1 < bytes.size(); i += step) {
        const auto b = [&](std::size_t k) -> std::uint32_t {
            const auto at = [&](std::size_t j) { return std::uint32_t(static_cast<unsigned char>(bytes[i + j])); };
            if (!wide)
                return at(k);
            const std::uint32_t v = at(2 * k) | (at(2 * k + 1) << 8);
            return (v * 255 + 32767) / 65535;
        };
        pixels.push_back((b(3) << 24) | (b(0) << 16) | (b(1) << 8) | b(2));
    }
    return pixels;
}

// stb_image's decoding of a file as ARGB words: the peer for TGA, whose row order
// ImageMagick reads against the file's own origin bit.
std::vector<std::uint32_t> stb_pixels(const TempDir& dir, const std::string& file, int& width, int& height)
{
    const std::string bytes = read_bytes(dir / file);
    int channels = 0;
    unsigned char* rgba = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                int(bytes.size()), &width, &height, &channels, 4);
    std::vector<std::uint32_t> pixels;
    if (!rgba)
        return pixels;
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        const unsigned char* p = rgba + 4 * i;
        pixels.push_back((std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
    }
    stbi_image_free(rgba);
    return pixels;
}

// A picture with every kind of colour and a full range of alpha, made by ImageMagick.
class MagickFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run("convert -version")) << "ImageMagick (scripts/install-deps.sh) is needed";
        ASSERT_TRUE(run("convert -seed 3 -size 31x19 plasma: \\( -size 19x31 gradient: -rotate 90 \\) -alpha off "
                        "-compose CopyOpacity -composite '" + (dir / "base.png").string() + "'"));
    }
    // Arguments that end in a format prefix ("PNG32:") are joined to the output name.
    bool make(const std::string& arguments, const std::string& file)
    {
        const bool prefix = !arguments.empty() && arguments.back() == ':';
        return run("convert '" + (dir / "base.png").string() + "' " + arguments + (prefix ? "'" : " '") +
                   (dir / file).string() + "'");
    }
    TempDir dir;
};

TEST_F(MagickFiles, DecodersMatchImageMagick)
{
    struct Case {
        const char* file;
        const char* arguments;
        fw::ImageFormat format;
        int tolerance; // per channel; lossy formats decode within it
        enum Peer { magick, magick_wide, stb } peer = magick;
    };
    const Case cases[] = {
        {"rgba8.png", "-depth 8 PNG32:", fw::ImageFormat::png, 0},
        {"rgba16.png", "-depth 16 PNG64:", fw::ImageFormat::png, 0, Case::magick_wide},
        {"rgb16.png", "-alpha off -depth 16 PNG48:", fw::ImageFormat::png, 0, Case::magick_wide},
        {"palette.png", "PNG8:", fw::ImageFormat::png, 0},
        {"grey.png", "-alpha off -colorspace Gray -define png:color-type=0 -depth 8", fw::ImageFormat::png, 0},
        {"grey2.png", "-alpha off -colorspace Gray -depth 2 -define png:bit-depth=2 -define png:color-type=0",
         fw::ImageFormat::png, 0},
        {"grey_alpha.png", "-colorspace Gray -define png:color-type=4", fw::ImageFormat::png, 0, Case::magick_wide},
        {"interlaced.png", "-interlace PNG PNG32:", fw::ImageFormat::png, 0},
        {"interlaced16.png", "-interlace PNG PNG64:", fw::ImageFormat::png, 0, Case::magick_wide},
        {"colour.jpg", "-alpha off -quality 90", fw::ImageFormat::jpeg, 1},
        {"subsampled.jpg", "-alpha off -sampling-factor 2x2 -quality 70", fw::ImageFormat::jpeg, 1},
        {"progressive.jpg", "-alpha off -interlace JPEG", fw::ImageFormat::jpeg, 1},
        {"grey.jpg", "-alpha off -colorspace Gray", fw::ImageFormat::jpeg, 1},
        {"lossless.webp", "-define webp:lossless=true", fw::ImageFormat::webp, 0},
        {"lossy.webp", "-quality 80", fw::ImageFormat::webp, 1},
        {"rgba.tga", "-compress None", fw::ImageFormat::tga, 0, Case::stb},
        {"rgb_rle.tga", "-alpha off -compress RLE", fw::ImageFormat::tga, 0, Case::stb},
        {"rgba_rle.tga", "-compress RLE", fw::ImageFormat::tga, 0, Case::stb},
        {"palette.tga", "-alpha off -colors 16 -type Palette", fw::ImageFormat::tga, 0, Case::stb},
        {"plain.gif", "-alpha off", fw::ImageFormat::gif, 0},
        {"interlaced.gif", "-alpha off -interlace GIF", fw::ImageFormat::gif, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(make(c.arguments, c.file));
        int width = 0, height = 0;
        const std::vector<std::uint32_t> expected = c.peer == Case::stb
                                                        ? stb_pixels(dir, c.file, width, height)
                                                        : magick_pixels(dir, c.file, width, height,
                                                                        c.peer == Case::magick_wide);
        ASSERT_EQ(expected.size(), std::size_t(width) * std::size_t(height));
        ImageLib::ImagePtr image = fw::read_image_file(c.format, (dir / c.file).string());
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        int worst = 0;
        std::size_t first_bad = expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::uint32_t a = image->bits[i], b = expected[i];
            if ((a >> 24) == 0 && (b >> 24) == 0)
                continue; // fully transparent pixels may keep any colour
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
                if (d > worst) {
                    worst = d;
                    first_bad = i;
                }
            }
        }
        EXPECT_LE(worst, c.tolerance) << "pixel " << first_bad << ": " << std::hex
                                      << (first_bad < expected.size() ? image->bits[first_bad] : 0) << " against "
                                      << (first_bad < expected.size() ? expected[first_bad] : 0);
    }
}

TEST_F(MagickFiles, DamagedFilesDecodeToNothing)
{
    struct Case {
        const char* file;
        const char* arguments;
        fw::ImageFormat format;
    };
    const Case cases[] = {
        {"a.png", "PNG32:", fw::ImageFormat::png},   {"a.jpg", "-alpha off", fw::ImageFormat::jpeg},
        {"a.webp", "", fw::ImageFormat::webp},       {"a.tga", "-compress RLE", fw::ImageFormat::tga},
        {"a.gif", "-alpha off", fw::ImageFormat::gif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(make(c.arguments, c.file));
        const std::string whole = read_bytes(dir / c.file);
        ASSERT_TRUE(fw::decode_image(c.format, whole));
        // Cut anywhere inside the header or the first rows: no image, no crash. (A JPEG cut
        // inside its data still decodes, with grey rows, as libjpeg does.)
        for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(10), whole.size() / 4}) {
            if (c.format != fw::ImageFormat::jpeg || cut < 100) {
                EXPECT_FALSE(fw::decode_image(c.format, whole.substr(0, cut))) << "cut at " << cut;
            } else if (ImageLib::ImagePtr cut_image = fw::decode_image(c.format, whole.substr(0, cut))) {
                // The rows it lacks are as opaque as the rows it has.
                const std::uint32_t* bits = cut_image->bits.get();
                EXPECT_TRUE(std::all_of(bits, bits + cut_image->pixel_count(),
                                        [](std::uint32_t p) { return (p >> 24) == 0xFF; }))
                    << "cut at " << cut;
            }
        }
        // Another format's bytes are not taken.
        const fw::ImageFormat other = c.format == fw::ImageFormat::png ? fw::ImageFormat::jpeg : fw::ImageFormat::png;
        EXPECT_FALSE(fw::decode_image(other, whole));
    }
}

TEST(ImageDecoders, DeclaredSizesMustFitTheFile)
{
    // An uncompressed TGA header declaring 16000 × 16000 pixels with no pixels after it.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(16000 & 255), tga[13] = char(16000 >> 8);
    tga[14] = char(16000 & 255), tga[15] = char(16000 >> 8);
    tga[16] = 32;
    EXPECT_FALSE(fw::decode_image(fw::ImageFormat::tga, tga));
    // A 1 × 1 TGA whose image ID is said to run past the end of the file, its pixel included.
    std::string long_id(18, '\0');
    long_id[0] = char(200);
    long_id[2] = 2;
    long_id[12] = 1, long_id[14] = 1;
    long_id[16] = 32;
    long_id.append(4, '\x7f');
    EXPECT_FALSE(fw::decode_image(fw::ImageFormat::tga, long_id));
    // A GIF logical screen of 65535 × 65535 from a dozen bytes.
    const std::string gif = std::string("GIF89a") + "\xff\xff\xff\xff" + std::string("\x00\x00\x00", 3) + ";";
    EXPECT_FALSE(fw::decode_image(fw::ImageFormat::gif, gif));
    // An empty WebP and no bytes at all.
    EXPECT_FALSE(fw::decode_image(fw::ImageFormat::webp, std::string()));
    EXPECT_FALSE(fw::decode_image(fw::ImageFormat::png, nullptr, 0));
}

TEST(ImageNames, SplitIntoExtensionBaseFileAndFolder)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* base;
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {"images/box.png", ".png", "images/box", "box.png", "images/"},
        {"images\\box", "", "images\\box", "box", "images\\"},
        {"im.ages/box", "", "im.ages/box", "box", "im.ages/"},
        {"box.tar.gz", ".gz", "box.tar", "box.tar.gz", ""},
        {"box", "", "box", "box", ""},
    };
    for (const Case& c : cases) {
        const fw::ImageName parts = fw::split_image_name(c.name);
        EXPECT_EQ(parts.extension, c.extension) << c.name;
        EXPECT_EQ(parts.base, c.base) << c.name;
        EXPECT_EQ(parts.file, c.file) << c.name;
        EXPECT_EQ(parts.folder, c.folder) << c.name;
    }
}

// The compose colour of alpha images for a scope.
struct ComposeColourGuard {
    explicit ComposeColourGuard(std::int32_t colour) : previous(ImageLib::alpha_compose_color)
    {
        ImageLib::alpha_compose_color = colour;
    }
    ~ComposeColourGuard() { ImageLib::alpha_compose_color = previous; }
    std::int32_t previous;
};

// Small files written by ImageMagick into images/ of a temporary folder that is the
// current folder, so names are relative the way data names are.
class ProbeFixture : public MagickFiles {
protected:
    void SetUp() override
    {
        MagickFiles::SetUp();
        std::filesystem::create_directories(dir / "images");
    }
    // A solid picture of the colour (ImageMagick's colour name) as file.
    void solid(const std::string& colour, const std::string& file, const std::string& size = "4x3")
    {
        ASSERT_TRUE(run("convert -size " + size + " xc:'" + colour + "' -depth 8 '" + (dir / file).string() + "'"));
    }
    std::uint32_t first_pixel(const std::string& name, bool look_for_alpha = true)
    {
        ImageLib::ImagePtr image = fw::load_image_file((dir / name).string(), look_for_alpha);
        return image ? image->bits[0] : 0xDEADBEEFu;
    }
    // The files packed into test.pak and mounted through the pak layer until the test ends.
    void mount_pak(const std::vector<paklib::tools::PakInput>& files)
    {
        std::string error;
        ASSERT_TRUE(paklib::tools::write_pak((dir / "test.pak").string(), files, error)) << error;
        m_pak = std::make_unique<paklib::PakInterface>(false);
        m_pak_guard = std::make_unique<paklib::RegisteredInterfaceGuard>(m_pak.get());
        ASSERT_TRUE(m_pak->MountPakFile((dir / "test.pak").string()));
    }

private:
    std::unique_ptr<paklib::PakInterface> m_pak;
    std::unique_ptr<paklib::RegisteredInterfaceGuard> m_pak_guard; // goes before the pak
};

TEST_F(ProbeFixture, ExtensionsAreProbedInOrder)
{
    solid("#ff0000", "images/box.png");
    solid("#0000ff", "images/box.jpg");
    // ".jpg" comes before ".png"; a named extension tries its own row only, whatever its case.
    const std::uint32_t probed = first_pixel("images/box");
    EXPECT_TRUE((probed & 0xFF) > 0xF0 && ((probed >> 16) & 0xFF) < 0x10) << std::hex << probed;
    EXPECT_EQ(first_pixel("images/box.PNG"), 0xFFFF0000u);
    EXPECT_EQ(first_pixel("images/box.bmp"), 0xDEADBEEFu);
    EXPECT_EQ(fw::find_image_files((dir / "images/box").string(), true).first, (dir / "images/box.jpg").string());
    // A zero-length ".webp" yields nothing and the probe goes on with ".wep".
    std::ofstream(dir / "images/w.webp").close();
    ASSERT_TRUE(make("-define webp:lossless=true WEBP:", "images/w.wep"));
    EXPECT_TRUE(fw::load_image_file((dir / "images/w").string(), false));
    std::filesystem::remove(dir / "images/w.webp");
    EXPECT_EQ(fw::find_image_files((dir / "images/w").string(), true).first, (dir / "images/w.wep").string());
}

TEST_F(ProbeFixture, AlphaCompanions)
{
    solid("#336699", "images/box.png");
    solid("#000080", "images/_box.png");   // blue byte 0x80
    solid("#000040", "images/box_.png");   // used only without _box.png
    solid("#0000ff", "images/_box_.png");  // the alpha image's own alpha: never looked for
    EXPECT_EQ(first_pixel("images/box.png"), 0x80336699u);
    EXPECT_EQ(first_pixel("images/box.png", false), 0xFF336699u);
    const auto files = fw::find_image_files((dir / "images/box.png").string(), true);
    EXPECT_EQ(files.second, (dir / "images/_box.png").string());
    std::filesystem::remove(dir / "images/_box.png");
    EXPECT_EQ(first_pixel("images/box.png"), 0x40336699u);
    EXPECT_EQ(fw::find_image_files((dir / "images/box.png").string(), true).second,
              (dir / "images/box_.png").string());

    // An alpha image of another size leaves the colour image as it is.
    solid("#000010", "images/box_.png", "5x3");
    EXPECT_EQ(first_pixel("images/box.png"), 0xFF336699u);

    // An alpha image alone: white with the blue byte as alpha, or the compose colour.
    solid("#000080", "images/_lone.png");
    EXPECT_EQ(first_pixel("images/lone.png"), 0x80FFFFFFu);
    {
        ComposeColourGuard green(0x00FF00);
        EXPECT_EQ(first_pixel("images/lone.png"), 0x8000FF00u);
    }
}

// load_image_files looks the candidates up once for both answers; each must be what the
// separate calls give: the first file there (even one that does not decode) is the one
// found, the first that decodes is the one loaded, and a file on disk ahead in the probe
// order wins over a later one in the pak.
TEST_F(ProbeFixture, OneLookUpAnswersAsLoadAndFind)
{
    solid("#ff0000", "images/box.png");
    solid("#000080", "images/box_.png");
    std::ofstream(dir / "images/w.webp").close(); // there, but no image
    ASSERT_TRUE(make("-define webp:lossless=true WEBP:", "images/w.wep"));
    solid("#00ff00", "images/mixed.gif");
    solid("#0000ff", "images/other.png");
    std::vector<paklib::tools::PakInput> files = {
        {"images/mixed.png", read_bytes(dir / "images/other.png")}, // after .gif in the order
        {"images/_mixed.png", read_bytes(dir / "images/box_.png")},
    };
    ASSERT_NO_FATAL_FAILURE(mount_pak(files));
    korvo::test::CurrentFolder here(dir.path());

    struct Case {
        const char* name;
        bool look_for_alpha;
        const char* image_file;
        const char* alpha_file;
    };
    const Case cases[] = {
        {"images/box", true, "images/box.png", "images/box_.png"},
        {"images/box", false, "images/box.png", ""},
        {"images/w", true, "images/w.webp", ""},
        {"IMAGES/Mixed", true, "IMAGES/Mixed.gif", "IMAGES/_Mixed.png"},
        {"images/none", true, "", ""},
    };
    for (const Case& c : cases) {
        const fw::LoadedImageFiles one = fw::load_image_files(c.name, c.look_for_alpha);
        const auto found = fw::find_image_files(c.name, c.look_for_alpha);
        EXPECT_EQ(one.image_file, c.image_file) << c.name;
        EXPECT_EQ(one.alpha_file, c.alpha_file) << c.name;
        EXPECT_EQ(found.first, one.image_file) << c.name;
        EXPECT_EQ(found.second, one.alpha_file) << c.name;
        const ImageLib::ImagePtr alone = fw::load_image_file(c.name, c.look_for_alpha);
        ASSERT_EQ(bool(one.image), bool(alone)) << c.name;
        if (alone) {
            ASSERT_EQ(one.image->pixel_count(), alone->pixel_count()) << c.name;
            EXPECT_TRUE(std::equal(alone->bits.get(), alone->bits.get() + alone->pixel_count(), one.image->bits.get()))
                << c.name;
        }
    }
    // The mixed name decodes its disk ".gif" (green) with the pak's alpha (blue 0x80).
    const ImageLib::ImagePtr mixed = fw::load_image_file("images/mixed", true);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->bits[0], 0x8000FF00u);
}

TEST_F(ProbeFixture, FilesComeThroughThePakLayer)
{
    solid("#102030", "images/packed.png");
    solid("#000020", "images/_packed.png");
    std::vector<paklib::tools::PakInput> files = {
        {"data/gui/packed.png", read_bytes(dir / "images/packed.png")},
        {"data/gui/_packed.png", read_bytes(dir / "images/_packed.png")},
    };
    ASSERT_NO_FATAL_FAILURE(mount_pak(files));
    korvo::test::CurrentFolder here(dir.path());
    ImageLib::ImagePtr image = fw::load_image_file("Data\\GUI\\packed", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits[0], 0x20102030u);
    const auto found = fw::find_image_files("data/gui/packed", true);
    EXPECT_EQ(found.first, "data/gui/packed.png");
    EXPECT_EQ(found.second, "data/gui/_packed.png");
}

} // namespace
