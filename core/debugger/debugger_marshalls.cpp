#include "core/debugger/debugger_marshalls.h"

#include "core/io/marshalls.h"


Array DebugStackDump::serialize() {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

Array DebugStackVariable::serialize(int p_max_size) {
	Array arr;
	arr.push_back(name);
	arr.push_back(kind);

	Variant var = value;
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}

	arr.push_back(value.get_type());
	if (len > p_max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	return arr;
}

void DebugErrorReport::set_time(uint64_t p_msec) {
	hours = (int)(p_msec / 3600000);
	minutes = (int)((p_msec / 60000) % 60);
	seconds = (int)((p_msec / 1000) % 60);
	msec = (int)(p_msec % 1000);
}

Array DebugErrorReport::serialize() {
	Array arr;
	arr.push_back(hours);
	arr.push_back(minutes);
	arr.push_back(seconds);
	arr.push_back(msec);
	arr.push_back(source_file);
	arr.push_back(source_function);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(description);
	arr.push_back(warning);
	arr.push_back(call_stack.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : call_stack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}

