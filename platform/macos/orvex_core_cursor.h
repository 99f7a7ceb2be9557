#pragma once

// A system cursor that has no public constructor, made from the system's
// private core-cursor type number.

#include "platform/host/cursor.h"

class OrvexCoreCursor : public host::Cursor {
	int32_t _type = 0;

public:
	// The core-cursor type of the four-way move cursor.
	static constexpr int32_t MOVE_CURSOR_TYPE = 39;

	explicit OrvexCoreCursor(int32_t p_type);
	int core_cursor_type() const override;
};
