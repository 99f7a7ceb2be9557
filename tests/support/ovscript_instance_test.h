#pragma once

// A fixture for tests of script instances: scripts compiled from source
// files in the project folder, and instances attached to objects.

#include "core/object/object.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_instance.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>

class OVScriptInstanceTest : public OVScriptAnalyzerTest {
protected:
	// Writes `p_source` to res://`p_name` and compiles it through the cache.
	Ref<OVScript> compile_script(const std::string &p_name, const std::string &p_source) {
		write_script(p_name, p_source);
		Error error = OK;
		Ref<OVScript> script = OVScriptCache::get_compiled_script(String::utf8(("res://" + p_name).c_str()), error);
		EXPECT_TRUE(script.is_valid() && script->valid) << p_name;
		return script;
	}

	// Attaches an instance of `p_script` to `p_owner` the way instantiation
	// does, but without running initialisers: every member holds its type's
	// default value.
	OVScriptInstance *attach_uninitialized(const Ref<OVScript> &p_script, Object *p_owner) {
		OVScriptInstance *instance = memnew(OVScriptInstance);
		instance->member_values.resize(p_script->member_indices.size());
		for (const KeyValue<StringName, OVScript::MemberInfo> &E : p_script->member_indices) {
			instance->member_values.write[E.value.index] = _get_default_variant_for_data_type(E.value.data_type);
		}
		instance->script = p_script;
		instance->owner = p_owner;
		instance->owner_object_id = p_owner->get_instance_id();
		p_owner->set_script_instance(instance);
		MutexLock lock(language->mutex);
		p_script->instance_owners.insert(p_owner);
		return instance;
	}

	// The value of a member as stored, by name.
	static Variant stored_member(const OVScriptInstance *p_instance, const char *p_name) {
		const OVScript::MemberInfo *member = p_instance->script->member_indices.getptr(p_name);
		return member ? p_instance->member_values[member->index] : Variant("<no member>");
	}
};
