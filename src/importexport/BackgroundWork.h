#pragma once

#include <functional>

// Runs work on a worker thread while the interface thread keeps repainting (clicks and keys
// wait until it is over), and returns when it is done; the work's exception is thrown here.
// For long reads that touch no widget.
void runInBackground(const std::function<void()>& work);
