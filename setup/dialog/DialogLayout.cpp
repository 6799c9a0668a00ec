/*
 * Holds two fixed dialog layouts and picks one by setup language. Compared with English, the
 * Japanese layout is wider (215 against 200) and taller (127 against 116). Its second group's
 * fourth value grows from 20 to 31, and the groups below it move down by 10 or 11.
 */
#include "setup/dialog/DialogLayout.h"

namespace setup {
namespace {

constexpr DialogLayout kEnglish{200,
                                116,
                                {7, 7, 18, 20},
                                {35, 7, 158, 20},
                                {7, 34, 186, 16},
                                {7, 60, 186, 8},
                                {7, 72, 186, 14},
                                {46, 95, 50, 14},
                                {103, 95, 50, 14}};

constexpr DialogLayout kJapanese{215,
                                 127,
                                 {7, 7, 20, 21},
                                 {36, 7, 172, 31},
                                 {7, 44, 201, 16},
                                 {7, 71, 201, 8},
                                 {7, 83, 201, 14},
                                 {46, 106, 50, 14},
                                 {103, 106, 50, 14}};

} // namespace

// Every language other than Japanese gets the English layout.
const DialogLayout& LayoutFor(SetupLanguage language) {
    return language == SetupLanguage::Japanese ? kJapanese : kEnglish;
}

} // namespace setup
