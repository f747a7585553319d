#pragma once

#include "BandLayout.h"

#include <optional>

// A band instance cut where a page ends: what stays on the page and what goes on to the next.
struct SplitBand {
    BandInstance head;
    BandInstance rest;
};

// Cuts a band instance `cut` millimetres below its top. Objects above the cut stay in the
// head; those below go to the rest, moved up by the height the head keeps. A text that
// crosses the cut keeps the lines that fit above it and hands the others on; any other
// object that crosses it (a picture, a frame, a text without room for one line) goes on
// whole, and the cut moves up to its top. nullopt when nothing would stay above the cut.
std::optional<SplitBand> splitBand(const BandInstance& band, double cut);
