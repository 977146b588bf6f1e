#pragma once
// The register's external-RAM layouts: variant 1..5 fills the context's memory map.
#include <cstdint>

struct TDriverContext;
struct TMemoryMap;

// The addresses of a layout variant; false for a number outside 1..5.
bool MemoryMapVariant(int variant, TMemoryMap& map);

// Fills the context's map with the variant's addresses; any other number leaves it as it is.
void SelectMemoryMap(TDriverContext& ctx, int variant);

// Fixed external-RAM addresses of the purchase buffer (firmware 0x1001 only).
constexpr std::uint16_t PurchaseCountAddr = 0x4A9F;
constexpr std::uint16_t PurchaseRecordsAddr = 0x4282;
