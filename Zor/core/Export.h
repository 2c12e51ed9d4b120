#pragma once

// The libraries are built with hidden visibility: only what carries ZOR_API leaves them.
// ZOR_LOCAL hides a class that is nested in an exported one.
#define ZOR_API __attribute__((visibility("default")))
#define ZOR_LOCAL __attribute__((visibility("hidden")))
