/*
 * Checks the mapping from SDL scancodes to Windows virtual key numbers. A table pins chosen keys
 * with Num Lock on and off, and loops then cover the letter and digit rows, values outside the
 * scancode range, and collisions over the whole range. The mapping is called as a plain function,
 * so no window or SDL start-up is needed. Zero stands for "no key" throughout.
 */
#include "platform/window/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using platform::os::virtual_key_from_scancode;
namespace vk = platform::os::vk;

struct KeyCase {
    SDL_Scancode scancode;
    // Matters just for the keypad digits and period: KP_1 without Num Lock gives 0x23, the number
    // of End, and KP_9 gives 0x21, that of Page Up.
    bool num_lock;
    int expected;
};

TEST(KeysTable, PhysicalKeysGiveTheirVirtualKeyNumbers)
{
    // Left and right Shift, Ctrl and Alt fold into one number per pair, while the two GUI keys
    // stay apart as 91 and 92. Both Enter keys give 13.
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, true, 0x41},        {SDL_SCANCODE_Z, true, 0x5A},
        {SDL_SCANCODE_0, true, 0x30},        {SDL_SCANCODE_9, true, 0x39},
        {SDL_SCANCODE_RETURN, true, 13},     {SDL_SCANCODE_KP_ENTER, true, 13},
        {SDL_SCANCODE_ESCAPE, true, 27},     {SDL_SCANCODE_BACKSPACE, true, 8},
        {SDL_SCANCODE_TAB, true, 9},         {SDL_SCANCODE_SPACE, true, 32},
        {SDL_SCANCODE_LSHIFT, true, 16},     {SDL_SCANCODE_RSHIFT, true, 16},
        {SDL_SCANCODE_LCTRL, true, 17},      {SDL_SCANCODE_RCTRL, true, 17},
        {SDL_SCANCODE_LALT, true, 18},       {SDL_SCANCODE_RALT, true, 18},
        {SDL_SCANCODE_LGUI, true, 91},       {SDL_SCANCODE_RGUI, true, 92},
        {SDL_SCANCODE_LEFT, true, 0x25},     {SDL_SCANCODE_UP, true, 0x26},
        {SDL_SCANCODE_RIGHT, true, 0x27},    {SDL_SCANCODE_DOWN, true, 0x28},
        {SDL_SCANCODE_PAGEUP, true, 0x21},   {SDL_SCANCODE_PAGEDOWN, true, 0x22},
        {SDL_SCANCODE_HOME, true, 0x24},     {SDL_SCANCODE_END, true, 0x23},
        {SDL_SCANCODE_INSERT, true, 0x2D},   {SDL_SCANCODE_DELETE, true, 0x2E},
        {SDL_SCANCODE_F1, true, 0x70},       {SDL_SCANCODE_F9, true, 0x78},
        {SDL_SCANCODE_F12, true, 0x7B},      {SDL_SCANCODE_F24, true, 0x87},
        {SDL_SCANCODE_PAUSE, true, 0x13},    {SDL_SCANCODE_CAPSLOCK, true, 0x14},
        {SDL_SCANCODE_PRINTSCREEN, true, 0x2C}, {SDL_SCANCODE_NUMLOCKCLEAR, true, 0x90},
        {SDL_SCANCODE_SCROLLLOCK, true, 0x91}, {SDL_SCANCODE_APPLICATION, true, 0x5D},
        {SDL_SCANCODE_SEMICOLON, true, 0xBA}, {SDL_SCANCODE_EQUALS, true, 0xBB},
        {SDL_SCANCODE_COMMA, true, 0xBC},    {SDL_SCANCODE_MINUS, true, 0xBD},
        {SDL_SCANCODE_PERIOD, true, 0xBE},   {SDL_SCANCODE_SLASH, true, 0xBF},
        {SDL_SCANCODE_GRAVE, true, 0xC0},    {SDL_SCANCODE_LEFTBRACKET, true, 0xDB},
        {SDL_SCANCODE_BACKSLASH, true, 0xDC}, {SDL_SCANCODE_RIGHTBRACKET, true, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, true, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, true, 0xE2},
        {SDL_SCANCODE_KP_MULTIPLY, true, 0x6A}, {SDL_SCANCODE_KP_PLUS, true, 0x6B},
        {SDL_SCANCODE_KP_MINUS, true, 0x6D}, {SDL_SCANCODE_KP_DIVIDE, true, 0x6F},
        // Keypad digits follow Num Lock; the operators do not.
        {SDL_SCANCODE_KP_0, true, 0x60},     {SDL_SCANCODE_KP_9, true, 0x69},
        {SDL_SCANCODE_KP_PERIOD, true, 0x6E},
        {SDL_SCANCODE_KP_0, false, 0x2D},    {SDL_SCANCODE_KP_1, false, 0x23},
        {SDL_SCANCODE_KP_2, false, 0x28},    {SDL_SCANCODE_KP_3, false, 0x22},
        {SDL_SCANCODE_KP_4, false, 0x25},    {SDL_SCANCODE_KP_5, false, 0x0C},
        {SDL_SCANCODE_KP_6, false, 0x27},    {SDL_SCANCODE_KP_7, false, 0x24},
        {SDL_SCANCODE_KP_8, false, 0x26},    {SDL_SCANCODE_KP_9, false, 0x21},
        {SDL_SCANCODE_KP_PERIOD, false, 0x2E}, {SDL_SCANCODE_KP_DIVIDE, false, 0x6F},
        {SDL_SCANCODE_A, false, 0x41},
        // Keys without a number.
        {SDL_SCANCODE_UNKNOWN, true, 0},     {SDL_SCANCODE_KP_LEFTPAREN, true, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(c.expected, virtual_key_from_scancode(c.scancode, c.num_lock))
            << SDL_GetScancodeName(c.scancode) << " with Num Lock " << (c.num_lock ? "on" : "off");
    }
}

