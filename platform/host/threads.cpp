#include "platform/host/threads.h"

#include <atomic>

namespace host::threads {

static std::atomic<QosObserver> qos_observer{ nullptr };

int set_qos_class(pthread_attr_t *p_attributes, int p_qos_class) {
	const QosObserver observer = qos_observer.load();
	if (observer) {
		observer(p_attributes, p_qos_class);
	}
	return 0;
}

QosObserver set_qos_observer(QosObserver p_observer) {
	return qos_observer.exchange(p_observer);
}

} // namespace host::threads
