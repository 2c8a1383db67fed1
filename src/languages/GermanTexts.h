#pragma once
// The built-in German text table (data only; see GermanTexts.cpp).
#include <span>

struct GermanText {
    int id;
    const char *text; // UTF-8
};

// All built-in texts in ascending id order.
std::span<const GermanText> GermanTextTable();
