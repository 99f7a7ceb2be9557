#pragma once

// Helpers of the stream tests: a driver whose rates, capture ring and input
// switch the test controls, a script instance that answers chosen hooks with
// lambdas, and a fixture that brings up a server on that driver.

#include "core/config/project_settings.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"
#include "servers/audio/audio_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

class StreamTestDriver : public AudioDriver {
public:
	int mix_rate = 44100;
	int input_rate = 44100;
	int input_starts = 0;
	int input_stops = 0;
	Error input_start_result = OK;

	const char *get_name() const override { return "StreamTest"; }
	Error init() override { return OK; }
	void start() override {}
	int get_mix_rate() const override { return mix_rate; }
	int get_input_mix_rate() const override { return input_rate; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}
	Error input_start() override {
		input_starts++;
		return input_start_result;
	}
	Error input_stop() override {
		input_stops++;
		return OK;
	}

	// Puts p_samples into the capture ring as the device would: the 16-bit
	// value in the upper half of each sample.
	void capture(const std::vector<int32_t> &p_samples) {
		for (int32_t s : p_samples) {
			input_buffer_write(s);
		}
	}

	void reset() {
		mix_rate = 44100;
		input_rate = 44100;
		input_starts = 0;
		input_stops = 0;
		input_start_result = OK;
		init_input_buffer(0);
	}
};

// Answers the hooks it was given; every other method is missing.
class HookScriptInstance : public ScriptInstance {
public:
	typedef std::function<Variant(const Variant **p_args, int p_argcount)> Hook;

	Object *owner = nullptr;
	std::map<std::string, Hook> hooks;
	std::vector<std::string> calls;

	bool set(const StringName &p_name, const Variant &p_value) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_property_list(List<PropertyInfo> *p_properties) const override {}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {}
	bool has_method(const StringName &p_method) const override { return hooks.count(String(p_method).utf8().get_data()) > 0; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = String(p_method).utf8().get_data();
		auto it = hooks.find(name);
		if (it == hooks.end()) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		calls.push_back(name);
		r_error.error = Callable::CallError::CALL_OK;
		return it->second(p_args, p_argcount);
	}
	void notification(int p_notification, bool p_reversed) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }

	// Attaches a new instance to p_object, which owns it from then on.
	static HookScriptInstance *attach(Object *p_object) {
		HookScriptInstance *instance = memnew(HookScriptInstance);
		instance->owner = p_object;
		p_object->set_script_instance(instance);
		return instance;
	}
};

// A server on the test driver, initialised with its master bus; input
// capture is allowed by the project settings.
class AudioStreamServerTest : public testing::Test {
protected:
	static StreamTestDriver &driver() {
		// The driver stays current for the whole run: it is never freed.
		static StreamTestDriver *instance = memnew(StreamTestDriver);
		return *instance;
	}

	AudioServer *server = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		driver().reset();
		driver().set_singleton();
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		ProjectSettings::get_singleton()->set_setting("audio/driver/enable_input", true);
		server = memnew(AudioServer);
		server->init();
	}

	void TearDown() override {
		server->finish();
		memdelete(server);
		if (settings != nullptr) {
			memdelete(settings);
		} else {
			ProjectSettings::get_singleton()->set_setting("audio/driver/enable_input", Variant());
		}
	}

	// One pull of p_frames frames, as the driver's thread does.
	void pull(int p_frames) {
		std::vector<int32_t> out((size_t)p_frames * 2);
		driver().pull_from_server(p_frames, out.data());
	}
};
