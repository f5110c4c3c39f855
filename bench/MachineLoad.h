#pragma once

/// The machine's one-minute load average (-1 when it cannot be read): printed beside every
/// figure, since the two cores are shared and other work slows the rasteriser and the physics.
double loadAverage();
