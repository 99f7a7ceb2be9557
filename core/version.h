#pragma once

// The release this build is: its numbers, status and build name. The source
// revision and the time stamp are left empty: the build does not record them.

#define ORVEX_VERSION_MAJOR 4
#define ORVEX_VERSION_MINOR 6
#define ORVEX_VERSION_PATCH 3
#define ORVEX_VERSION_STATUS "stable"
#define ORVEX_VERSION_BUILD "custom_build"
#define ORVEX_VERSION_HASH ""
#define ORVEX_VERSION_TIMESTAMP 0
