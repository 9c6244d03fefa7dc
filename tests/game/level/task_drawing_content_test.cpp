// What a task element's drawing content makes: the kind that fits the element, and the
// picture fitted to its size, made again only when the picture changes.
#include "game/level/tasks/task_drawing_content.h"

#include "base/log_capture.h"
#include "game/logic/tasks/task_element_managers.h"
#include "imaging/images/memory_image.h"
#include "task_items_media.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
namespace logic = korvo::game::logic;

using korvo::test::plain_square;

// A content whose picture the test sets.
struct SetPicture : level::TaskElementDrawingContent {
    SetPicture(std::weak_ptr<logic::TaskElementManagerBase> m, level::TaskElementDrawParams p)
        : TaskElementDrawingContent(nullptr, std::move(m), std::move(p))
    {
    }
    // Hands out the same pointer until the test assigns another picture, so a second fitting of an
    // unchanged picture would show up as a new object.
    std::shared_ptr<fw::Image> image() override { return picture; }
    std::shared_ptr<fw::Image> picture;
};

// The caller has to keep the result: contents take the manager as a weak pointer, and a temporary
// would be gone by their first use.
std::shared_ptr<logic::TaskElementManagerBase> manager_of(std::shared_ptr<logic::TaskElementBase> element)
{
    return logic::create_task_element_manager(std::move(element));
}

// The fill is opaque, so a nonzero top byte in a pixel shows where the block landed on a canvas
// that is clear elsewhere.
std::shared_ptr<fw::MemoryImage> block(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(0xFFFF0000u);
    image->BitsChanged();
    return image;
}

TEST(TaskDrawingContent, TheElementsKindChoosesTheContent)
{
    struct Case {
        const char* what;
        std::shared_ptr<logic::TaskElementBase> element;
        const char* kind;
    };
    const Case cases[] = {
        {"by title", std::make_shared<logic::TaskElementObjByTitle>(), "title"},
        {"by image", std::make_shared<logic::TaskElementObjByImage>(), "image"},
        {"by keys", std::make_shared<logic::TaskElementObjsByKeys>(), "keys"},
        {"compound", std::make_shared<logic::TaskElementCompoundComplete>(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = manager_of(c.element);
        ASSERT_TRUE(manager);
        auto content = level::create_task_element_drawing_content(nullptr, manager, {});
        // The last two branches keep a content of some other class apart from no content at all,
        // so the compound case passes only when null comes back.
        const std::string kind = dynamic_cast<level::TaskElementObjByTitleDrawingContent*>(content.get())     ? "title"
                                 : dynamic_cast<level::TaskElementObjByImageDrawingContent*>(content.get())   ? "image"
                                 : dynamic_cast<level::TaskElementObjsByKeysDrawingContent*>(content.get())   ? "keys"
                                 : content                                                                  ? "other"
                                                                                                            : "";
        EXPECT_EQ(kind, c.kind);
    }
    // The shared pointer is a temporary that dies with this statement, so gone has expired before
    // it is used.
    std::weak_ptr<logic::TaskElementManagerBase> gone = manager_of(std::make_shared<logic::TaskElementObjByTitle>());
    korvo::test::LogCapture log;
    EXPECT_FALSE(level::create_task_element_drawing_content(nullptr, gone, {}));
    EXPECT_NE(log.text().find("EXPECT: !manager.expired()"), std::string::npos) << log.text();
}

// One content is shown three pictures in turn, so each case also proves that a new picture
// replaces the fitting kept from the one before.
TEST(TaskDrawingContent, APictureIsFittedToItsSizeOnceAndSqueezedWhenTooLarge)
{
    auto manager = manager_of(std::make_shared<logic::TaskElementObjByImage>());
    level::TaskElementDrawParams params;
    params.size_fit = {30, 20};
    SetPicture content(manager, params);
    EXPECT_FALSE(content.fitted_image()) << "nothing to fit";

    struct Case {
        const char* what;
        std::shared_ptr<fw::Image> picture;
        bool itself;
        bool logged;
        // Where the picture's red lands on the canvas: its first and last red column.
        int first_x, last_x;
    };
    const auto exact = block(30, 20);
    // The 10 wide picture leaves (30 - 10) / 2 = 10 columns clear on each side and so covers 10 to
    // 19. The 60 wide one is brought down to 30 and covers 0 to 29, and this case alone is
    // expected to mention size_fit in the log.
    const Case cases[] = {
        {"exactly the size: the picture itself", exact, true, false, 0, 29},
        {"smaller: centred", block(10, 20), false, false, 10, 19},
        {"wider: squeezed to the width", block(60, 10), false, true, 0, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a message about one picture is not found again in
        // the next.
        korvo::test::LogCapture log;
        content.picture = c.picture;
        const std::shared_ptr<fw::Image> fitted = content.fitted_image();
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->GetWidth(), 30);
        EXPECT_EQ(fitted->GetHeight(), 20);
        EXPECT_EQ(fitted == c.picture, c.itself);
        EXPECT_EQ(log.text().find("size_fit") != std::string::npos, c.logged) << log.text();
        EXPECT_EQ(fitted, content.fitted_image()) << "not fitted again";
        auto* bits = dynamic_cast<fw::MemoryImage*>(fitted.get());
        ASSERT_TRUE(bits);
        // The middle row is scanned because a picture lower than the canvas leaves rows above and
        // below it clear.
        const int y = fitted->GetHeight() / 2;
        // Both stay -1 if the row holds no visible pixel, which fails every case.
        int first = -1, last = -1;
        for (int x = 0; x < fitted->GetWidth(); ++x)
            if ((bits->GetBits()[y * fitted->GetWidth() + x] >> 24) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.first_x);
        EXPECT_EQ(last, c.last_x);
    }
    // With the manager gone the content keeps what it fitted last.
    const std::shared_ptr<fw::Image> last = content.fitted_image();
    // This was the last owner, so the content's weak pointer expires. The 5 by 5 picture would
    // need a canvas of its own; getting the old pointer back shows that it was not fitted.
    manager.reset();
    content.picture = block(5, 5);
    EXPECT_EQ(content.fitted_image(), last);
}

} // namespace
