#pragma once
// Message boxes of the code below the user interface, through the installed IMessageSink.

#include "foundation/IMessageSink.h"

#include <cstdint>

// A box of the given style with the default caption. Returns the pressed button.
int ShowMessageBox(const CWideString& text, uint32_t style);
// Stop icon and OK; the text "Error" when null. Returns the pressed button.
int ShowErrorBox(const char16_t* text, void* owner = nullptr, const char16_t* caption = nullptr);
// ShowErrorBox of "text\nError Code: XXXXXXXX\n" and the code's error text.
int ShowErrorCodeMessageBox(const char16_t* text, uint32_t code, void* owner = nullptr,
                            const char16_t* caption = nullptr);
// Information icon and OK with the default caption; the text "Warning" when null.
int ShowInfoMessageBox(const char16_t* text, void* owner = nullptr);
// Question icon, Yes and No; the text "???" when null. Extra style bits below 257 are added (default
// button, for one); others are ignored. Returns kMessageBoxIdYes or kMessageBoxIdNo.
int ShowQuestionBox(const char16_t* text, void* owner = nullptr, uint32_t extraStyle = 0,
                    const char16_t* caption = nullptr);
