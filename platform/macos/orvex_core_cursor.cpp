#include "platform/macos/orvex_core_cursor.h"

OrvexCoreCursor::OrvexCoreCursor(int32_t p_type) {
	kind = KIND_CORE;
	_type = p_type;
}

int OrvexCoreCursor::core_cursor_type() const {
	return _type;
}
