/*
 * Keeps the fixed traits of the three line pairs in one table and hands a pair's row out by index;
 * bracket() wraps the pair's caption in square brackets.
 */
#include "plugin-repeater/PairTraits.h"

#include <array>

#include "plugin-repeater/LineMonitor.h"

namespace {

// Rows are in index order, so row i has index i; the two numbers after the design flag are the
// command and connect intervals in ms.
const std::array<PairTraits, 3> kPairs{{
    {0, 1, "Linhas 1 e 2", "LINHAS_1e2", false, 5, 100, &LineMonitorGlobals::WatchDogCountA,
     &LineMonitorGlobals::DeviceLines12},
    {1, 3, "Linhas 3 e 4", "LINHAS_3e4", true, 100, 1000, &LineMonitorGlobals::WatchDogCountB,
     &LineMonitorGlobals::DeviceLines34},
    {2, 5, "Linhas 5 e 6", "LINHAS_5e6", true, 100, 1000, &LineMonitorGlobals::WatchDogCountC,
     &LineMonitorGlobals::DeviceLines56},
}};

}  // namespace

QString PairTraits::bracket() const { return u'[' + QString::fromLatin1(caption) + u']'; }

// at() throws std::out_of_range for any index outside 0-2 instead of reading past the table.
const PairTraits& pairTraits(int index) { return kPairs.at(size_t(index)); }
