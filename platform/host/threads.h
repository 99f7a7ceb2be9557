#pragma once

// Stand-in for the system's thread extensions: quality-of-service classes,
// which this system does not have, are passed to an observer that the test
// side installs, and otherwise have no effect.

#include <pthread.h>

namespace host::threads {

// Sets the quality-of-service class (relative priority 0) of threads created
// with the attributes. Returns 0, as the system call does on success.
int set_qos_class(pthread_attr_t *p_attributes, int p_qos_class);

typedef void (*QosObserver)(const pthread_attr_t *p_attributes, int p_qos_class);
// Installs the observer (null: none); returns the previous one.
QosObserver set_qos_observer(QosObserver p_observer);

} // namespace host::threads
