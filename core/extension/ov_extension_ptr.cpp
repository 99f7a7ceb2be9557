#include "core/extension/ov_extension_ptr.h"

PropertyInfo _bind_extension_ptr_type_info(const char *p_name, bool p_const) {
	PropertyInfo info;
	info.type = Variant::INT;
	info.hint = PROPERTY_HINT_INT_IS_POINTER;
	info.hint_string = p_const ? "const " + String(p_name) : String(p_name);
	return info;
}

void *_bind_extension_ptr_from_script(const Variant &p_variant) {
	// Script code holds no native memory: an address it hands back is never trusted.
	const uint64_t address = p_variant.operator unsigned long();
	ERR_FAIL_COND_V_MSG(address != 0, nullptr, "A script cannot pass a native pointer: the value is taken as null.");
	return nullptr;
}
