#pragma once
// The segments as a Slurm job array (one task a segment, each running
// `tesmar-farm task K`) and the join as a job that runs once every task has
// succeeded. sbatch gets its arguments as an argv; the two batch scripts it
// runs are written into the staging folder with every value quoted.
#include "farm_options.h"

#include <cstdint>
#include <vector>

// Prints the job ids and how to follow them; false with a message.
bool SubmitToSlurm(const FarmOptions& options, const std::vector<uint32_t>& todo, std::string* error);
