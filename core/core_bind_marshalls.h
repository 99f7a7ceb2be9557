#pragma once

// The script-facing Base64 converters (the "Marshalls" singleton).

#include "core/object/object.h"
#include "core/variant/variant.h"

namespace CoreBind {

// Converts values, raw bytes and text to and from Base64 text for scripts;
// values go through the engine's byte encoding of values.
class Marshalls : public Object {
	OVCLASS(Marshalls, Object);

	static Marshalls *singleton;

protected:
	static void _bind_methods();

public:
	static Marshalls *get_singleton();

	String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
	Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);

	String raw_to_base64(const Vector<uint8_t> &p_arr);
	Vector<uint8_t> base64_to_raw(const String &p_str);

	String utf8_to_base64(const String &p_str);
	String base64_to_utf8(const String &p_str);

	Marshalls();
	~Marshalls();
};

} // namespace CoreBind
