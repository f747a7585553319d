/*
 * Zero or a negative n gives 0 without drawing from the generator.
 */
#include "RandomInt.h"

#include <QRandomGenerator>

int GetRandomInt(int n) {
    return n <= 0 ? 0 : static_cast<int>(QRandomGenerator::system()->bounded(n));
}
