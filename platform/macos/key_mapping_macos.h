#pragma once

// The key tables of the macOS platform layer: macOS virtual key codes to and
// from engine keys, translation through the current keyboard layout, key
// locations of the doubled modifier keys, menu key equivalents and modifier
// flags. The tables are filled once by `build_tables`.

#include "core/os/keyboard.h"
#include "core/string/ustring.h"

#include <cstdint>

namespace KeyboardMapMacOS {

void build_tables();
Key physical_key_for_code(uint32_t p_code);
// 127 for a key without a code.
uint32_t code_for_physical_key(Key p_key);
Key key_for_code_in_layout(uint32_t p_code, uint32_t p_flags, bool p_label);
KeyLocation location_for_code(uint32_t p_code);
String key_equivalent_for_key(Key p_key);
uint32_t modifier_flags_for_mask(Key p_mask);

} // namespace KeyboardMapMacOS
