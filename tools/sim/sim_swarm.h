// A light swarm of simulated controllers in one process: each holds its own
// address and answers Who-Is with I-Am, and nothing else, so that a search
// can meet hundreds of controllers without hundreds of processes.
#pragma once

#include <cstdint>

#include "sim_options.h"

namespace tw::sim {

// Plays the swarm on `port` until told to stop (SIGINT, SIGTERM). The exit
// status: 1 when a controller cannot hold its address.
int RunSwarm(const SwarmOptions& options, uint16_t port);

}  // namespace tw::sim
