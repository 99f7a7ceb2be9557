#include "scene/resources/environment.h"

#include "servers/rendering/rendering_server.h"

RID Environment::get_rid() const {
	return environment;
}

bool Environment::_set(const StringName &p_name, const Variant &p_value) {
	return false;
}

void Environment::_validate_property(PropertyInfo &p_property) const {
}

void Environment::_bind_methods() {
}

Environment::Environment() {
}

Environment::~Environment() {
}
