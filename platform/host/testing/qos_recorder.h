#pragma once

// Test side of the thread stand-in: while alive, records every
// quality-of-service class that is set on thread attributes.

#include <vector>

namespace host::testing {

class QosRecorder {
public:
	// The classes set so far, in order.
	std::vector<int> get_classes() const;
	void clear();

	QosRecorder();
	~QosRecorder();
};

} // namespace host::testing
