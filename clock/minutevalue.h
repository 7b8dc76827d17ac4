#pragma once

#include "int16.h"

#include <QString>

// The whole minutes a minute box stands for: the number the text begins with
// (optional sign, decimal point), rounded half to even. Blanks before it are
// skipped, and full-width digits, signs and point typed through a Japanese
// input method count as their ASCII forms. Empty text, or text that does not
// begin with a number, is 0. Empty when the value does not fit 16 bits.
Checked16 minuteValue(const QString &text);
