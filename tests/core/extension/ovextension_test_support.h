#pragma once

// Shared pieces of the extension tests: a loader that opens no file and runs
// an entry function of the test, and the checks of single reports.

#include "core/extension/ovextension.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace ovx_test {

// Opens nothing: answers the error it is given, and its initialize runs the
// entry function it holds, as a library's entry point would run.
class FakeLoader : public OVExtensionLoader {
	OVCLASS(FakeLoader, OVExtensionLoader);

public:
	Error open_error = OK;
	// Null, or an entry function answering false: initialize fails.
	OVExtensionInitializationFunction entry = nullptr;
	bool open = false;
	int close_count = 0;

	Error open_library(const String &p_path) override {
		if (open_error != OK) {
			return open_error;
		}
		open = true;
		return OK;
	}
	Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) override {
		if (entry == nullptr || !entry(p_get_proc_address, p_extension.ptr(), r_initialization)) {
			return ERR_CANT_RESOLVE;
		}
		return OK;
	}
	void close_library() override {
		open = false;
		close_count++;
	}
	bool is_library_open() const override { return open; }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }
};

// Registers the classes the extension tests create, once.
inline void register_extension_test_classes() {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<OVExtension>();
	ClassDB::register_abstract_class<OVExtensionLoader>();
	ClassDB::register_class<FakeLoader>();
}

// Exactly one report was made, by p_function, with this condition and message.
inline void expect_single_report(const ErrorCapture &p_capture, const std::string &p_function, const std::string &p_error, const std::string &p_message = "") {
	ASSERT_EQ(p_capture.errors.size(), 1u) << p_function << ": " << p_error;
	const CapturedError &e = p_capture.errors[0];
	EXPECT_EQ(e.function, p_function);
	EXPECT_EQ(e.file, "core/extension/ovextension.cpp");
	EXPECT_EQ(e.error, p_error);
	EXPECT_EQ(e.message, p_message);
}

} // namespace ovx_test
