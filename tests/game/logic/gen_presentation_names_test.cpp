/*
 * Runs three pairs of enum converters through one table: each word must become its index and the
 * index the word again. A text or number outside the table gives a fixed answer and a log line,
 * not an exception.
 */
#include "game/logic/data/presentation_data.h"

#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace pd = korvo::game::logic::presentation_data;

TEST(PresentationNames, WordsAndNumbersConvertBothWays)
{
    struct Case {
        const char* what;
        std::function<int(std::string_view)> from;
        std::function<std::string(int)> to;
        std::vector<std::string> words;
    };
    // A word's place in its list is its enum value, so take_by_box must be 2 and the order here
    // matters.
    const Case cases[] = {
        {"out mask", pd::torch_mode_from_str, pd::torch_mode_to_str, {"default", "by_torch"}},
        {"taking region", pd::taking_region_type_from_str, pd::taking_region_type_to_str,
         {"take_by_image", "take_by_image_box", "take_by_box"}},
        {"draw order", pd::draw_order_from_str, pd::draw_order_to_str, {"above_obj", "below_obj"}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(static_cast<int>(i), c.from(c.words[i])) << c.what << " " << c.words[i];
            EXPECT_EQ(c.words[i], c.to(static_cast<int>(i))) << c.what << " " << i;
        }
        const int size = static_cast<int>(c.words.size());
        // An unknown text yields the number of words, 3 for the taking region, one past the last
        // value. Case and a trailing space count: "Default" is not "default".
        for (const std::string& bad : {std::string(), std::string("Default"), c.words[0] + " "}) {
            korvo::test::LogCapture log;
            EXPECT_EQ(size, c.from(bad)) << c.what << " '" << bad << "'";
            EXPECT_NE(std::string::npos, log.text().find("EXPECT: Not exists enum string = " + bad))
                << c.what << "\n" << log.text();
        }
        for (int bad : {size, -1}) {
            korvo::test::LogCapture log;
            EXPECT_EQ("", c.to(bad)) << c.what << " " << bad;
            EXPECT_NE(std::string::npos, log.text().find("EXPECT: Not exists enum value = " + std::to_string(bad)))
                << c.what << "\n" << log.text();
        }
    }
}

} // namespace
