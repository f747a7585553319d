#pragma once

#include "widgets/Guard.h"

// Runs work, then finish, also when work fails: the failure of work is the one reported,
// a failure of finish after it is handed to the application-wide handler.
template <typename Work, typename Finish> void runThenFinish(Work&& work, Finish&& finish) {
    try {
        work();
    } catch (...) {
        Guard::run(finish);
        throw;
    }
    finish();
}
