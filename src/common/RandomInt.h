#pragma once

// A uniformly chosen integer from 0 to n - 1, drawn from the system's secure generator
// (seeded by the operating system). n must be positive.
int GetRandomInt(int n);
