#pragma once

// How an error message quotes the values it failed on.

#include "Jinja/Runtime/Value.h"

#include <string>

namespace Jinja {

// The value's text form, cut after a few hundred bytes with "…": a failure on
// a value of many megabytes must not build a message as large.
std::string quotedInError(const Value& value);

} // namespace Jinja
