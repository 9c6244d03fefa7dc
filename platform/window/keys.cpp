/*
 * Turns SDL scancodes into virtual-key numbers and tells which scancodes count as extended. A
 * constant list of pairs is spread once into an array indexed by scancode, so each later
 * translation is a bounds check and one read. With Num Lock off, a small switch for the keypad is
 * asked before that array, and its answer wins when it isn't 0. Zero stands for "no number" at
 * each stage, which works because no row of the list maps to 0. Apart from the array built on
 * first use nothing here keeps state, so calls need no order.
 */
#include "platform/window/keys.h"

#include <SDL.h>

#include <array>

namespace platform::os {
namespace {

// One row of the table below. Several scancodes may share a key number, as both Shift keys do, but
// a scancode should stand in one row, since the row nearest the end would overwrite the others in
// make_lookup().
struct KeyPair {
    SDL_Scancode scancode;
    int key;
};

// The one table from physical keys to virtual-key numbers. Keypad keys whose
// meaning depends on Num Lock are listed here with their Num Lock on number;
// keypad_navigation() gives the other one.
constexpr KeyPair k_keys[] = {
    {SDL_SCANCODE_BACKSPACE, vk::back}, {SDL_SCANCODE_TAB, vk::tab}, {SDL_SCANCODE_CLEAR, vk::clear},
    {SDL_SCANCODE_RETURN, vk::enter}, {SDL_SCANCODE_RETURN2, vk::enter}, {SDL_SCANCODE_KP_ENTER, vk::enter},
    {SDL_SCANCODE_LSHIFT, vk::shift}, {SDL_SCANCODE_RSHIFT, vk::shift},
    {SDL_SCANCODE_LCTRL, vk::control}, {SDL_SCANCODE_RCTRL, vk::control},
    {SDL_SCANCODE_LALT, vk::alt}, {SDL_SCANCODE_RALT, vk::alt},
    {SDL_SCANCODE_PAUSE, vk::pause}, {SDL_SCANCODE_CAPSLOCK, vk::caps_lock},
    {SDL_SCANCODE_ESCAPE, vk::escape}, {SDL_SCANCODE_SPACE, vk::space},
    {SDL_SCANCODE_PAGEUP, vk::page_up}, {SDL_SCANCODE_PAGEDOWN, vk::page_down},
    {SDL_SCANCODE_END, vk::end}, {SDL_SCANCODE_HOME, vk::home},
    {SDL_SCANCODE_LEFT, vk::left}, {SDL_SCANCODE_UP, vk::up}, {SDL_SCANCODE_RIGHT, vk::right},
    {SDL_SCANCODE_DOWN, vk::down}, {SDL_SCANCODE_SELECT, vk::select}, {SDL_SCANCODE_EXECUTE, vk::execute},
    {SDL_SCANCODE_PRINTSCREEN, vk::snapshot}, {SDL_SCANCODE_INSERT, vk::insert},
    {SDL_SCANCODE_DELETE, vk::del}, {SDL_SCANCODE_HELP, vk::help},
    {SDL_SCANCODE_0, 0x30}, {SDL_SCANCODE_1, 0x31}, {SDL_SCANCODE_2, 0x32}, {SDL_SCANCODE_3, 0x33},
    {SDL_SCANCODE_4, 0x34}, {SDL_SCANCODE_5, 0x35}, {SDL_SCANCODE_6, 0x36}, {SDL_SCANCODE_7, 0x37},
    {SDL_SCANCODE_8, 0x38}, {SDL_SCANCODE_9, 0x39},
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_LGUI, vk::left_windows}, {SDL_SCANCODE_RGUI, vk::right_windows},
    {SDL_SCANCODE_APPLICATION, vk::apps}, {SDL_SCANCODE_MENU, vk::apps}, {SDL_SCANCODE_SLEEP, vk::sleep},
    {SDL_SCANCODE_KP_0, vk::numpad_0 + 0}, {SDL_SCANCODE_KP_1, vk::numpad_0 + 1},
    {SDL_SCANCODE_KP_2, vk::numpad_0 + 2}, {SDL_SCANCODE_KP_3, vk::numpad_0 + 3},
    {SDL_SCANCODE_KP_4, vk::numpad_0 + 4}, {SDL_SCANCODE_KP_5, vk::numpad_0 + 5},
    {SDL_SCANCODE_KP_6, vk::numpad_0 + 6}, {SDL_SCANCODE_KP_7, vk::numpad_0 + 7},
    {SDL_SCANCODE_KP_8, vk::numpad_0 + 8}, {SDL_SCANCODE_KP_9, vk::numpad_0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, vk::multiply}, {SDL_SCANCODE_KP_PLUS, vk::add},
    {SDL_SCANCODE_SEPARATOR, vk::separator}, {SDL_SCANCODE_KP_MINUS, vk::subtract},
    {SDL_SCANCODE_KP_PERIOD, vk::decimal}, {SDL_SCANCODE_KP_COMMA, vk::separator},
    {SDL_SCANCODE_KP_DIVIDE, vk::divide},
    {SDL_SCANCODE_F1, vk::f1 + 0}, {SDL_SCANCODE_F2, vk::f1 + 1}, {SDL_SCANCODE_F3, vk::f1 + 2},
    {SDL_SCANCODE_F4, vk::f1 + 3}, {SDL_SCANCODE_F5, vk::f1 + 4}, {SDL_SCANCODE_F6, vk::f1 + 5},
    {SDL_SCANCODE_F7, vk::f1 + 6}, {SDL_SCANCODE_F8, vk::f1 + 7}, {SDL_SCANCODE_F9, vk::f1 + 8},
    {SDL_SCANCODE_F10, vk::f1 + 9}, {SDL_SCANCODE_F11, vk::f1 + 10}, {SDL_SCANCODE_F12, vk::f1 + 11},
    {SDL_SCANCODE_F13, vk::f1 + 12}, {SDL_SCANCODE_F14, vk::f1 + 13}, {SDL_SCANCODE_F15, vk::f1 + 14},
    {SDL_SCANCODE_F16, vk::f1 + 15}, {SDL_SCANCODE_F17, vk::f1 + 16}, {SDL_SCANCODE_F18, vk::f1 + 17},
    {SDL_SCANCODE_F19, vk::f1 + 18}, {SDL_SCANCODE_F20, vk::f1 + 19}, {SDL_SCANCODE_F21, vk::f1 + 20},
    {SDL_SCANCODE_F22, vk::f1 + 21}, {SDL_SCANCODE_F23, vk::f1 + 22}, {SDL_SCANCODE_F24, vk::f1 + 23},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::num_lock}, {SDL_SCANCODE_SCROLLLOCK, vk::scroll_lock},
    {SDL_SCANCODE_AC_BACK, vk::browser_back}, {SDL_SCANCODE_AC_FORWARD, vk::browser_forward},
    {SDL_SCANCODE_AC_REFRESH, vk::browser_refresh}, {SDL_SCANCODE_AC_STOP, vk::browser_stop},
    {SDL_SCANCODE_AC_SEARCH, vk::browser_search}, {SDL_SCANCODE_AC_BOOKMARKS, vk::browser_favorites},
    {SDL_SCANCODE_AC_HOME, vk::browser_home},
    {SDL_SCANCODE_MUTE, vk::volume_mute}, {SDL_SCANCODE_AUDIOMUTE, vk::volume_mute},
    {SDL_SCANCODE_VOLUMEDOWN, vk::volume_down}, {SDL_SCANCODE_VOLUMEUP, vk::volume_up},
    {SDL_SCANCODE_AUDIONEXT, vk::media_next}, {SDL_SCANCODE_AUDIOPREV, vk::media_previous},
    {SDL_SCANCODE_AUDIOSTOP, vk::media_stop}, {SDL_SCANCODE_AUDIOPLAY, vk::media_play_pause},
    {SDL_SCANCODE_MAIL, vk::launch_mail}, {SDL_SCANCODE_MEDIASELECT, vk::launch_media},
    {SDL_SCANCODE_SEMICOLON, vk::oem_1}, {SDL_SCANCODE_EQUALS, vk::oem_plus},
    {SDL_SCANCODE_COMMA, vk::oem_comma}, {SDL_SCANCODE_MINUS, vk::oem_minus},
    {SDL_SCANCODE_PERIOD, vk::oem_period}, {SDL_SCANCODE_SLASH, vk::oem_2},
    {SDL_SCANCODE_GRAVE, vk::oem_3}, {SDL_SCANCODE_LEFTBRACKET, vk::oem_4},
    {SDL_SCANCODE_BACKSLASH, vk::oem_5}, {SDL_SCANCODE_NONUSHASH, vk::oem_5},
    {SDL_SCANCODE_RIGHTBRACKET, vk::oem_6}, {SDL_SCANCODE_APOSTROPHE, vk::oem_7},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::oem_102},
};