TEST(KeysTable, EveryLetterAndDigitRowKeyIsItsCharacter)
{
    // SDL numbers the letters consecutively and virtual keys for letters equal their upper-case
    // ASCII codes, so one offset serves both sides: i = 25 pairs SDL_SCANCODE_Z with 'Z', 0x5A.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ('A' + i, virtual_key_from_scancode(SDL_SCANCODE_A + i)) << char('A' + i);
    // SDL lists the digit row 1..9 then 0.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ('1' + i, virtual_key_from_scancode(SDL_SCANCODE_1 + i)) << char('1' + i);
    // Zero needs its own check because its scancode follows 9, whereas its character comes before
    // '1'.
    EXPECT_EQ('0', virtual_key_from_scancode(SDL_SCANCODE_0));
}

TEST(KeysTable, NumbersOutsideTheScancodeRangeGiveNoKey)
{
    // SDL_NUM_SCANCODES is one past the last valid index, so it is the first value a table lookup
    // must turn away. The negative value guards the other end.
    for (int scancode : {-1, 0, int(SDL_NUM_SCANCODES), int(SDL_NUM_SCANCODES) + 100, 1 << 30})
        EXPECT_EQ(0, virtual_key_from_scancode(scancode)) << scancode;
}

TEST(KeysTable, NoTwoDifferentKeysShareANumberUnlessTheyAreOneKeyOnWindows)
{
    // Pairs that Windows itself reports with one number.
    const std::set<int> shared{vk::enter, vk::shift, vk::control, vk::alt, vk::apps, vk::volume_mute,
                               vk::oem_5, vk::separator};
    // Maps each virtual key number to the first scancode that gave it, so a clash can name both
    // keys.
    std::map<int, int> first_scancode;
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        // The one-argument call has to mean Num Lock on. With it off, KP_1 would give the same
        // 0x23 as End and be reported as a clash.
        const int key = virtual_key_from_scancode(sc);
        if (key == 0 || shared.count(key))
            continue;
        // emplace leaves an existing entry alone, so on a clash it->second is still the earlier
        // scancode.
        auto [it, inserted] = first_scancode.emplace(key, sc);
        EXPECT_TRUE(inserted) << "key " << key << " from both " << SDL_GetScancodeName(SDL_Scancode(it->second))
                              << " and " << SDL_GetScancodeName(SDL_Scancode(sc));
    }
}

} // namespace
