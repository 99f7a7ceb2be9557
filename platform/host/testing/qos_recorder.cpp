#include "platform/host/testing/qos_recorder.h"

#include "platform/host/threads.h"

#include <mutex>

namespace host::testing {

static std::mutex mutex;
static std::vector<int> classes;

static void _record(const pthread_attr_t *p_attributes, int p_qos_class) {
	std::lock_guard<std::mutex> lock(mutex);
	classes.push_back(p_qos_class);
}

std::vector<int> QosRecorder::get_classes() const {
	std::lock_guard<std::mutex> lock(mutex);
	return classes;
}

void QosRecorder::clear() {
	std::lock_guard<std::mutex> lock(mutex);
	classes.clear();
}

QosRecorder::QosRecorder() {
	clear();
	threads::set_qos_observer(_record);
}

QosRecorder::~QosRecorder() {
	threads::set_qos_observer(nullptr);
	clear();
}

} // namespace host::testing
