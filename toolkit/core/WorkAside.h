#pragma once

#include <functional>

#include "toolkit/core/ResultCodes.h"

// Runs `work` on a thread of its own while the calling thread lets the application answer the
// display (tCProgress::KeepAnswering) until the work ends, and answers the work's result. Where no
// thread can start, the calling thread does the work itself. The work must touch nothing the
// interface thread changes meanwhile (the widgets, the windows).
tResult RunAside(const std::function<tResult()>& work);
