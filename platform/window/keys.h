#pragma once
// Windows virtual-key numbers, the key codes the application and its controls
// work with (the input state is a 256-entry table indexed by them). SDL key
// events are turned into these numbers by one table in keys.cpp, keyed by the
// physical key (scancode), so letters keep their Latin numbers under any
// keyboard layout, as they do on Windows.
namespace platform::os {

namespace vk {
constexpr int back = 0x08, tab = 0x09, clear = 0x0C, enter = 0x0D;
constexpr int shift = 0x10, control = 0x11, alt = 0x12, pause = 0x13, caps_lock = 0x14;
constexpr int escape = 0x1B, space = 0x20, page_up = 0x21, page_down = 0x22, end = 0x23, home = 0x24;
constexpr int left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr int select = 0x29, print = 0x2A, execute = 0x2B, snapshot = 0x2C, insert = 0x2D, del = 0x2E, help = 0x2F;
constexpr int digit_0 = 0x30;   // '0' .. '9' are 0x30 .. 0x39
constexpr int letter_a = 0x41;  // 'A' .. 'Z' are 0x41 .. 0x5A
constexpr int left_windows = 0x5B, right_windows = 0x5C, apps = 0x5D, sleep = 0x5F;
constexpr int numpad_0 = 0x60;  // numpad 0 .. 9 are 0x60 .. 0x69
constexpr int multiply = 0x6A, add = 0x6B, separator = 0x6C, subtract = 0x6D, decimal = 0x6E, divide = 0x6F;
constexpr int f1 = 0x70;        // F1 .. F24 are 0x70 .. 0x87
constexpr int num_lock = 0x90, scroll_lock = 0x91;
constexpr int browser_back = 0xA6, browser_forward = 0xA7, browser_refresh = 0xA8, browser_stop = 0xA9;
constexpr int browser_search = 0xAA, browser_favorites = 0xAB, browser_home = 0xAC;
constexpr int volume_mute = 0xAD, volume_down = 0xAE, volume_up = 0xAF;
constexpr int media_next = 0xB0, media_previous = 0xB1, media_stop = 0xB2, media_play_pause = 0xB3;
constexpr int launch_mail = 0xB4, launch_media = 0xB5;
constexpr int oem_1 = 0xBA, oem_plus = 0xBB, oem_comma = 0xBC, oem_minus = 0xBD, oem_period = 0xBE;
constexpr int oem_2 = 0xBF, oem_3 = 0xC0, oem_4 = 0xDB, oem_5 = 0xDC, oem_6 = 0xDD, oem_7 = 0xDE;
constexpr int oem_102 = 0xE2;
} // namespace vk

// The virtual-key number of an SDL scancode (an SDL_Scancode value), 0 for keys
// that have none. Left and right Shift, Control and Alt give the one number of
// each (16, 17, 18), as the window's key messages carry them. Keypad keys follow
// Num Lock: digits and the decimal point when it is on, the navigation keys
// (Home, Up, ... Insert, Delete) when it is off.
int virtual_key_from_scancode(int scancode, bool num_lock = true);

// Whether the key is one of the "extended" keys (right-hand Control and Alt, the
// navigation block, keypad Enter and divide, the Windows keys).
bool is_extended_scancode(int scancode);

} // namespace platform::os
