#pragma once
// The keyboard shortcut of a Tools menu entry ("Ctrl+Shift+T", "Alt+F5"), as accelerator flags and a
// virtual key.
#include "foundation/CWideString.h"

#include <QKeySequence>
#include <cstdint>

inline constexpr uint8_t kAcceleratorVirtKey = 1;
inline constexpr uint8_t kAcceleratorShift = 4;
inline constexpr uint8_t kAcceleratorControl = 8;
inline constexpr uint8_t kAcceleratorAlt = 16;
inline constexpr uint16_t kVirtualKeyF1 = 0x70;

// One to two modifiers (Shift, Ctrl, Alt, any case) then a key: a letter A-Z or F1-F24. flags gets
// kAcceleratorVirtKey with the modifiers, key the letter's code or kVirtualKeyF1 + n - 1. Any other
// text fails and leaves both unchanged.
bool ParseShortcut(const CWideString& text, uint8_t* flags, uint16_t* key);

// The Qt key sequence of parsed flags and key.
QKeySequence ShortcutKeySequence(uint8_t flags, uint16_t key);
