// view_text.h -- the view as text: six comma-separated numbers in STONE.CFG's order
//
// One form, three users: quelbor-render reads it after --view, STONE.LOG's lines write it for
// quelbor-render to read back, and the web page's address carries it. Written either way, every
// value reads back as the very same single-precision number, so a view passed on as text gives
// the same image.
#pragma once
#include <cstdint>
#include <string>

#include "params/view.h"

namespace params {

// One view value: a decimal number as the C library reads it, rounded to single precision once,
// as readConfig rounds STONE.CFG's values; or inf, -inf, nan, -nan, exactly as printf writes them
// into STONE.LOG and the page's address. False for anything else, blanks and other spellings of
// infinity included, and for a number that rounds beyond single precision's range (however
// large: one that overflows a double too is no different); value is then unchanged.
bool readViewValue(const std::string &text, float &value);

// What is wrong with a view's text, if anything: not six values, or a value readViewValue refuses.
enum class ViewTextFault : std::uint8_t { none, count, value };

// The six values of text into view; view is unchanged unless the fault is none.
ViewTextFault readViewText(const std::string &text, ViewRecord &view);

// Nine significant digits for each value (STONE.LOG): the form that reads back as the same value
// in every case.
std::string viewText(const ViewRecord &view);

// The fewest significant digits, at most nine, that read back as the same value bit for bit (so
// -0 and NaN's sign stay): the page's address.
std::string shortViewText(const ViewRecord &view);

} // namespace params
