#pragma once

#include "core/Error.h"

namespace quarvel::transfer {

// Sets libcurl up for the whole program, once, on first use: its global
// state, and SIGPIPE ignored (with CURLOPT_NOSIGNAL libcurl leaves the
// signal alone, and a peer that hangs up must give an error, not end the
// program). Never undone, since handles may live until the program ends.
// Ok, or why libcurl cannot be used; every later call gives the same answer.
const core::Status& curlLibrary();

} // namespace quarvel::transfer