// Spreads the pairs into one byte per scancode, so a lookup needn't search the list. A byte is
// enough because the largest number in use is vk::oem_102, 0xE2 or 226; a number above 255 would
// lose its high bits in the cast.
std::array<unsigned char, SDL_NUM_SCANCODES> make_lookup()
{
    // The empty braces zero each slot, and a scancode without a row keeps that 0 as its answer.
    // Without them the unlisted slots would hold indeterminate values.
    std::array<unsigned char, SDL_NUM_SCANCODES> lookup{};
    for (const KeyPair& pair : k_keys)
        lookup[pair.scancode] = static_cast<unsigned char>(pair.key);
    return lookup;
}

const std::array<unsigned char, SDL_NUM_SCANCODES>& lookup()
{
    // Built on the first call and kept for the life of the process; C++ runs the initialiser of a
    // local static once even when several threads arrive together.
    static const std::array<unsigned char, SDL_NUM_SCANCODES> table = make_lookup();
    return table;
}

// The keypad without Num Lock: the navigation block's numbers.
int keypad_navigation(int scancode)
{
    // Each case is a key whose meaning Num Lock changes. Keypad Enter and the arithmetic keys
    // aren't among them, so they reach the 0 below and get their number from the table.
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return vk::insert;
    case SDL_SCANCODE_KP_1: return vk::end;
    case SDL_SCANCODE_KP_2: return vk::down;
    case SDL_SCANCODE_KP_3: return vk::page_down;
    case SDL_SCANCODE_KP_4: return vk::left;
    // The middle key has no arrow or paging twin and gives the Clear number, 12, as
    // SDL_SCANCODE_CLEAR does.
    case SDL_SCANCODE_KP_5: return vk::clear;
    case SDL_SCANCODE_KP_6: return vk::right;
    case SDL_SCANCODE_KP_7: return vk::home;
    case SDL_SCANCODE_KP_8: return vk::up;
    case SDL_SCANCODE_KP_9: return vk::page_up;
    case SDL_SCANCODE_KP_PERIOD: return vk::del;
    default: return 0;
    }
}

} // namespace

// The keypad switch goes first because the table holds the digit numbers: SDL_SCANCODE_KP_7 gives
// vk::home, 36, with num_lock false and 0x60 + 7, 103, with it true.
int virtual_key_from_scancode(int scancode, bool num_lock)
{
    // Scancode 0 is SDL_SCANCODE_UNKNOWN. The range test also keeps the array index below in
    // bounds, as the parameter is a plain int and may hold any value.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    if (!num_lock) {
        if (const int key = keypad_navigation(scancode))
            return key;
    }
    return lookup()[static_cast<size_t>(scancode)];
}

// Left and right Control, or Enter and keypad Enter, share a virtual-key number, and this flag
// tells them apart. It goes by the scancode alone: SDL_SCANCODE_HOME is extended while
// SDL_SCANCODE_KP_7 isn't, even when Num Lock is off and both give vk::home.
bool is_extended_scancode(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_RALT: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE: case SDL_SCANCODE_HOME: case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_PRINTSCREEN:
        return true;
    // Right Shift ends up here together with left Shift, so the flag doesn't separate those two.
    default:
        return false;
    }
}

} // namespace platform::os
