#pragma once
// The staging folder OUT.segments: one folder K-of-N a segment, its log
// K-of-N.log beside it.
#include "farm_options.h"

#include <string>
#include <vector>

std::string SegmentFolder(const FarmOptions& options, uint32_t segment, uint32_t segments);
std::string SegmentLog(const FarmOptions& options, uint32_t segment, uint32_t segments);

// The N of the K-of-N folders in the staging folder: 0 when there is none;
// false with a message when they are of more than one N.
bool StagedSegmentCount(const FarmOptions& options, uint32_t* segments, std::string* error);

// The final output is absent or, for a folder, empty: false with a message.
bool CheckOutputFree(const FarmOptions& options, std::string* error);

// The segments 1..N without a whole record, in order.
std::vector<uint32_t> IncompleteSegments(const FarmOptions& options, uint32_t segments);
